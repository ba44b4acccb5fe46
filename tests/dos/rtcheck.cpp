// Self-test of the DOS runtime: prints what the C library subset and the
// hardware contract return for a table of cases; the test compares the
// output with rtcheck.expected. Run as "RTCHECK one two" in C:\ with a file
// FIND1.TST present and the keys 65 and 011Bh waiting in the BIOS buffer;
// it ends with exit code 7.
#include <stdint.h>

#include "pc/libc.h"
#include "pc/pc.h"

// A static constructor must have run before main.
static int constructed = 0;
static struct constructor_check {
    constructor_check() { constructed = 42; }
} constructor_check_instance;

static void at_exit_last() { printf("atexit: last registered runs first\n"); }
static void at_exit_first() { printf("atexit: first registered runs last\n"); }

static void check_printf() {
    char out[64];
    static const struct {
        const char *format;
        long value;
    } numbers[] = {
        {"[%d]", -12345},
        {"[%i]", 0},
        {"[%5d]", 42},
        {"[%-5d]", 42},
        {"[%05d]", -42},
        {"[%.3d]", 7},
        {"[%+d]", 5},
        {"[% d]", 5},
        {"[%u]", (long)4000000000UL},
        {"[%x]", 0xBEEF},
        {"[%X]", 0xBEEF},
        {"[%08lx]", 0x1234L},
        {"[%ld]", -2147483647L - 1},
        {"[%lu]", 123456789L},
        {"[%hd]", 70000},
        {"[%.0d]", 0},
        {"[%%%d]", 1},
    };
    for (const auto &c : numbers) {
        sprintf(out, c.format, c.value);
        printf("printf %-8s %s\n", c.format, out);
    }
    printf("printf %%s [%s] [%8s] [%-8s] [%.2s] [%*s] [%-*.*s]\n", "abc", "abc", "abc", "abc", 4,
           "x", 5, 1, "yz");
    printf("printf %%c [%c] [%3c] [%-3c]\n", 'a', 'b', 'c');
    int n = snprintf(out, 6, "%s", "truncated");
    printf("snprintf %d [%s]\n", n, out);
    n = snprintf(nullptr, 0, "%d", 12345);
    printf("snprintf size 0 %d\n", n);
}

static void check_sscanf() {
    int a = -1, b = -1;
    long l = -1;
    short h = -1;
    char word[8] = "", rest[16] = "", c = '?';
    int n = sscanf("  12 -34 word", "%d %d %7s", &a, &b, word);
    printf("sscanf %d %d %d [%s]\n", n, a, b, word);
    n = sscanf("longerword tail", "%4s%s", word, rest);
    printf("sscanf width %d [%s] [%s]\n", n, word, rest);
    n = sscanf("ff,123456789", "%x,%ld", &a, &l);
    printf("sscanf hex %d %d %ld\n", n, a, l);
    n = sscanf("x=7;", "x=%hd;%c", &h, &c);
    printf("sscanf literal %d %d %c\n", n, h, c);
    n = sscanf("abc", "%d", &a);
    printf("sscanf no match %d\n", n);
    n = sscanf("", "%d", &a);
    printf("sscanf empty %d\n", n);
    n = sscanf("12345", "%3d%d", &a, &b);
    printf("sscanf number width %d %d %d\n", n, a, b);
}

static void check_strings() {
    static const char *numbers[] = {"42", "-17x", "  +8", "0x1F", "z", "2147483647"};
    for (const char *text : numbers) {
        char *end;
        long v = strtol(text, &end, 0);
        printf("strtol [%s] %ld rest [%s]\n", text, v, end);
    }
    printf("atoi %d %d\n", atoi("123abc"), atoi("-9"));
    char buffer[32];
    strcpy(buffer, "Hello");
    strcat(buffer, ", DOS");
    strncat(buffer, "!!!", 1);
    printf("string [%s] %d\n", buffer, (int)strlen(buffer));
    printf("strchr [%s] strrchr [%s] strstr [%s]\n", strchr(buffer, 'l'), strrchr(buffer, 'l'),
           strstr(buffer, "DOS"));
    printf("compare %d %d %d %d\n", strcmp("abc", "abd") < 0, strncmp("abcx", "abcy", 3),
           strcasecmp("GIF", "gif"), memcmp("ab", "ac", 2) < 0);
    memset(buffer, 'x', 3);
    memmove(buffer + 1, buffer, 4);
    buffer[6] = 0;
    printf("memmove [%s]\n", buffer);
    printf("ctype %d%d%d%d %c%c\n", isdigit('5') != 0, isalpha('5') != 0, isspace('\t') != 0,
           isxdigit('G') != 0, toupper('q'), tolower('Q'));
}

