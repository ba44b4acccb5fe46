// The information screen the maker shows for "?".
#include "information.h"

#include "pc/pc.h"
#include "pc/pc_names.h"
#include "pixova.h"

enum {
    LAST_COLUMN = 79,
    PLAIN_ATTRIBUTE = 0x07,
};

// The DOS maker takes GIF pictures; Linux's and the page's take today's too.
static const char *const notice_lines[] = {
#ifdef PC_DOS
    "Turns a GIF picture, or a list of up to five, into a program that",
    "shows them on VGA and Super VGA screens in up to 1280x1024.",
#else
    "Turns a picture (GIF, PNG, JPEG, WebP, BMP), or a list of up to five,",
    "into a program that shows them on VGA and Super VGA in up to 1280x1024.",
#endif
};
static const char rule_line[] =
    "=======================================================================";
// The picture options after the usage text, which names those it always had.
static const char slideshow_options[] =
    "        /delay=seconds /fadein /fadeout /dissolve (also on list lines)";
static const char closing_line[] = "Made pictures stay yours: share the programs freely.";

// Scroll the whole text screen blank and put the cursor at its top left.
static void clear_text_screen() {
    cpu_regs r = {};
    r.ax = VIDEO_SCROLL_UP << 8;  // AL = 0: clear the window
    r.bh = PLAIN_ATTRIBUTE;
    r.dh = far_read_byte(BDA_SEG, BDA_ROWS_MINUS_ONE);
    r.dl = LAST_COLUMN;
    call_interrupt(INT_VIDEO, &r);
    r = cpu_regs{};
    r.ah = VIDEO_SET_CURSOR;  // row 0, column 0 of page 0
    call_interrupt(INT_VIDEO, &r);
}

void show_information() {
    clear_text_screen();
    printf("%s", banner);
    for (const char *line : notice_lines)
        printf("   %s\n", line);
    printf("   %s\n", rule_line);
    printf("%s\n", MSG_USAGE);
    printf("%s\n", slideshow_options);
    printf("   %s\n", rule_line);
    printf("   %s\n", closing_line);
    exit(EXIT_OK);
}
