// The terminal display: the screen drawn on the alternate screen of the
// terminal on standard output (only the cells that changed), keys read raw
// from the terminal, and the terminal put back on every way out: close at
// exit, the signals that end a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// and crashes (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL). Ctrl-C still
// interrupts; Ctrl-Z is switched off while the screen is ours. A stop
// (SIGTSTP) gives the terminal back as it was while the program is stopped;
// on continuing the display takes it again and draws the whole screen.
//
// Where the terminal offers the progressive-enhancement keyboard protocol,
// the display asks it for key releases (all keys as escape codes, with
// event types) and takes that back on the way out; elsewhere a key comes
// pressed and released at once, and the display core holds the release
// until the program has seen the key.
//
// A text screen taller than the terminal shows as many rows as fit, and the
// rows shown follow the rows the program writes (see term_follow_rows): a
// view scrolling down shows the lines coming in at the bottom, one scrolling
// up those at the top, a line written below the rows shown brings it in.
//
// While the display is open the program's own standard output and error
// (when they go to the terminal) are kept aside and written out after the
// terminal is restored, so messages are not lost on the alternate screen.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "pc/host/board_state.h"
#include "pc/host/display/display_backend.h"
#include "pc/host/display/term.h"
#include "pc/host/image/code_pages.h"
#include "pc/host/keyboard.h"
#include "pc/host/screen_view.h"

enum : uint64_t {
    ESCAPE_TIMEOUT_NS = 50 * 1000000,   // a lone ESC is the Escape key
    ANSWER_TIMEOUT_NS = 300 * 1000000,  // the terminal's answer to the keyboard question
};
enum { INPUT_MAX = 64, SGR_MAX = 48 };
static const int DEFAULT_COLUMNS = 80, DEFAULT_ROWS = 24;  // when the terminal does not say

// Alternate screen, cursor hidden, no automatic wrap, plain attributes; and back.
static const char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
static const char LEAVE_SCREEN[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// The keyboard protocol: which flags are active (answered by CSI ? flags u),
// then the device attributes every terminal answers (CSI ? ... c), so the
// first answer tells. Pushed: disambiguate (1), event types (2), all keys as
// escape codes (8, for releases of plain keys). Popped on the same screen.
static const char ASK_KEY_PROTOCOL[] = "\x1b[?u\x1b[c";
static const char PUSH_KEY_RELEASES[] = "\x1b[>11u";
static const char POP_KEY_RELEASES[] = "\x1b[<u";

static const int RESTORING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                        SIGABRT, SIGBUS,  SIGFPE, SIGILL};
enum { SIGNAL_COUNT = sizeof RESTORING_SIGNALS / sizeof RESTORING_SIGNALS[0] };

// One of the program's output streams, kept in a memory file while the
// terminal shows the board's screen.
struct captured_stream {
    int fd, saved, capture;
};

struct term_display {
    volatile sig_atomic_t active;
    int out, in;  // the terminal: drawing, keys
    termios saved_modes;
    bool modes_saved;
    captured_stream streams[2];
    struct sigaction saved_actions[SIGNAL_COUNT], saved_stop_action;
    volatile sig_atomic_t continued;  // stopped and continued: draw everything again
    bool truecolor;
    volatile sig_atomic_t key_releases;  // the keyboard protocol is pushed
    int columns, rows;
    term_cell *cells, *shown;  // shown: what the terminal holds
    uint8_t *text;             // the text screen last presented, to follow its rows
    int text_columns, text_rows, first_row;
    bool shown_valid;
    char *output;  // escape sequences of one frame
    size_t output_length, output_size;
    uint8_t input[INPUT_MAX];
    int input_length;
    uint64_t input_since_ns;  // when the undecoded bytes arrived
};

static term_display term;
static const display_events *events;  // the display core's, while open

// ---- Restoring (async-signal-safe) ----------------------------------------------------

static void write_all(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= (size_t)n;
    }
}

static void release_stream(captured_stream *stream) {
    char buffer[4096];
    ssize_t n;
    if (stream->capture < 0) return;
    dup2(stream->saved, stream->fd);
    lseek(stream->capture, 0, SEEK_SET);
    while ((n = read(stream->capture, buffer, sizeof buffer)) > 0)
        write_all(stream->fd, buffer, (size_t)n);
    close(stream->capture);
    close(stream->saved);
    stream->capture = -1;
}

