// Adapter detection: which Super VGA chipset the board carries, its video
// memory and window granularity, from BIOS signatures and from how chipset
// registers behave. Runs once; the chipsets are tried in a fixed order and
// the first that answers ends the search (Everex lets it go on).
#include "adapter.h"
#include "graphics.h"
#include "pc/libc.h"

enum {
    MEMORY_512 = 512,
    MEMORY_1024 = 1024,
    MEMORY_2048 = 2048,
};

// ---- Register tests -----------------------------------------------------------

// The bits of mask of an indexed register read back as written, 1 and then 0;
// the register gets its old value back.
static bool indexed_bits_test(uint16_t port, uint8_t index, uint8_t mask) {
    port_out(port, index);
    uint8_t old = port_in(port + 1);
    port_out(port + 1, mask);
    bool ones = (port_in(port + 1) & mask) == mask;
    port_out(port + 1, 0);
    bool zeros = (port_in(port + 1) & mask) == 0;
    port_out(port + 1, old);
    return ones && zeros;
}

// The same for a port without an index.
static bool plain_bits_test(uint16_t port, uint8_t mask) {
    uint8_t old = port_in(port);
    port_out(port, mask);
    bool ones = (port_in(port) & mask) == mask;
    port_out(port, 0);
    bool zeros = (port_in(port) & mask) == 0;
    port_out(port, old);
    return ones && zeros;
}

static uint8_t exchange_text_byte(uint8_t value) {
    uint8_t old = far_read_byte(TEXT_SEGMENT, 0);
    far_write_byte(TEXT_SEGMENT, 0, value);
    return old;
}

// Window positions 0 and 1 must hold different bytes at B800:0000 for both
// pairs; the bytes found there are put back.
static bool bank_test(window_routine routine) {
    static const uint8_t pairs[2][2] = {{0x34, 0x12}, {0x21, 0x43}};
    bool passed = true;
    for (const uint8_t *pair : pairs) {
        run_window_routine(routine, 1);
        uint8_t kept_1 = exchange_text_byte(pair[0]);
        run_window_routine(routine, 0);
        uint8_t kept_0 = exchange_text_byte(pair[1]);
        run_window_routine(routine, 1);
        passed &= far_read_byte(TEXT_SEGMENT, 0) == pair[0];
        run_window_routine(routine, 0);
        passed &= far_read_byte(TEXT_SEGMENT, 0) == pair[1];
        run_window_routine(routine, 0);
        far_write_byte(TEXT_SEGMENT, 0, kept_0);
        run_window_routine(routine, 1);
        far_write_byte(TEXT_SEGMENT, 0, kept_1);
        run_window_routine(routine, 0);
    }
    return passed;
}

// Records a recognised chipset: its flag, window routine and granularity.
static void recognise(uint32_t flag, window_routine routine, uint16_t granularity_kib) {
    adapter.flags |= flag;
    adapter.window = routine;
    adapter.granularity_kib = granularity_kib;
}

static cpu_regs video_bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    cpu_regs r = {};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    call_interrupt(INT_VIDEO, &r);
    return r;
}

// ---- One test per chipset, in the order they are tried -----------------------

static bool test_vesa() {
    static uint8_t info[VESA_INFO_SIZE];
    memset(info, 0, sizeof info);
    cpu_regs r = {};
    r.ax = VESA_CONTROLLER_INFO;
    far_ptr buffer = far_address_of(info);
    r.es = buffer.seg;
    r.di = buffer.off;
    call_interrupt(INT_VIDEO, &r);
    if (r.ax != VESA_OK) return false;
    recognise(CHIP_VESA, WINDOW_VESA, WINDOW_KIB);
    uint16_t blocks = info[VESA_BLOCKS_OFFSET] | (uint16_t)(info[VESA_BLOCKS_OFFSET + 1] << 8);
    adapter.memory_kib = (uint32_t)blocks * WINDOW_KIB;
    return true;
}

// An extended register of the ATI chip, read with interrupts off.
static uint8_t ati_register(uint8_t index) {
    disable_interrupts();
    uint8_t value = read_register(adapter.ati_port, index);
    enable_interrupts();
    return value;
}

static bool test_ati() {
    if (far_read_word(ROM_SEGMENT, ATI_ROM_SIGNATURE) != ATI_SIGNATURE) return false;
    adapter.ati_port = far_read_word(ROM_SEGMENT, ATI_ROM_PORT);
    recognise(CHIP_ATI, WINDOW_ATI, WINDOW_KIB);
    uint8_t revision = far_read_byte(ROM_SEGMENT, ATI_ROM_REVISION);
    if (revision < '3') {
        if (ati_register(ATI_EARLY_CONFIG) & 0x20) adapter.memory_kib = MEMORY_512;
        return true;
    }
    uint8_t memory = ati_register(ATI_MEMORY_CONFIG);
    if (memory & 0x10) adapter.memory_kib = MEMORY_512;
    if (revision >= '4' && (memory & 0x08)) adapter.memory_kib = MEMORY_1024;
    return true;
}

