// The chipset models, one block each: the registers detection probes, how
// the bank registers place the window, what tells the memory size, the BIOS
// functions and the BIOS modes. Memory codes follow the chosen size.
#include <string.h>

#include "pc/host/adapters/chipset.h"
#include "pc/host/board_state.h"
#include "pc/host/memory_map.h"
#include "pc/host/video_modes.h"
#include "pc/pc_names.h"

// Bank sizes; a window function multiplies a bank number by one of these. Bank 3 of 64 KiB gives
// offset 30000h.
enum : uint32_t {
    KIB = 1024,
    BANK_64K = 0x10000,
    BANK_16K = 0x4000,
    BANK_4K = 0x1000,
};

// The page bit of the VGA's miscellaneous output register, as 0 or 1.
static uint8_t misc_page_bit(const video_unit &vga) {
    return (vga.misc_output & MISC_PAGE_BIT) ? 1 : 0;
}

// A memory code from the size: the first entry whose size is reached.
struct memory_code {
    uint32_t kib;
    uint8_t code;
};

// Takes the last entry whose size is reached, so entries must be in ascending size. A size below
// the first entry keeps the first code. Example: Cirrus at 1536 KiB reaches 1024 but not 2048,
// giving code 2.
static uint8_t code_for(const memory_code *codes, int count, uint32_t kib) {
    uint8_t code = codes[0].code;
    for (int i = 0; i < count; i++)
        if (kib >= codes[i].kib) code = codes[i].code;
    return code;
}

// Works only on arrays, not on pointers.
#define COUNT(table) (int)(sizeof(table) / sizeof(table)[0])
// The designated fields of a model row that name a table and its length.
#define MODES(table) .modes = table, .mode_count = COUNT(table)
// Each macro fills two designated fields. C++ requires a row's designated fields to follow the
// struct's declaration order, which is why REGISTERS comes before MODES in every row.
#define REGISTERS(table) .registers = table, .register_count = COUNT(table)

// ---- Everex BIOS: identification (AX=7000h) and its own mode call -----------------

static const video_mode_info EVEREX_MODES[] = {CHIP_MODE(0x14, 640, 400, 640, 16),
                                               CHIP_MODE(0x30, 640, 480, 640, 16),
                                               CHIP_MODE(0x31, 800, 600, 800, 16)};

// AX=7000h-style identification answers present in AL, and CH=40h when the memory is 512 KiB or
// more. The mode call looks BL up in the Everex mode list. An unknown number still counts as
// answered, without a mode change.
bool everex_bios_call(cpu_regs *r, uint32_t kib) {
    if (r->ax == EVEREX_INFO) {
        r->al = EVEREX_PRESENT;
        r->ch = kib >= 512 ? 0x40 : 0x00;
        return true;
    }
    if (r->ax == EVEREX_SET_MODE) {
        for (const video_mode_info &mode : EVEREX_MODES)
            if (mode.number == r->bl) video_enter_mode(&mode, true);
        return true;
    }
    return false;
}

// ---- Everex's own chip: SR 08h bit 7 and the inverted page bit ----------------------

static const chip_register EVEREX_REGISTERS[] = {{SPACE_SR, EVEREX_CONTROL, 0xFF, 0x00}};

static uint32_t everex_window(const chip_registers &regs, const video_unit &vga) {
    // Bank bit 0 is bit 7 of the control register, and bit 1 is the inverted page bit. Example:
    // control 80h with page bit 0 gives bank 3, offset 30000h.
    uint32_t bank = (regs[SPACE_SR][EVEREX_CONTROL] >> 7) | (uint32_t)(!misc_page_bit(vga)) << 1;
    return bank * BANK_64K;
}

// ---- ATI: ROM signature, extended port 1CEh, bank in register B2h --------------------

static const chip_register ATI_REGISTERS[] = {{SPACE_ATI, ATI_MEMORY_CONFIG, 0x00, 0x00},
                                              {SPACE_ATI, ATI_PAGE_SELECT, 0xFF, 0x00},
                                              {SPACE_ATI, ATI_EARLY_CONFIG, 0x00, 0x00}};
