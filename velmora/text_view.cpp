// The text view: the scroll rule's first row on the 80x25 text screen, one
// screenful copied each frame whether or not the view moved.
#include "text_view.h"

#include "keyboard_handler.h"
#include "pc/pc_names.h"
#include "view_scroll.h"
#include "virtual_screen.h"

int16_t text_view_top = VIEW_TOP_START;

void text_view_open() {
    vscreen.line_count = clamped_line_count(SCROLL_RULES[SCROLL_TEXT].least_lines);
    prepare_overlap();
}

// The first line shown runs from index 0 to line count - 25.
bool text_view_pass() {
    copy_screenful((int16_t)(text_view_top + VS_SCREEN_LINES), TEXT_SEGMENT, 0);
    text_view_top = scrolled_top(text_view_top, &SCROLL_RULES[SCROLL_TEXT]);
    wait_for_retrace();
    release_page_keys();
    return !key_held(SCAN_ESC);
}

void text_view() {
    text_view_open();
    while (text_view_pass()) {}
}