// Passing records Everex but does not end the search.
static void test_everex() {
    cpu_regs r = video_bios(EVEREX_INFO);
    if (r.al != EVEREX_PRESENT) return;
    recognise(CHIP_EVEREX, WINDOW_EVEREX, WINDOW_KIB);
    if (r.ch & 0xC0) adapter.memory_kib = MEMORY_512;
}

static bool test_compaq() {
    cpu_regs r = video_bios(COMPAQ_INFO);
    if (r.ax != COMPAQ_INFO || !(r.cl & COMPAQ_PRESENT)) return false;
    recognise(CHIP_COMPAQ, WINDOW_COMPAQ, 4);
    adapter.memory_kib = MEMORY_512;
    return true;
}

// SR 10h is writable only while SR 05h unlocks it.
static bool test_ncr() {
    if (!indexed_bits_test(SC_INDEX, NCR_EXTENSIONS_ENABLE, 0xFF)) return false;
    write_register(SC_INDEX, NCR_EXTENSIONS_ENABLE, 0x00);
    if (indexed_bits_test(SC_INDEX, NCR_CURSOR_MODE, 0xFF)) return false;
    write_register(SC_INDEX, NCR_EXTENSIONS_ENABLE, NCR_UNLOCK);
    if (!indexed_bits_test(SC_INDEX, NCR_CURSOR_MODE, 0xFF)) return false;
    recognise(CHIP_NCR, WINDOW_NCR, 16);
    adapter.memory_kib = MEMORY_512;
    return true;
}

static bool test_trident() {
    uint8_t id = read_register(SC_INDEX, TRIDENT_VERSION) & 0x0F;
    if (id < 2 || id > 6) return false;
    recognise(CHIP_TRIDENT, WINDOW_TRIDENT, WINDOW_KIB);
    if (id == 2) {
        adapter.memory_kib = MEMORY_512;
        return true;
    }
    adapter.flags |= CHIP_TRIDENT_8900;
    uint8_t memory = read_register(CRTC_INDEX, TRIDENT_SOFTWARE_PROGRAMMING) & 0x03;
    if (memory == 1) adapter.memory_kib = MEMORY_512;
    if (memory >= 2) adapter.memory_kib = MEMORY_1024;
    return true;
}

static bool test_video7() {
    if (video_bios(VIDEO7_INFO).bx != VIDEO7_SIGNATURE) return false;
    recognise(CHIP_VIDEO7, WINDOW_VIDEO7, WINDOW_KIB);
    uint8_t k = video_bios(VIDEO7_MEMORY).ah & 0x7F;
    if (k > 1) adapter.memory_kib = MEMORY_512;
    if (k > 3) adapter.memory_kib = MEMORY_1024;
    return true;
}

static bool test_genoa() {
    if (!indexed_bits_test(CRTC_INDEX, GENOA_EXTENDED_CONTROL, 0x03)) return false;
    if (!indexed_bits_test(SC_INDEX, GENOA_MEMORY_SEGMENT, 0x3F)) return false;
    recognise(CHIP_GENOA, WINDOW_GENOA, WINDOW_KIB);
    adapter.memory_kib = MEMORY_512;
    return true;
}

// SR 06h unlocks with CR 1Fh and locks with its nibbles exchanged; CR 0Ch
// is cleared for the test and put back.
static bool test_sequencer_lock() {
    uint8_t kept = read_register(CRTC_INDEX, CRTC_START_HIGH);
    write_register(CRTC_INDEX, CRTC_START_HIGH, 0x00);
    uint8_t v = read_register(CRTC_INDEX, VIDEO7_IDENTIFICATION);
    write_register(SC_INDEX, CIRRUS_LOCK_REGISTER, (uint8_t)(v << 4) | (v >> 4));
    bool passed = read_register(SC_INDEX, CIRRUS_LOCK_REGISTER) == 0x00;
    if (passed) {
        write_register(SC_INDEX, CIRRUS_LOCK_REGISTER, v);
        passed = read_register(SC_INDEX, CIRRUS_LOCK_REGISTER) == 0x01;
    }
    write_register(CRTC_INDEX, CRTC_START_HIGH, kept);
    if (passed) recognise(CHIP_SEQUENCER_LOCK, WINDOW_NONE, WINDOW_KIB);
    return passed;
}

static bool test_paradise() {
    if (read_register(GC_INDEX, PARADISE_PR0A) != 0x00) return false;
    write_register(GC_INDEX, PARADISE_LOCK_REGISTER, PARADISE_UNLOCK);
    if (!bank_test(WINDOW_PARADISE)) return false;
    recognise(CHIP_PARADISE, WINDOW_PARADISE, 4);
    if (read_register(GC_INDEX, PARADISE_PR1) & 0x80) adapter.memory_kib = MEMORY_512;
    return true;
}

