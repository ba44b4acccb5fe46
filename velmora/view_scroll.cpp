// Keys are looked at in a fixed order each pass, so held keys combine: End
// then Home leaves the view at the top; PgDn acts first and sets the page
// guard, so PgDn with PgUp steps down only.
#include "view_scroll.h"

#include "keyboard_handler.h"

enum { VIEW_TOP_END = PICTURE_MAX_LINES };

const scroll_rule SCROLL_RULES[] = {
    {PICTURE_MIN_LINES, 1, VS_SCREEN_LINES, 2 * VS_SCREEN_LINES},  // text, 25 lines shown
    {100, 3, 25, 125},                                             // 320x200, 99 lines shown
    {240, 10, 80, 265},                                            // 640x480, 239 lines shown
};
static_assert(sizeof SCROLL_RULES / sizeof SCROLL_RULES[0] == SCROLL_ROWS, "one row per view");

// A page key acts only while the guard is clear, and sets it.
static int page_step(const scroll_rule *rule) {
    if (vscreen.page_guard) return 0;
    set_page_guard();
    return rule->page_step;
}

int16_t scrolled_top(int16_t top, const scroll_rule *rule) {
    int moved = top;
    if (key_held(SCAN_UP)) moved -= rule->line_step;
    if (key_held(SCAN_DOWN)) moved += rule->line_step;
    if (key_held(SCAN_PGDN)) moved += page_step(rule);
    if (key_held(SCAN_END)) moved = VIEW_TOP_END;
    if (key_held(SCAN_HOME)) moved = VIEW_TOP_START;
    if (key_held(SCAN_PGUP)) moved -= page_step(rule);
    if (moved < VIEW_TOP_START) moved = VIEW_TOP_START;
    if (moved > vscreen.line_count - rule->margin) moved = vscreen.line_count - rule->margin;
    return (int16_t)moved;
}

void release_page_keys() { release_page_guard(key_held(SCAN_PGUP) || key_held(SCAN_PGDN)); }