// Leaves the alternate screen and restores the terminal modes.
static void leave_terminal() {
    if (term.key_releases) write_all(term.out, POP_KEY_RELEASES, sizeof POP_KEY_RELEASES - 1);
    write_all(term.out, LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    if (term.modes_saved) tcsetattr(term.in, TCSANOW, &term.saved_modes);
}

// Leaves the terminal and hands the program's output streams back with what
// they held meanwhile.
static void restore_terminal() {
    if (!term.active) return;
    term.active = 0;
    leave_terminal();
    term.key_releases = 0;
    for (captured_stream &stream : term.streams)
        release_stream(&stream);
}

// The handler is reset on entry, so raising the signal again ends the
// program as the signal would have.
static void restore_on_signal(int signal_number) {
    int saved_errno = errno;
    restore_terminal();
    errno = saved_errno;
    raise(signal_number);
}

// Keys arrive byte by byte without echo; Ctrl-C still signals. The modes
// found are kept to be put back.
static void enter_raw_mode() {
    if (tcgetattr(term.in, &term.saved_modes) != 0) return;
    term.modes_saved = true;
    termios modes = term.saved_modes;
    modes.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
    modes.c_iflag &= ~(tcflag_t)(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(term.in, TCSANOW, &modes);
}

// SIGTSTP: the terminal as the shell expects it while stopped, then stop
// (the default action, raised again with the handler out of the way). On
// continuing: raw mode and the alternate screen again (the keyboard
// protocol too), and a whole new picture at the next present.
static void stop_on_signal(int signal_number) {
    int saved_errno = errno;
    struct sigaction stop, own;
    memset(&stop, 0, sizeof stop);
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    bool was_active = term.active;
    if (was_active) leave_terminal();
    sigaction(signal_number, &stop, &own);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
    sigaction(signal_number, &own, nullptr);
    if (was_active && term.active) {
        enter_raw_mode();
        write_all(term.out, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
        if (term.key_releases) write_all(term.out, PUSH_KEY_RELEASES, sizeof PUSH_KEY_RELEASES - 1);
        term.continued = 1;
    }
    errno = saved_errno;
}

// ---- Opening and closing ----------------------------------------------------------------

static void capture_stream(captured_stream *stream, int fd) {
    stream->fd = fd;
    stream->capture = -1;
    if (!isatty(fd)) return;
    int capture = memfd_create("board-output", MFD_CLOEXEC);
    int saved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (capture < 0 || saved < 0 || dup2(capture, fd) < 0) {
        if (capture >= 0) close(capture);
        if (saved >= 0) close(saved);
        return;
    }
    stream->saved = saved;
    stream->capture = capture;
}

static void hook_signals() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = restore_on_signal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < SIGNAL_COUNT; i++)
        sigaction(RESTORING_SIGNALS[i], &action, &term.saved_actions[i]);
    action.sa_handler = stop_on_signal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, &term.saved_stop_action);
}

// Whether the input read so far holds the terminal's answer ESC [ ? ... final.
static bool has_answer(char final) {
    for (int i = 0; i + 3 < term.input_length; i++) {
        if (term.input[i] != 0x1B || term.input[i + 1] != '[' || term.input[i + 2] != '?') continue;
        int j = i + 3;
        while (j < term.input_length &&
               ((term.input[j] >= '0' && term.input[j] <= '9') || term.input[j] == ';'))
            j++;
        if (j < term.input_length && term.input[j] == final) return true;
    }
    return false;
}

// Asks the terminal about the keyboard protocol and pushes key releases
// where it offers them. Keys typed meanwhile stay in the input; the answers
// decode to no key.
static void ask_for_key_releases() {
    write_all(term.out, ASK_KEY_PROTOCOL, sizeof ASK_KEY_PROTOCOL - 1);
    uint64_t deadline = events->clock_ns() + ANSWER_TIMEOUT_NS;
    for (uint64_t now = events->clock_ns(); now < deadline && !has_answer('c');
         now = events->clock_ns()) {
        pollfd ready = {term.in, POLLIN, 0};
        if (poll(&ready, 1, (int)((deadline - now) / 1000000) + 1) <= 0 ||
            term.input_length == INPUT_MAX)
            break;
        ssize_t n =
            read(term.in, term.input + term.input_length, (size_t)(INPUT_MAX - term.input_length));
        if (n <= 0) break;
        term.input_length += (int)n;
    }
    if (!has_answer('u')) return;
    write_all(term.out, PUSH_KEY_RELEASES, sizeof PUSH_KEY_RELEASES - 1);
    term.key_releases = 1;
}