static bool test_chips_tech() {
    cpu_regs r = video_bios(CHIPS_TECH_INFO);
    if (r.al != CHIPS_TECH_PRESENT) return false;
    recognise(CHIP_CHIPS_TECH, WINDOW_CHIPS_TECH, 16);
    if (r.bh >= 1) adapter.memory_kib = MEMORY_512;
    return true;
}

// The ET4000 answers at CR 33h and opens its segment select with the key
// ports; the ET3000 answers at CR 25h.
static bool test_tseng() {
    bool et4000 = indexed_bits_test(CRTC_INDEX, TSENG_ET4000_EXTENDED_START, 0x0F);
    if (et4000) {
        port_out(TSENG_HERCULES_COMPAT, TSENG_KEY_1);
        port_out(TSENG_MODE_CONTROL, TSENG_KEY_2);
        if (!plain_bits_test(TSENG_SEGMENT_SELECT, 0xFF)) return false;
    } else {
        if (!indexed_bits_test(CRTC_INDEX, TSENG_ET3000_OVERFLOW_HIGH, 0x1F)) return false;
        if (!plain_bits_test(TSENG_SEGMENT_SELECT, 0x3F)) return false;
    }
    recognise(CHIP_TSENG, WINDOW_ET3000, WINDOW_KIB);
    if (!et4000) {
        adapter.memory_kib = MEMORY_512;
        return true;
    }
    uint8_t memory = read_register(CRTC_INDEX, TSENG_ET4000_VSCONF_2);
    if (memory & 0x08) {
        if ((memory & 0x03) == 2) adapter.memory_kib = MEMORY_512;
        if ((memory & 0x03) == 3) adapter.memory_kib = MEMORY_1024;
    }
    recognise(CHIP_ET4000, WINDOW_ET4000, WINDOW_KIB);
    return true;
}

static bool test_ahead() {
    port_out_word(GC_INDEX, AHEAD_UNLOCK << 8 | PARADISE_LOCK_REGISTER);
    uint8_t id = port_in(GC_INDEX + 1);
    if (id == AHEAD_REVISION_B) {
        recognise(CHIP_AHEAD_B, WINDOW_AHEAD_B, WINDOW_KIB);
    } else if (id == AHEAD_REVISION_A) {
        recognise(CHIP_AHEAD_A, WINDOW_AHEAD_A, WINDOW_KIB);
    } else {
        return false;
    }
    adapter.memory_kib = MEMORY_512;
    return true;
}

// SR 09h and SR 0Ah are writable only after SR 06h unlocks the chip.
static bool test_cirrus() {
    write_register(SC_INDEX, CIRRUS_LOCK_REGISTER, 0x00);
    if (indexed_bits_test(SC_INDEX, CIRRUS_SCRATCH_PAD_0, 0xFF)) return false;
    if (indexed_bits_test(SC_INDEX, CIRRUS_SCRATCH_PAD_1, 0xFF)) return false;
    write_register(SC_INDEX, CIRRUS_LOCK_REGISTER, CIRRUS_UNLOCK);
    if (!indexed_bits_test(SC_INDEX, CIRRUS_SCRATCH_PAD_0, 0xFF)) return false;
    if (!indexed_bits_test(SC_INDEX, CIRRUS_SCRATCH_PAD_1, 0xFF)) return false;
    if (!bank_test(WINDOW_CIRRUS)) return false;
    recognise(CHIP_CIRRUS, WINDOW_CIRRUS, 4);
    static const uint16_t memory_kib[4] = {0, MEMORY_512, MEMORY_1024, MEMORY_2048};
    uint8_t size = read_register(SC_INDEX, CIRRUS_SCRATCH_PAD_1) & 0x03;
    if (memory_kib[size]) adapter.memory_kib = memory_kib[size];
    return true;
}

static bool test_oak() {
    if (!indexed_bits_test(OAK_INDEX, OAK_SEGMENT, 0xFF)) return false;
    recognise(CHIP_OAK, WINDOW_OAK, WINDOW_KIB);
    uint8_t memory = read_register(OAK_INDEX, OAK_MEMORY_CONFIG);
    if (memory & 0xC0) adapter.memory_kib = MEMORY_512;
    if (memory & 0x40) adapter.memory_kib = MEMORY_1024;
    return true;
}

// The chipsets after Everex, in the order they are tried.
static bool (*const chipset_tests[])() = {
    test_compaq,   test_ncr,        test_trident, test_video7, test_genoa,  test_sequencer_lock,
    test_paradise, test_chips_tech, test_tseng,   test_ahead,  test_cirrus, test_oak,
};

int16_t detect_adapter() {
    if (adapter.done) return adapter.result;
    adapter = adapter_record{};
    adapter.done = true;
    if (test_vesa() || test_ati()) {
        adapter.result = 1;
        return adapter.result;
    }
    test_everex();
    for (bool (*test)() : chipset_tests) {
        if (test()) {
            adapter.result = 1;
            break;
        }
    }
    return adapter.result;
}