static const video_mode_info ATI_MODES[] = {
    CHIP_MODE(0x61, 640, 400, 640, 16), CHIP_MODE(0x62, 640, 480, 640, 16),
    CHIP_MODE(0x63, 800, 600, 800, 16), CHIP_MODE(0x64, 1024, 768, 1024, 16)};

static uint32_t ati_window(const chip_registers &regs, const video_unit &) {
    // Bits 1 to 4 select the 64 KiB bank: B2h = 06h gives bank 3, offset 30000h.
    return ((regs[SPACE_ATI][ATI_PAGE_SELECT] >> 1) & 0x0F) * BANK_64K;
}

// Revision "4": memory in B0h, bit 4 for 512 KiB and bit 3 for 1024 KiB.
static void ati_configure(chip_registers &regs, uint32_t kib) {
    // Besides the memory code, writes the extended index port, the signature (low byte first) and
    // the revision character into the ROM image, where detection reads them.
    static const memory_code codes[] = {{256, 0x00}, {512, 0x10}, {1024, 0x18}};
    regs[SPACE_ATI][ATI_MEMORY_CONFIG] = code_for(codes, COUNT(codes), kib);
    uint8_t *rom = memory_linear(ROM_START);
    rom[ATI_ROM_PORT] = ATI_INDEX & 0xFF;
    rom[ATI_ROM_PORT + 1] = ATI_INDEX >> 8;
    rom[ATI_ROM_SIGNATURE] = ATI_SIGNATURE & 0xFF;
    rom[ATI_ROM_SIGNATURE + 1] = ATI_SIGNATURE >> 8;
    rom[ATI_ROM_REVISION] = '4';
}

// ---- Compaq: BIOS BF03h, unlock GR 0Fh, bank in GR 45h (4 KiB) ----------------------

static const chip_register COMPAQ_REGISTERS[] = {{SPACE_GR, PARADISE_LOCK_REGISTER, 0xFF, 0x00},
                                                 {SPACE_GR, COMPAQ_PAGE_0, 0xFF, 0x00}};
static const video_mode_info COMPAQ_MODES[] = {CHIP_MODE(0x2E, 640, 480, 1024, 16)};

static uint32_t compaq_window(const chip_registers &regs, const video_unit &) {
    // GR 45h counts 4 KiB units: 10h gives offset 10000h.
    return regs[SPACE_GR][COMPAQ_PAGE_0] * BANK_4K;
}

static bool compaq_bios(cpu_regs *r, uint32_t) {
    // Only the identification call is answered; it reports presence in CL.
    if (r->ax != COMPAQ_INFO) return false;
    r->cl = COMPAQ_PRESENT;
    return true;
}

// ---- NCR: SR 10h opens with SR 05h = 1; bank in SR 18h (16 KiB) ----------------------

static const chip_register NCR_REGISTERS[] = {{SPACE_SR, NCR_EXTENSIONS_ENABLE, 0xFF, 0x00},
                                              {SPACE_SR, NCR_CURSOR_MODE, 0xFF, 0x00},
                                              {SPACE_SR, NCR_HOST_OFFSET_HIGH, 0xFF, 0x00},
                                              {SPACE_SR, NCR_HOST_OFFSET_LOW, 0xFF, 0x00}};
static const video_mode_info NCR_MODES[] = {CHIP_MODE(0x5E, 640, 400, 640, 16),
                                            CHIP_MODE(0x5F, 640, 480, 640, 16),
                                            CHIP_MODE(0x5C, 800, 600, 800, 16)};

static uint32_t ncr_window(const chip_registers &regs, const video_unit &) {
    // Only the high offset register places the window, in 16 KiB units.
    return regs[SPACE_SR][NCR_HOST_OFFSET_HIGH] * BANK_16K;
}

static bool ncr_access(chip_registers &regs, const video_unit &, chip_space space, uint8_t index,
                       bool write, uint8_t *value) {
    // While the enable register holds anything but the unlock value, the cursor mode register
    // reads 0 and ignores writes. Once unlocked, the access falls back to plain register storage.
    if (space != SPACE_SR || index != NCR_CURSOR_MODE ||
        regs[SPACE_SR][NCR_EXTENSIONS_ENABLE] == NCR_UNLOCK)
        return false;
    if (!write) *value = 0x00;
    return true;
}

