// The window routines: how each chipset's bank registers move the 64 KiB
// window at A000h. Each routine programs its registers with interrupts off,
// reopening the chipset's extended registers on every call.
#include "adapter.h"

// Sets or clears the page bit of the miscellaneous output register.
static void set_misc_page_bit(bool set) {
    uint8_t misc = port_in(MISC_OUTPUT_READ) & ~MISC_PAGE_BIT;
    port_out(MISC_OUTPUT_WRITE, misc | (set ? MISC_PAGE_BIT : 0));
}

// Replaces the bits of an indexed register outside keep_mask with value.
static void merge_register(uint16_t port, uint8_t index, uint8_t keep_mask, uint8_t value) {
    uint8_t old = read_register(port, index);
    write_register(port, index, (old & keep_mask) | value);
}

static void window_none(uint16_t) {}

static void window_et3000(uint16_t p) {
    uint8_t bank = p & 0x07;
    port_out(TSENG_SEGMENT_SELECT, bank | (uint8_t)(bank << 3) | 0x40);
}

static void window_et4000(uint16_t p) {
    uint8_t bank = p & 0x0F;
    port_out(TSENG_HERCULES_COMPAT, TSENG_KEY_1);
    port_out(TSENG_MODE_CONTROL, TSENG_KEY_2);
    port_out(TSENG_SEGMENT_SELECT, bank | (uint8_t)(bank << 4));
}

// Reading SR 0Bh after writing it switches the chip to its new register set.
static void window_trident(uint16_t p) {
    merge_register(GC_INDEX, GC_MISC, 0xFB, 0x04);
    write_register(SC_INDEX, TRIDENT_VERSION, 0x00);
    (void)port_in(SC_INDEX + 1);
    write_register(SC_INDEX, TRIDENT_NEW_MODE_CONTROL_1, (uint8_t)p ^ 0x02);
}

static void window_video7(uint16_t p) {
    write_register(SC_INDEX, CIRRUS_LOCK_REGISTER, VIDEO7_UNLOCK);
    write_register(SC_INDEX, VIDEO7_PAGE_SELECT, p & 0x01);
    uint8_t high = p & 0x0C;
    merge_register(SC_INDEX, VIDEO7_BANK_SELECT, 0xF0, high | (high >> 2));
    set_misc_page_bit(p & 0x02);
}

static void window_paradise(uint16_t p) {
    write_register(GC_INDEX, PARADISE_LOCK_REGISTER, PARADISE_UNLOCK);
    write_register(GC_INDEX, PARADISE_PR0A, (uint8_t)p);
}

static void window_cirrus(uint16_t p) {
    write_register(SC_INDEX, CIRRUS_LOCK_REGISTER, CIRRUS_UNLOCK);
    write_register(GC_INDEX, CIRRUS_OFFSET_0, (uint8_t)p);
}

static void window_chips_tech(uint16_t p) {
    port_out_word(CT_SETUP, CT_SETUP_ENTER);
    port_out_word(CT_GLOBAL_ENABLE, CT_EXTENSIONS_ON);
    port_out_word(CT_SETUP, CT_SETUP_LEAVE);
    write_register(CT_INDEX, CT_SINGLE_LOW_MAP, (uint8_t)p);
}

static void window_ati(uint16_t p) {
    merge_register(adapter.ati_port, ATI_PAGE_SELECT, 0xE1, (uint8_t)(p << 1));
}

// Everex pages with SR 08h bit 7 and the inverted miscellaneous page bit.
static void window_everex(uint16_t p) {
    merge_register(SC_INDEX, EVEREX_CONTROL, 0x7F, (p & 0x01) ? 0x80 : 0x00);
    set_misc_page_bit(!(p & 0x02));
}

static void window_ahead_a(uint16_t p) {
    write_register(GC_INDEX, PARADISE_LOCK_REGISTER, AHEAD_UNLOCK);
    set_misc_page_bit(p & 0x01);
    port_out(AHEAD_INDEX, AHEAD_A_PAGE);
    uint8_t old = port_in(AHEAD_INDEX + 1);
    port_out(AHEAD_INDEX + 1, (uint8_t)((old & 0xF8) | ((p & 0xFF) >> 1)));
}

static void window_ahead_b(uint16_t p) {
    write_register(GC_INDEX, PARADISE_LOCK_REGISTER, AHEAD_UNLOCK);
    write_register(GC_INDEX, AHEAD_B_PAGE_SELECT, (uint8_t)p | (uint8_t)(p << 4));
}

static void window_oak(uint16_t p) {
    uint8_t bank = p & 0x0F;
    write_register(OAK_INDEX, OAK_SEGMENT, bank | (uint8_t)(bank << 4));
}

static void window_genoa(uint16_t p) {
    write_register(SC_INDEX, GENOA_MEMORY_SEGMENT, (uint8_t)p | (uint8_t)(p << 3) | 0x40);
}

static void window_ncr(uint16_t p) {
    write_register(SC_INDEX, NCR_HOST_OFFSET_HIGH, (uint8_t)p);
    write_register(SC_INDEX, NCR_HOST_OFFSET_LOW, 0x00);
}

static void window_compaq(uint16_t p) {
    write_register(GC_INDEX, PARADISE_LOCK_REGISTER, PARADISE_UNLOCK);
    write_register(GC_INDEX, COMPAQ_PAGE_0, (uint8_t)p);
}

// The VESA BIOS counts window A in the granularity of the mode last set; the
// position arrives in 64 KiB units.
static void window_vesa(uint16_t p) {
    cpu_regs r = {};
    r.ax = VESA_WINDOW_CONTROL;
    r.bx = 0x0000;
    uint32_t step = p;
    if (vesa_granularity_kib) step = step * WINDOW_KIB / vesa_granularity_kib;
    r.dx = (uint16_t)step;
    call_interrupt(INT_VIDEO, &r);
}

// Indexed by window_routine.
static void (*const window_routines[])(uint16_t) = {
    window_none,     window_et3000,  window_et4000,     window_trident, window_video7,
    window_paradise, window_cirrus,  window_chips_tech, window_ati,     window_everex,
    window_ahead_a,  window_ahead_b, window_oak,        window_genoa,   window_ncr,
    window_compaq,   window_vesa,
};
static_assert(sizeof window_routines / sizeof window_routines[0] == WINDOW_ROUTINES,
              "one window routine per window_routine value");

void run_window_routine(window_routine routine, uint16_t position) {
    if (routine == WINDOW_NONE || routine >= WINDOW_ROUTINES) return;
    disable_interrupts();
    window_routines[routine](position);
    enable_interrupts();
}

void select_window(uint16_t position) { run_window_routine(adapter.window, position); }