static bool term_open(const display_events *core_events) {
    if (!isatty(STDOUT_FILENO)) return false;
    events = core_events;
    memset(&term, 0, sizeof term);
    term.out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (term.out < 0) return false;
    term.in = isatty(STDIN_FILENO) ? STDIN_FILENO : term.out;
    const char *colour = getenv("COLORTERM");
    term.truecolor = colour != nullptr && (strstr(colour, "truecolor") || strstr(colour, "24bit"));
    fflush(stdout);
    fflush(stderr);
    term.streams[0].capture = term.streams[1].capture = -1;
    term.active = 1;
    hook_signals();
    enter_raw_mode();
    capture_stream(&term.streams[0], STDOUT_FILENO);
    capture_stream(&term.streams[1], STDERR_FILENO);
    write_all(term.out, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
    ask_for_key_releases();
    return true;
}

static void term_close() {
    fflush(stdout);
    fflush(stderr);
    restore_terminal();
    for (int i = 0; i < SIGNAL_COUNT; i++)
        sigaction(RESTORING_SIGNALS[i], &term.saved_actions[i], nullptr);
    sigaction(SIGTSTP, &term.saved_stop_action, nullptr);
    close(term.out);
    free(term.cells);
    free(term.shown);
    free(term.output);
    free(term.text);
    term.text = nullptr;
    term.cells = term.shown = nullptr;
    term.output = nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------------

static void append(const char *text, size_t length) {
    if (term.output_length + length > term.output_size) {
        size_t size = (term.output_size + length) * 2;
        char *grown = (char *)realloc(term.output, size);
        if (grown == nullptr) return;
        term.output = grown;
        term.output_size = size;
    }
    memcpy(term.output + term.output_length, text, length);
    term.output_length += length;
}

static void append_utf8(uint32_t c) {
    char bytes[4];
    append(bytes, utf8_put(c, bytes));
}

// The colour change for a cell: 24-bit where the terminal says it has it,
// else the 256-colour palette.
static int colour_sequence(const term_cell *cell, char *sgr) {
    if (term.truecolor)
        return snprintf(sgr, SGR_MAX, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", cell->fg[0], cell->fg[1],
                        cell->fg[2], cell->bg[0], cell->bg[1], cell->bg[2]);
    return snprintf(sgr, SGR_MAX, "\x1b[38;5;%d;48;5;%dm", term_colour_256(cell->fg),
                    term_colour_256(cell->bg));
}

static bool same_cell(const term_cell *a, const term_cell *b) {
    return a->character == b->character && memcmp(a->fg, b->fg, 3) == 0 &&
           memcmp(a->bg, b->bg, 3) == 0;
}

static void terminal_size(int *columns, int *rows) {
    winsize size;
    bool known = ioctl(term.out, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    *columns = known ? size.ws_col : DEFAULT_COLUMNS;
    *rows = known ? size.ws_row : DEFAULT_ROWS;
}

// New cell arrays for a new terminal size; everything is drawn again.
static bool resize(int columns, int rows) {
    size_t count = (size_t)columns * rows;
    term_cell *cells = (term_cell *)realloc(term.cells, count * sizeof *cells);
    term_cell *shown = (term_cell *)realloc(term.shown, count * sizeof *shown);
    if (cells != nullptr) term.cells = cells;
    if (shown != nullptr) term.shown = shown;
    if (cells == nullptr || shown == nullptr) return false;
    term.columns = columns;
    term.rows = rows;
    term.shown_valid = false;
    append("\x1b[0m\x1b[2J", 8);
    return true;
}

// Writes the cells that differ from the terminal's, moving the cursor only
// over cells left alone and changing colours only when they change.
static void draw_changes() {
    char sgr[SGR_MAX], pen[SGR_MAX] = "";
    int cursor = -1;
    for (int i = 0; i < term.columns * term.rows; i++) {
        const term_cell *cell = &term.cells[i];
        if (term.shown_valid && same_cell(cell, &term.shown[i])) continue;
        if (cursor != i) {
            int n = snprintf(sgr, sizeof sgr, "\x1b[%d;%dH", i / term.columns + 1,
                             i % term.columns + 1);
            append(sgr, (size_t)n);
        }
        int n = colour_sequence(cell, sgr);
        if (strcmp(sgr, pen) != 0) {
            append(sgr, (size_t)n);
            memcpy(pen, sgr, (size_t)n + 1);
        }
        append_utf8(cell->character);
        term.shown[i] = *cell;
        cursor = (i + 1) % term.columns == 0 ? -1 : i + 1;
    }
    term.shown_valid = true;
}

// The first text row to show: following the rows written since the last
// present, from the top on a new screen size or mode.
static int first_text_row(const screen_view *view) {
    if (view->graphics) {
        term.text_rows = 0;
        return 0;
    }
    size_t size = (size_t)view->columns * view->rows * 2;
    if (view->columns != term.text_columns || view->rows != term.text_rows) {
        uint8_t *text = (uint8_t *)realloc(term.text, size);
        if (text == nullptr) return 0;
        term.text = text;
        term.text_columns = view->columns;
        term.text_rows = view->rows;
        term.first_row = 0;
    } else {
        term.first_row = term_follow_rows(term.text, view->cells, view->columns, view->rows,
                                          term.rows, term.first_row);
    }
    memcpy(term.text, view->cells, size);
    return term.first_row;
}

static void term_present(const screen_view *view, const rgb_palette palette) {
    int columns, rows;
    terminal_size(&columns, &rows);
    term.output_length = 0;
    if (term.continued) {
        term.continued = 0;
        term.shown_valid = false;
    }
    if ((columns != term.columns || rows != term.rows) && !resize(columns, rows)) return;
    term_picture(view, palette, term.columns, term.rows, term.cells, first_text_row(view));
    draw_changes();
    write_all(term.out, term.output, term.output_length);
}

// ---- Keys ------------------------------------------------------------------------------------

// The keys held around a typed key: Shift and Ctrl, by their make codes.
static const struct {
    uint8_t held, scan;
} HELD_KEYS[] = {
    {TYPED_SHIFT, SCAN_LEFT_SHIFT},
    {TYPED_CTRL, SCAN_CTRL},
};

static void make(uint16_t pc_key) { events->key_make((uint8_t)pc_key, pc_key & GREY_KEY); }

static void release(uint16_t pc_key) { events->key_break((uint8_t)pc_key, pc_key & GREY_KEY); }

// A character no key types: its code on the keypad's digits, Alt held.
static void type_alt_code(uint8_t code) {
    static const int PLACES[] = {100, 10, 1};
    make(SCAN_ALT);
    for (int place : PLACES) {
        uint8_t digit = keyboard_keypad_digit(code / place % 10);
        make(digit);
        release(digit);
    }
    release(SCAN_ALT);
}

// A key pressed (or repeated) as the PC's keyboard sends it: the held keys'
// make codes, then the key's.
static void press_key(typed_key key) {
    if (key.pc_key == 0) return type_alt_code(key.alt_code);
    for (const auto &held : HELD_KEYS)
        if (key.held & held.held) make(held.scan);
    make(key.pc_key);
}

// A key released: its break code, then the held keys'.
static void release_key(typed_key key) {
    if (key.pc_key == 0) return;
    release(key.pc_key);
    for (const auto &held : HELD_KEYS)
        if (key.held & held.held) release(held.scan);
}

// A decoded key to the display core: with the keyboard protocol pushed,
// presses and releases as they come (Ctrl-C, now a key like any other,
// still interrupts); otherwise pressed and released at once.
static void deliver_key(typed_key key, int event) {
    if (!term.key_releases) {
        press_key(key);
        release_key(key);
    } else if (event == TERM_KEY_RELEASE) {
        release_key(key);
    } else {
        if (key.pc_key == SCAN_C && (key.held & TYPED_CTRL)) raise(SIGINT);
        press_key(key);
    }
}

// Decodes the bytes read so far; an escape sequence left incomplete for
// ESCAPE_TIMEOUT_NS was a lone Escape.
static void decode_input(uint64_t now) {
    bool timed_out = now - term.input_since_ns >= ESCAPE_TIMEOUT_NS;
    while (term.input_length > 0) {
        typed_key key;
        int event;
        int used = term_key_decode(term.input, term.input_length, timed_out, &key, &event);
        if (used == 0) break;
        if (key.pc_key != 0 || key.alt_code != 0) deliver_key(key, event);
        term.input_length -= used;
        memmove(term.input, term.input + used, (size_t)term.input_length);
        term.input_since_ns = now;
    }
}

static void term_pump(int wait_ms) {
    int columns, rows;
    terminal_size(&columns, &rows);
    if (columns != term.columns || rows != term.rows || term.continued) events->redraw();
    pollfd ready = {term.in, POLLIN, 0};
    bool readable = poll(&ready, 1, wait_ms) > 0 && (ready.revents & POLLIN);
    uint64_t now = events->clock_ns();
    if (term.input_length == 0) term.input_since_ns = now;
    if (readable && term.input_length < INPUT_MAX) {
        ssize_t n =
            read(term.in, term.input + term.input_length, (size_t)(INPUT_MAX - term.input_length));
        if (n > 0) term.input_length += (int)n;
    }
    decode_input(now);
}

const display_backend TERM_DISPLAY = {"term", term_open, term_present, term_pump, term_close};