// ---- Trident: id in SR 0Bh, bank in SR 0Eh (bit 1 inverted), memory in CR 1Fh ----------

static const chip_register TRIDENT_REGISTERS[] = {
    {SPACE_SR, TRIDENT_VERSION, 0x00, 0x02},
    {SPACE_SR, TRIDENT_NEW_MODE_CONTROL_1, 0xFF, 0x02},
    {SPACE_CR, TRIDENT_SOFTWARE_PROGRAMMING, 0x00, 0x00}};
static const chip_register TRIDENT_8900_REGISTERS[] = {
    {SPACE_SR, TRIDENT_VERSION, 0x00, 0x04},
    {SPACE_SR, TRIDENT_NEW_MODE_CONTROL_1, 0xFF, 0x02},
    {SPACE_CR, TRIDENT_SOFTWARE_PROGRAMMING, 0x00, 0x00}};
static const video_mode_info TRIDENT_MODES[] = {CHIP_MODE(0x5C, 640, 400, 640, 16),
                                                CHIP_MODE(0x5D, 640, 480, 640, 16),
                                                CHIP_MODE(0x5E, 800, 600, 800, 16)};
static const video_mode_info TRIDENT_8900_MODES[] = {
    CHIP_MODE(0x5C, 640, 400, 640, 16), CHIP_MODE(0x5D, 640, 480, 640, 16),
    CHIP_MODE(0x5E, 800, 600, 800, 16), CHIP_MODE(0x62, 1024, 768, 1024, 16)};

static uint32_t trident_window(const chip_registers &regs, const video_unit &) {
    // Bit 1 is inverted and the low four bits form the bank. The power-on 02h gives bank 0, and a
    // written 00h gives bank 2, offset 20000h.
    return ((regs[SPACE_SR][TRIDENT_NEW_MODE_CONTROL_1] ^ 0x02) & 0x0F) * BANK_64K;
}

// Only the 8900 model reports memory; the plain Trident row leaves CR 1Fh at its power-on 0.
static void trident_8900_configure(chip_registers &regs, uint32_t kib) {
    static const memory_code codes[] = {{256, 0}, {512, 1}, {1024, 2}};
    regs[SPACE_CR][TRIDENT_SOFTWARE_PROGRAMMING] = code_for(codes, COUNT(codes), kib);
}

// ---- Video7: BIOS 6Fxxh, bank from SR F9h, the page bit and SR F6h ----------------------

static const chip_register VIDEO7_REGISTERS[] = {{SPACE_SR, CIRRUS_LOCK_REGISTER, 0xFF, 0x00},
                                                 {SPACE_SR, VIDEO7_BANK_SELECT, 0xFF, 0x00},
                                                 {SPACE_SR, VIDEO7_PAGE_SELECT, 0x01, 0x00}};
static const video_mode_info VIDEO7_MODES[] = {
    CHIP_MODE(0x66, 640, 400, 640, 16), CHIP_MODE(0x67, 640, 480, 640, 16),
    CHIP_MODE(0x69, 800, 600, 800, 16), CHIP_MODE(0x6A, 1024, 768, 1024, 16)};

static uint32_t video7_window(const chip_registers &regs, const video_unit &vga) {
    // Bit 0 comes from the page select register, whose only writable bit is bit 0, and bit 1 from
    // the page bit. Bits 2 and 3 come from the bank select register. Example: 1, page bit 1 and
    // 04h give bank 7, offset 70000h.
    uint32_t bank = (regs[SPACE_SR][VIDEO7_PAGE_SELECT] & 1) | misc_page_bit(vga) << 1 |
                    (regs[SPACE_SR][VIDEO7_BANK_SELECT] & 0x0C);
    return bank * BANK_64K;
}

static bool video7_bios(cpu_regs *r, uint32_t kib) {
    // Memory codes 1, 2 and 4 answer 256, 512 and 1024 KiB or more in AH. The mode call sets BL
    // from Video7's own mode list.
    static const memory_code codes[] = {{256, 1}, {512, 2}, {1024, 4}};
    switch (r->ax) {
    case VIDEO7_INFO: r->bx = VIDEO7_SIGNATURE; return true;
    case VIDEO7_MEMORY: r->ah = code_for(codes, COUNT(codes), kib); return true;
    case VIDEO7_SET_MODE:
        video_set_mode(r->bl, true, video_mode_list{VIDEO7_MODES, COUNT(VIDEO7_MODES)});
        return true;
    default: return false;
    }
}

