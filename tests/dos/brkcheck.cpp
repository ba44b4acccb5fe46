// Ctrl-C while the keyboard handler is installed and a file is being
// written: the break interrupt must end the program through the normal exit
// path (atexit functions run, streams flushed) with exit code 1, and delete
// the unfinished file. DOSBox raises no INT 23h on console input, so the
// program raises it itself, as DOS would.
#include "pc/libc.h"
#include "pc/pc.h"

static void exit_path() { printf("exit path ran\n"); }

static void keyboard_handler() {
    port_in(0x60);
    port_out(0x20, 0x20);
}

int main() {
    atexit(exit_path);
    install_keyboard_handler(keyboard_handler);
    FILE *unfinished = fopen("UNFIN.TMP", "wb");
    fputs("half a program", unfinished);
    delete_on_break("UNFIN.TMP");
    printf("break raised\n");
    asm volatile("int $0x23");
    printf("not reached\n");
    return 0;
}
