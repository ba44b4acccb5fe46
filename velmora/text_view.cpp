// Keys are looked at in a fixed order each pass, so held keys combine: End
// then Home leaves the view at the top; PgDn acts first and sets the page
// guard, so PgDn with PgUp steps down only.
#include "text_view.h"

#include "art_kind.h"
#include "keyboard_handler.h"
#include "pc/pc_names.h"
#include "virtual_screen.h"

enum { PAGE_LINES = VS_SCREEN_LINES, END_TOP = PICTURE_MAX_LINES };

int16_t text_view_top = VIEW_TOP_START;

// The keys of one pass moving view top.
static int16_t moved_top(int16_t top) {
    if (key_held(SCAN_UP)) top--;
    if (key_held(SCAN_DOWN)) top++;
    if (key_held(SCAN_PGDN) && !vscreen.page_guard) {
        top = (int16_t)(top + PAGE_LINES);
        set_page_guard();
    }
    if (key_held(SCAN_END)) top = END_TOP;
    if (key_held(SCAN_HOME)) top = VIEW_TOP_START;
    if (key_held(SCAN_PGUP) && !vscreen.page_guard) {
        top = (int16_t)(top - PAGE_LINES);
        set_page_guard();
    }
    return top;
}

// The first line shown runs from index 0 to line count - 25: view top from
// -25 to line count - 50.
static int16_t limited_top(int16_t top) {
    if (top < VIEW_TOP_START) top = VIEW_TOP_START;
    if (top > vscreen.line_count - 2 * VS_SCREEN_LINES)
        top = (int16_t)(vscreen.line_count - 2 * VS_SCREEN_LINES);
    return top;
}

void text_view_open() {
    vscreen.line_count = clamped_line_count(PICTURE_MIN_LINES);
    prepare_overlap();
}

bool text_view_pass() {
    copy_screenful((int16_t)(text_view_top + VS_SCREEN_LINES), TEXT_SEGMENT, 0);
    text_view_top = limited_top(moved_top(text_view_top));
    wait_for_retrace();
    release_page_guard(key_held(SCAN_PGUP) || key_held(SCAN_PGDN));
    return !key_held(SCAN_ESC);
}

void text_view() {
    text_view_open();
    while (text_view_pass()) {}
}