// ---- Genoa: CR 2Eh and SR 06h, bank in SR 06h bits 0-2 -----------------------------

static const chip_register GENOA_REGISTERS[] = {{SPACE_CR, GENOA_EXTENDED_CONTROL, 0x03, 0x00},
                                                {SPACE_SR, GENOA_MEMORY_SEGMENT, 0x7F, 0x40}};
static const video_mode_info GENOA_MODES[] = {CHIP_MODE(0x7E, 640, 400, 640, 16),
                                              CHIP_MODE(0x5C, 640, 480, 640, 16),
                                              CHIP_MODE(0x5E, 800, 600, 800, 16)};

static uint32_t genoa_window(const chip_registers &regs, const video_unit &) {
    // Only bits 0 to 2 select the bank, so the power-on 40h gives bank 0.
    return (regs[SPACE_SR][GENOA_MEMORY_SEGMENT] & 0x07) * BANK_64K;
}

// ---- Sequencer-lock adapter: CR 1Fh gives the key, SR 06h locks and unlocks ------------

static const chip_register SEQLOCK_REGISTERS[] = {{SPACE_CR, VIDEO7_IDENTIFICATION, 0x00, 0x00},
                                                  {SPACE_SR, CIRRUS_LOCK_REGISTER, 0x00, 0x00}};

// CR 1Fh reads the key mixed with the CRTC start address high byte; SR 06h
// reads 1 after the key and 0 after the key with its halves exchanged.
static bool seqlock_access(chip_registers &regs, const video_unit &vga, chip_space space,
                           uint8_t index, bool write, uint8_t *value) {
    // Writes to the identification register fall through to plain storage, where a writable mask
    // of 0 leaves it unchanged.
    if (space == SPACE_CR && index == VIDEO7_IDENTIFICATION && !write) {
        *value = VIDEO7_UNLOCK ^ vga.crtc.regs[CRTC_START_HIGH];
        return true;
    }
    if (space != SPACE_SR || index != CIRRUS_LOCK_REGISTER) return false;
    // Every access to the lock register is claimed here. Writing the key sets it to 1, and the
    // nibble-swapped key sets it to 0. Any other value leaves it as it was.
    uint8_t &lock = regs[SPACE_SR][CIRRUS_LOCK_REGISTER];
    if (!write)
        *value = lock;
    else if (*value == VIDEO7_UNLOCK)
        lock = 1;
    else if (*value == (uint8_t)(VIDEO7_UNLOCK << 4 | VIDEO7_UNLOCK >> 4))
        lock = 0;
    return true;
}

// ---- Paradise: GR 0Fh unlock, bank in GR 09h (4 KiB), memory in GR 0Bh bit 7 ------------

static const chip_register PARADISE_REGISTERS[] = {{SPACE_GR, PARADISE_PR0A, 0xFF, 0x00},
                                                   {SPACE_GR, PARADISE_PR0B, 0xFF, 0x00},
                                                   {SPACE_GR, PARADISE_PR1, 0x00, 0x00},
                                                   {SPACE_GR, PARADISE_LOCK_REGISTER, 0x07, 0x05}};
static const video_mode_info PARADISE_MODES[] = {CHIP_MODE(0x5E, 640, 400, 640, 16),
                                                 CHIP_MODE(0x5F, 640, 480, 640, 16)};

static uint32_t paradise_window(const chip_registers &regs, const video_unit &) {
    // GR 09h counts 4 KiB units.
    return regs[SPACE_GR][PARADISE_PR0A] * BANK_4K;
}

static void paradise_configure(chip_registers &regs, uint32_t kib) {
    // Bit 7 is set for 512 KiB or more.
    regs[SPACE_GR][PARADISE_PR1] = kib >= 512 ? 0x80 : 0x00;
}

// ---- Chips & Technologies: BIOS 5F00h, bank in register 10h of 3D6h (16 KiB) ------------

