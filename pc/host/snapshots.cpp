// Snapshots of the visible screen: numbered ones each time the program
// starts waiting for a key, and exit.png when it ends. A graphics mode gives
// an indexed PNG with the DAC as palette; a text mode an RGB PNG drawn with
// the code page 437 font, plus the raw cells.
#include "pc/host/snapshots.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "pc/host/board_poll.h"
#include "pc/host/board_state.h"
#include "pc/host/image/cp437_font.h"
#include "pc/host/image/text_picture.h"
#include "pc/host/message_text.h"
#include "pc/host/screen_view.h"
#include "pc/host/snapshot_png.h"

enum { SNAP_PATH_MAX = SNAP_DIR_MAX + 32 };

static bool write_graphics(const char *png_path, const screen_view *view) {
    uint8_t palette[256][3];
    video_palette_rgb(palette);
    return png_write_indexed(png_path, view->width, view->height, view->pixels, view->pitch,
                             palette, 256);
}

static bool write_cells(const char *path, const uint8_t *cells, size_t size) {
    FILE *file = fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = fwrite(cells, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

static bool write_text(const char *png_path, const char *cells_path, const screen_view *view) {
    uint8_t *rgb = (uint8_t *)malloc((size_t)view->width * view->height * 3);
    if (rgb == nullptr) return false;
    text_picture(view->cells, view->columns, view->rows, view->cell_height, cp437_font_default(),
                 rgb);
    bool ok = png_write_rgb(png_path, view->width, view->height, rgb);
    free(rgb);
    size_t cells_size = (size_t)view->columns * view->rows * 2;
    return ok && (cells_path == nullptr || write_cells(cells_path, view->memory_cells, cells_size));
}

bool snapshot_write(const char *png_path, const char *cells_path) {
    screen_view view;
    video_screen_view(&view);
    if (view.graphics) return write_graphics(png_path, &view);
    return write_text(png_path, cells_path, &view);
}

// Writes DIR/<stem>.png (and .cells in a text mode); false with the PNG's
// path in png_path when it cannot.
static bool snapshot_named(const char *stem, char *png_path, size_t size) {
    char cells_path[SNAP_PATH_MAX];
    const char *dir = board.settings.snap_dir;
    snprintf(png_path, size, "%s/%s.png", dir, stem);
    snprintf(cells_path, sizeof cells_path, "%s/%s.cells", dir, stem);
    return snapshot_write(png_path, cells_path);
}

void snapshot_on_wait() {
    char stem[16], path[SNAP_PATH_MAX];
    if (board.settings.snap_dir[0] == '\0') return;
    snprintf(stem, sizeof stem, "%04d", ++board.snapshots.taken);
    if (!snapshot_named(stem, path, sizeof path))
        board_stop(EXIT_BOARD_ERROR, "cannot write snapshot %s", path);
}

// Runs inside exit(), so a failure is reported without stopping again.
static void snapshot_at_exit() {
    char path[SNAP_PATH_MAX];
    if (board.settings.snap_dir[0] == '\0' || snapshot_named("exit", path, sizeof path)) return;
    fputs("board: cannot write snapshot ", stderr);
    put_message_text(path, stderr);
    fputc('\n', stderr);
}

// Makes the snapshot folder (one level), notes which folder it is, and hooks
// the exit snapshot once.
void snapshots_reset() {
    static bool hooked;
    const char *dir = board.settings.snap_dir;
    if (dir[0] == '\0') return;
    struct stat info;
    if ((mkdir(dir, 0777) != 0 && errno != EEXIST) || stat(dir, &info) != 0 ||
        !S_ISDIR(info.st_mode))
        board_stop(EXIT_BOARD_ERROR, "cannot make snapshot folder %s", dir);
    board.snapshots.folder_known = true;
    board.snapshots.folder_device = info.st_dev;
    board.snapshots.folder_inode = info.st_ino;
    if (!hooked) {
        hooked = true;
        atexit(snapshot_at_exit);
    }
}