static void check_files() {
    FILE *f = fopen("TEXT.TXT", "w");
    fprintf(f, "line one\nline %d\n", 2);
    fclose(f);
    f = fopen("TEXT.TXT", "rb");
    char line[32];
    size_t n = fread(line, 1, sizeof line, f);
    printf("text written as %d bytes, CR at %d\n", (int)n, (int)(strchr(line, '\r') - line));
    fclose(f);

    f = fopen("TEXT.TXT", "r+b");
    fseek(f, 0, SEEK_END);
    fwrite("third\r\n\x1A"
           "after",
           1, 13, f);
    fclose(f);
    f = fopen("TEXT.TXT", "rt");
    while (fgets(line, sizeof line, f))
        printf("rt line [%.*s]\n", (int)strcspn(line, "\n"), line);
    printf("rt stops at Ctrl-Z: eof %d\n", feof(f) != 0);
    fclose(f);

    // A small buffer forces refills; seeks land inside and outside it.
    static char small[4];
    f = fopen("DATA.BIN", "wb");
    for (int i = 0; i < 300; ++i)
        fputc(i & 0xFF, f);
    fclose(f);
    f = fopen("DATA.BIN", "rb");
    setvbuf(f, small, _IOFBF, sizeof small);
    uint8_t block[200];
    printf("fread %d", (int)fread(block, 1, 200, f));
    printf(" last %d ftell %ld", block[199], ftell(f));
    fseek(f, -10, SEEK_END);
    printf(" after SEEK_END %d", fgetc(f));
    fseek(f, 5, SEEK_SET);
    fseek(f, 2, SEEK_CUR);
    printf(" SEEK_CUR %d", fgetc(f));
    printf(" ftell %ld", ftell(f));
    fseek(f, 0, SEEK_END);
    printf(" at end %d", fgetc(f));
    printf(" eof %d", feof(f) != 0);
    printf(" short read %d\n", (int)fread(block, 1, 10, f));
    fclose(f);

    f = fopen("DATA.BIN", "r+b");
    fseek(f, 100, SEEK_SET);
    fgetc(f);
    fseek(f, 0, SEEK_CUR);
    fputc(0xEE, f);
    fseek(f, 100, SEEK_SET);
    fread(block, 1, 3, f);
    printf("r+b update %d %d %d\n", block[0], block[1], block[2]);
    fclose(f);

    int first = remove("DATA.BIN");
    int second = remove("DATA.BIN");
    printf("remove %d %d, open missing %d\n", first, second, fopen("DATA.BIN", "rb") == nullptr);
}

static void check_heap() {
    printf("constructor ran %d\n", constructed);
    // Holes of one block between used ones cannot take two blocks' worth;
    // once all are free they join again.
    enum { BLOCK = 1500, MAX_BLOCKS = 64 };
    void *blocks[MAX_BLOCKS];
    int got = 0;
    while (got < MAX_BLOCKS && (blocks[got] = malloc(BLOCK)) != nullptr)
        ++got;
    for (int i = 0; i < got; i += 2)
        free(blocks[i]);
    void *big = malloc(2 * BLOCK + 100);
    printf("malloc until full %d, too big %d, fragmented %d", got > 20 && got < MAX_BLOCKS,
           malloc(60000) == nullptr, big == nullptr);
    for (int i = 1; i < got; i += 2)
        free(blocks[i]);
    big = malloc(20 * BLOCK);
    printf(", joined %d", big != nullptr);
    uint8_t *zeroed = (uint8_t *)calloc(100, 3);
    int zeros = 0;
    for (int i = 0; i < 300; ++i)
        zeros += zeroed[i] == 0;
    printf(", calloc zeros %d\n", zeros);
    free(zeroed);
    free(big);
    int *numbers = new int[10];
    numbers[9] = 9;
    printf("new %d\n", numbers[9]);
    delete[] numbers;
}

static void check_far_memory() {
    uint16_t seg = dos_alloc(0x1000);
    printf("dos_alloc %d", seg != 0);
    far_fill(seg, 0xFFF0, 0x5A, 16);
    far_write_word(seg, 0, 0x1234);
    far_write_byte(seg, 2, 0x56);
    char text[] = "far text";
    far_write(seg, 100, text, sizeof text);
    far_copy(seg, 200, seg, 100, sizeof text);
    char back[16] = "";
    far_read(back, seg, 200, sizeof text);
    printf(" word %x byte %x end %x [%s]", far_read_word(seg, 0), far_read_byte(seg, 2),
           far_read_byte(seg, 0xFFFF), back);
    far_ptr own = far_address_of(text);
    printf(" own data %d", far_read_byte(own.seg, own.off + 4) == 't');
    dos_free(seg);
    printf(" huge %d\n", dos_alloc(0xFFFF) == 0);
}

static void check_directories(const char *argv0) {
    printf("program_path [%s]\n", program_path(argv0));
    printf("drive %c, C: %d, Q: %d\n", 'A' + dos_get_drive(), dos_drive_exists('C'),
           dos_drive_exists('Q'));
    dos_find found;
    int error = dos_find_first("*.TST", DOS_ATTR_ARCHIVE, &found);
    while (error == DOS_OK) {
        printf("found %s %ld\n", found.name, (long)found.size);
        error = dos_find_next(&found);
    }
    printf("search ends %d, missing %d\n", error, dos_find_first("*.NO", 0, &found));
    cpu_regs r = {};
    r.ah = 0x39;  // make directory
    r.dx = (uint16_t)(uintptr_t) "SUBDIR";
    call_interrupt(INT_DOS, &r);
    char path[64];
    printf("chdir %d", dos_change_directory("SUBDIR"));
    dos_get_directory(0, path, sizeof path);
    printf(" [%s]", path);
    dos_change_directory("\\");
    dos_get_directory(3, path, sizeof path);
    printf(" [%s] bad %d\n", path, dos_change_directory("NOWHERE"));
}

// Reads the BIOS keyboard buffer empty: AH=01h tests (zero flag when
// empty), AH=00h takes the key.
static void check_keys() {
    printf("keys");
    for (;;) {
        cpu_regs r = {};
        r.ah = 0x01;
        call_interrupt(INT_KEYBOARD, &r);
        if (r.flags & CPU_ZERO_FLAG) break;
        r.ah = 0x00;
        call_interrupt(INT_KEYBOARD, &r);
        printf(" %04x", r.ax);
    }
    printf("\n");
}

int main(int argc, char **argv) {
    atexit(at_exit_first);
    atexit(at_exit_last);
    printf("argc %d:", argc);
    for (int i = 1; i < argc; ++i)
        printf(" [%s]", argv[i]);
    printf("\n");
    check_printf();
    check_sscanf();
    check_strings();
    check_files();
    check_heap();
    check_far_memory();
    check_directories(argv[0]);
    check_keys();
    return 7;
}