static const chip_register CHIPS_REGISTERS[] = {{SPACE_CT, CT_SINGLE_LOW_MAP, 0xFF, 0x00}};
static const video_mode_info CHIPS_MODES[] = {CHIP_MODE(0x78, 640, 400, 640, 16),
                                              CHIP_MODE(0x79, 640, 480, 640, 16),
                                              CHIP_MODE(0x7B, 800, 600, 800, 16)};

static uint32_t chips_window(const chip_registers &regs, const video_unit &) {
    // Counts 16 KiB units: 04h gives offset 10000h.
    return regs[SPACE_CT][CT_SINGLE_LOW_MAP] * BANK_16K;
}

static bool chips_bios(cpu_regs *r, uint32_t kib) {
    static const memory_code codes[] = {{256, 0}, {512, 1}, {1024, 2}};
    // Reports presence in AL and a memory code of 0, 1 or 2 in BH.
    if (r->ax != CHIPS_TECH_INFO) return false;
    r->al = CHIPS_TECH_PRESENT;
    r->bh = code_for(codes, COUNT(codes), kib);
    return true;
}

// ---- Tseng: segment select at 3CDh; ET3000 CR 25h, ET4000 CR 33h and CR 37h ------------

static const chip_register ET3000_REGISTERS[] = {
    {SPACE_CR, TSENG_ET3000_OVERFLOW_HIGH, 0x1F, 0x00},
    {SPACE_PORT, plain_port(TSENG_SEGMENT_SELECT), 0xFF, 0x40}};
static const chip_register ET4000_REGISTERS[] = {
    {SPACE_CR, TSENG_ET4000_EXTENDED_START, 0x0F, 0x00},
    {SPACE_CR, TSENG_ET4000_VSCONF_2, 0x00, 0x0F},
    {SPACE_PORT, plain_port(TSENG_SEGMENT_SELECT), 0xFF, 0x00},
    {SPACE_PORT, plain_port(TSENG_HERCULES_COMPAT), 0xFF, 0x03},
    {SPACE_PORT, plain_port(TSENG_MODE_CONTROL), 0xFF, 0xA0}};
static const video_mode_info ET3000_MODES[] = {CHIP_MODE(0x2D, 640, 350, 640, 14),
                                               CHIP_MODE(0x2E, 640, 480, 640, 16),
                                               CHIP_MODE(0x30, 800, 600, 800, 16)};
static const video_mode_info ET4000_MODES[] = {
    CHIP_MODE(0x2D, 640, 350, 640, 14), CHIP_MODE(0x2E, 640, 480, 640, 16),
    CHIP_MODE(0x2F, 640, 400, 640, 16), CHIP_MODE(0x30, 800, 600, 800, 16),
    CHIP_MODE(0x38, 1024, 768, 1024, 16)};

static uint32_t et3000_window(const chip_registers &regs, const video_unit &) {
    // The ET3000 uses three bank bits, so its power-on 40h gives bank 0; the ET4000 uses four.
    return (regs[SPACE_PORT][plain_port(TSENG_SEGMENT_SELECT)] & 0x07) * BANK_64K;
}
static uint32_t et4000_window(const chip_registers &regs, const video_unit &) {
    return (regs[SPACE_PORT][plain_port(TSENG_SEGMENT_SELECT)] & 0x0F) * BANK_64K;
}

// CR 37h: bit 3 with bits 0-1 giving 512 (2) or 1024 KiB (3); 256 KiB leaves bit 3 clear.
static void et4000_configure(chip_registers &regs, uint32_t kib) {
    // 256 KiB gives 03h, 512 gives 0Ah and 1024 or more gives 0Fh.
    static const memory_code codes[] = {{256, 0x03}, {512, 0x0A}, {1024, 0x0F}};
    regs[SPACE_CR][TSENG_ET4000_VSCONF_2] = code_for(codes, COUNT(codes), kib);
}

// ---- Ahead: GR 0Fh reads the revision; A pages with the page bit and 3D0h, B with GR 0Dh --

