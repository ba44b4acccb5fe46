// PIXOVA's entry: read the container from the program's own file, tell the
// maker from a produced program by the last record, and play that role. On
// the host "--show PROGRAM" plays the produced program whose file that is.
#include "container.h"
#include "graphics.h"
#include "maker.h"
#include "options.h"
#include "pc/pc.h"
#include "pixova.h"
#include "viewer.h"
#ifndef PC_DOS
#include "host_options.h"
#include "host_pictures.h"
#endif
#ifdef PIXOVA_CONVERTS
#include "host_convert.h"
#endif

// The maker is the program whose last record is its own logo.
static bool is_maker_record(const picture_record *record) {
    return record->length == LOGO_LENGTH && strcmp(record->name, MAKER_RECORD_NAME) == 0;
}

static void start_up(const char *path) {
    own_path = path;
    saved_video_mode = get_text_mode();
    self_file = fopen(own_path, "rb");
    if (!self_file) fatal_error(MSG_NO_SELF);
    read_tail();
    read_records();
}

// A produced program shows its pictures and leaves the screen as the tail says.
static int run_produced(int argc, char **argv) {
    role = ROLE_PRODUCED;
    parse_produced_command_line(argc, argv);
    run_slideshow();
    free(picture_table);
    picture_table = 0;
    if (tail.keepmode == 0) restore_text_mode();
    return EXIT_OK;
}

// The maker without arguments shows its logo and the usage text; with
// arguments it writes a new program.
static int run_maker(int argc, char **argv) {
    role = ROLE_MAKER;
    reset_records();
#ifndef PC_DOS
    take_host_options(argc, argv);
#endif
    if (argc == 1) {
        picture_table[0].mode = 0;
        show_picture(0);
        fatal_error(MSG_USAGE);
    }
#ifdef PIXOVA_CONVERTS
    take_convert_options(&argc, argv);
#endif
    parse_command_line(argc, argv);
#ifndef PC_DOS
    refuse_picture_output();
#endif
#ifdef PIXOVA_CONVERTS
    convert_pictures();
#endif
#ifndef PC_DOS
    check_pictures();
#endif
    write_output_program(output_name);
    return EXIT_OK;
}

int main(int argc, char **argv) {
#ifndef PC_DOS
    if (const char *program = take_show_option(&argc, &argv)) {
        start_up(program);
        return run_produced(argc, argv);
    }
#endif
    start_up(program_path(argv[0]));
    if (is_maker_record(&picture_table[0])) return run_maker(argc, argv);
    return run_produced(argc, argv);
}