static const chip_register AHEAD_A_REGISTERS[] = {
    {SPACE_GR, PARADISE_LOCK_REGISTER, 0xF0, AHEAD_REVISION_A},
    {SPACE_PORT, plain_port(AHEAD_INDEX + 1), 0xFF, 0x00}};
static const chip_register AHEAD_B_REGISTERS[] = {
    {SPACE_GR, PARADISE_LOCK_REGISTER, 0xF0, AHEAD_REVISION_B},
    {SPACE_GR, AHEAD_B_PAGE_SELECT, 0xFF, 0x00}};
static const video_mode_info AHEAD_MODES[] = {CHIP_MODE(0x60, 640, 400, 640, 16),
                                              CHIP_MODE(0x61, 640, 480, 640, 16),
                                              CHIP_MODE(0x62, 800, 600, 800, 16)};

static uint32_t ahead_a_window(const chip_registers &regs, const video_unit &vga) {
    // Bank bit 0 is the page bit, and bits 1 to 3 come from the low three bits of the port.
    // Example: port value 2 with page bit 1 gives bank 5, offset 50000h.
    return (misc_page_bit(vga) | (regs[SPACE_PORT][plain_port(AHEAD_INDEX + 1)] & 0x07) << 1) *
           BANK_64K;
}
static uint32_t ahead_b_window(const chip_registers &regs, const video_unit &) {
    return (regs[SPACE_GR][AHEAD_B_PAGE_SELECT] & 0x0F) * BANK_64K;
}

// ---- Cirrus Logic: SR 06h = 12h unlocks SR 09h, SR 0Ah and GR 09h (4 KiB bank) ----------

static const chip_register CIRRUS_REGISTERS[] = {{SPACE_SR, CIRRUS_LOCK_REGISTER, 0x00, 0x0F},
                                                 {SPACE_SR, CIRRUS_SCRATCH_PAD_0, 0xFF, 0x00},
                                                 {SPACE_SR, CIRRUS_SCRATCH_PAD_1, 0xFF, 0x00},
                                                 {SPACE_GR, CIRRUS_OFFSET_0, 0xFF, 0x00}};

// Equals the lock register's power-on value, so the chip starts locked.
enum { CIRRUS_LOCKED = 0x0F };

static uint32_t cirrus_window(const chip_registers &regs, const video_unit &) {
    return regs[SPACE_GR][CIRRUS_OFFSET_0] * BANK_4K;
}

static void cirrus_configure(chip_registers &regs, uint32_t kib) {
    static const memory_code codes[] = {{256, 0}, {512, 1}, {1024, 2}, {2048, 3}};
    // 2048 KiB gives code 3.
    regs[SPACE_SR][CIRRUS_SCRATCH_PAD_1] = code_for(codes, COUNT(codes), kib);
}

// While locked the extended registers are not decoded (they read FFh).
static bool cirrus_access(chip_registers &regs, const video_unit &, chip_space space, uint8_t index,
                          bool write, uint8_t *value) {
    // A write of exactly the unlock value is stored; any other write relocks. While locked, this
    // claims every other register the unit locates, present or not: reads give FFh and writes are
    // dropped. Unlocked, it returns false so plain storage takes over.
    uint8_t &lock = regs[SPACE_SR][CIRRUS_LOCK_REGISTER];
    if (space == SPACE_SR && index == CIRRUS_LOCK_REGISTER) {
        if (write)
            lock = *value == CIRRUS_UNLOCK ? *value : (uint8_t)CIRRUS_LOCKED;
        else
            *value = lock;
        return true;
    }
    if (lock == CIRRUS_UNLOCK) return false;
    if (!write) *value = 0xFF;
    return true;
}

// ---- Oak: registers at 3DEh/3DFh, bank in 11h, memory in 0Dh --------------------------

static const chip_register OAK_REGISTERS[] = {{SPACE_OAK, OAK_MEMORY_CONFIG, 0x00, 0x00},
                                              {SPACE_OAK, OAK_SEGMENT, 0xFF, 0x00}};
static const video_mode_info OAK_MODES[] = {CHIP_MODE(0x53, 640, 480, 640, 16),
                                            CHIP_MODE(0x54, 800, 600, 800, 16)};

static uint32_t oak_window(const chip_registers &regs, const video_unit &) {
    // The low four bits select the 64 KiB bank.
    return (regs[SPACE_OAK][OAK_SEGMENT] & 0x0F) * BANK_64K;
}

static void oak_configure(chip_registers &regs, uint32_t kib) {
    // The codes are not in numeric order; code_for orders them by size, so 1024 KiB gives 40h.
    static const memory_code codes[] = {{256, 0x00}, {512, 0x80}, {1024, 0x40}};
    regs[SPACE_OAK][OAK_MEMORY_CONFIG] = code_for(codes, COUNT(codes), kib);
}

// ---- "novga": a BIOS without the display combination call ---------------------

static bool no_vga_bios(cpu_regs *r, uint32_t) { return r->ah == VIDEO_DISPLAY_COMBINATION; }

// ---- The table --------------------------------------------------------------------------

static const chipset_model MODELS[] = {
    {.name = "ati",
     REGISTERS(ATI_REGISTERS),
     MODES(ATI_MODES),
     .window_base = ati_window,
     .configure = ati_configure},
    {.name = "everex", REGISTERS(EVEREX_REGISTERS), .window_base = everex_window},
    {.name = "compaq",
     REGISTERS(COMPAQ_REGISTERS),
     MODES(COMPAQ_MODES),
     .window_base = compaq_window,
     .bios_call = compaq_bios},
    {.name = "ncr",
     REGISTERS(NCR_REGISTERS),
     MODES(NCR_MODES),
     .window_base = ncr_window,
     .access = ncr_access},
    {.name = "trident",
     REGISTERS(TRIDENT_REGISTERS),
     MODES(TRIDENT_MODES),
     .window_base = trident_window},
    {.name = "trident8900",
     REGISTERS(TRIDENT_8900_REGISTERS),
     MODES(TRIDENT_8900_MODES),
     .window_base = trident_window,
     .configure = trident_8900_configure},
    {.name = "video7",
     REGISTERS(VIDEO7_REGISTERS),
     MODES(VIDEO7_MODES),
     .window_base = video7_window,
     .bios_call = video7_bios},
    {.name = "genoa", REGISTERS(GENOA_REGISTERS), MODES(GENOA_MODES), .window_base = genoa_window},
    {.name = "seqlock", REGISTERS(SEQLOCK_REGISTERS), .access = seqlock_access},
    {.name = "paradise",
     REGISTERS(PARADISE_REGISTERS),
     MODES(PARADISE_MODES),
     .window_base = paradise_window,
     .configure = paradise_configure,
     .banks_text = true},
    {.name = "chips",
     REGISTERS(CHIPS_REGISTERS),
     MODES(CHIPS_MODES),
     .window_base = chips_window,
     .bios_call = chips_bios},
    {.name = "et3000",
     REGISTERS(ET3000_REGISTERS),
     MODES(ET3000_MODES),
     .window_base = et3000_window},
    {.name = "et4000",
     REGISTERS(ET4000_REGISTERS),
     MODES(ET4000_MODES),
     .window_base = et4000_window,
     .configure = et4000_configure},
    {.name = "aheada",
     REGISTERS(AHEAD_A_REGISTERS),
     MODES(AHEAD_MODES),
     .window_base = ahead_a_window},
    {.name = "aheadb",
     REGISTERS(AHEAD_B_REGISTERS),
     MODES(AHEAD_MODES),
     .window_base = ahead_b_window},
    {.name = "cirrus",
     REGISTERS(CIRRUS_REGISTERS),
     .window_base = cirrus_window,
     .configure = cirrus_configure,
     .access = cirrus_access,
     .banks_text = true},
    {.name = "oak",
     REGISTERS(OAK_REGISTERS),
     MODES(OAK_MODES),
     .window_base = oak_window,
     .configure = oak_configure},
    {.name = "novga", .bios_call = no_vga_bios},
};

// Lengths must match exactly, so a prefix such as "et" names no model. The name needs no
// terminator, so "ati:512" with length 3 finds "ati".
const chipset_model *chipset_model_named(const char *name, int length) {
    for (const chipset_model &model : MODELS)
        if ((int)strlen(model.name) == length && strncmp(model.name, name, length) == 0)
            return &model;
    return nullptr;
}
