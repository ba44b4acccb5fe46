// The memory map: the 1 MiB real-mode address space as a table of regions
// (RAM, the A000h window onto video memory, text memory, the video BIOS ROM),
// pseudo segments that stand for the program's own data, and the DOS arena
// of conventional memory.
#include "pc/host/memory_map.h"

#include <string.h>

#include "pc/host/board_poll.h"
#include "pc/host/board_state.h"
#include "pc/host/timer.h"
#include "pc/host/vga.h"

enum {
    SEGMENT_SIZE = 0x10000,
    FILL_BLOCK = 0x1000,  // far_fill's source: one host page of the value
    PARAGRAPH = 16,
    ROM_SIGNATURE_OFFSET = 6,
    COLOUR_TEXT_START = (uint32_t)TEXT_SEGMENT << 4,
};

static const char ROM_SIGNATURE[] = "PC BOARD VIDEO BIOS";

struct memory_region {
    uint32_t start, end;
    void (*read)(uint32_t address, uint8_t *dst, uint32_t count);
    void (*write)(uint32_t address, const uint8_t *src, uint32_t count);
};

// The BIOS tick count for a read of 0040:006Ch. A read of its low byte is
// a program looking at the clock, a poll of the board. A program that keeps
// reading the same count without waiting for the retrace in between spins
// on it: time moves on to the next frame, and the row goes on (a frame on,
// the count is most often still the same).
static uint32_t read_ticks(bool low_byte) {
    timer_unit *t = &board.timer;
    if (!low_byte) return timer_ticks_at(timer_now_ns());
    uint64_t now = board.polls.poll(POLL_TICKS);
    uint32_t ticks = timer_ticks_at(now);
    if (timer_spinning(&t->ticks, ticks, t->retrace_polled))
        ticks = timer_ticks_at(board.polls.spin((now / FRAME_NS + 1) * FRAME_NS));
    t->ticks.seen = ticks;
    t->retrace_polled = false;
    return ticks;
}

// RAM reads refresh the tick count first: the BIOS timer keeps counting
// whether or not anyone looks.
static void ram_read(uint32_t address, uint8_t *dst, uint32_t count) {
    uint32_t ticks_at = (BDA_SEG << 4) + BDA_TIMER_TICKS;
    if (address < ticks_at + 4 && address + count > ticks_at) {
        uint32_t ticks = read_ticks(address <= ticks_at);
        memcpy(&board.memory.ram[ticks_at], &ticks, 4);
    }
    memcpy(dst, &board.memory.ram[address], count);
}

static void ram_write(uint32_t address, const uint8_t *src, uint32_t count) {
    memcpy(&board.memory.ram[address], src, count);
}

static void rom_write(uint32_t, const uint8_t *, uint32_t) {}

static void window_read(uint32_t address, uint8_t *dst, uint32_t count) {
    vga_window_read(address - WINDOW_START, dst, count);
}

// A program drawing in a graphics mode may be at long work (a picture
// decoded row by row): the display keeps being polled.
static void window_write(uint32_t address, const uint8_t *src, uint32_t count) {
    vga_window_write(address - WINDOW_START, src, count);
    board.polls.poll(POLL_WORK);
}

// In a text mode, some chipsets' bank registers also move the window the
// CPU sees at B800h (colour text memory, to C0000h); window position 0 shows
// the text screen itself.
static bool text_window_moved(uint32_t address) {
    return board.memory.text_banked && board.video.window_base != 0 && address >= COLOUR_TEXT_START;
}

// Text memory, unless a chipset's banks have moved the text window.
static void text_read(uint32_t address, uint8_t *dst, uint32_t count) {
    if (text_window_moved(address))
        vga_window_read(address - COLOUR_TEXT_START, dst, count);
    else
        ram_read(address, dst, count);
}

static void text_write(uint32_t address, const uint8_t *src, uint32_t count) {
    if (text_window_moved(address))
        vga_window_write(address - COLOUR_TEXT_START, src, count);
    else
        ram_write(address, src, count);
}

static const memory_region REGIONS[] = {
    {0, WINDOW_START, ram_read, ram_write},
    {WINDOW_START, TEXT_START, window_read, window_write},
    {TEXT_START, ROM_START, text_read, text_write},
    {ROM_START, ROM_START + ROM_SIZE, ram_read, rom_write},
    {ROM_START + ROM_SIZE, MEMORY_SIZE, ram_read, ram_write},
};

static const memory_region *region_of(uint32_t address) {
    for (const memory_region &region : REGIONS)
        if (address < region.end) return &region;
    return &REGIONS[0];
}

// Slot i stands at segment PINNED_FIRST_SEG + i * PINNED_SEG_STEP, so the
// segment alone finds it: every far access asks, and a search of the slots
// was most of what a cell written to a DOS block cost.
static const pinned_slot *pinned_segment(uint16_t seg) {
    if (seg < PINNED_FIRST_SEG || (seg - PINNED_FIRST_SEG) % PINNED_SEG_STEP != 0) return nullptr;
    unsigned index = (unsigned)(seg - PINNED_FIRST_SEG) / PINNED_SEG_STEP;
    if (index >= PINNED_SLOTS) return nullptr;
    const pinned_slot *slot = &board.memory.pinned[index];
    return slot->data != nullptr && slot->seg == seg ? slot : nullptr;
}

// A block may not run past the segment's end: a real CPU faults there.
static void check_segment_end(uint16_t seg, uint16_t off, uint32_t count) {
    if ((uint32_t)off + count > SEGMENT_SIZE)
        board_stop(EXIT_BOARD_ERROR, "far access of %u bytes at %04X:%04X crosses the segment end",
                   count, seg, off);
}

// Moves count bytes between seg:off and a host buffer (dst for reads, src for
// writes), region by region.
static void transfer(uint16_t seg, uint16_t off, uint8_t *dst, const uint8_t *src, uint32_t count) {
    check_segment_end(seg, off, count);
    if (const pinned_slot *slot = pinned_segment(seg)) {
        uint8_t *data = (uint8_t *)slot->data + off;
        if (dst)
            memcpy(dst, data, count);
        else
            memcpy(data, src, count);
        return;
    }
    uint32_t address = (((uint32_t)seg << 4) + off) % MEMORY_SIZE;
    while (count > 0) {
        const memory_region *region = region_of(address);
        uint32_t run = region->end - address < count ? region->end - address : count;
        if (dst) {
            region->read(address, dst, run);
            dst += run;
        } else {
            region->write(address, src, run);
            src += run;
        }
        count -= run;
        address = (address + run) % MEMORY_SIZE;
    }
}

uint8_t far_read_byte(uint16_t seg, uint16_t off) {
    uint8_t value;
    transfer(seg, off, &value, nullptr, 1);
    return value;
}

uint16_t far_read_word(uint16_t seg, uint16_t off) {
    uint8_t bytes[2];
    transfer(seg, off, bytes, nullptr, 2);
    return (uint16_t)(bytes[0] | bytes[1] << 8);
}

void far_write_byte(uint16_t seg, uint16_t off, uint8_t value) {
    transfer(seg, off, nullptr, &value, 1);
}

void far_write_word(uint16_t seg, uint16_t off, uint16_t value) {
    uint8_t bytes[2] = {(uint8_t)value, (uint8_t)(value >> 8)};
    transfer(seg, off, nullptr, bytes, 2);
}

void far_read(void *dst, uint16_t seg, uint16_t off, uint16_t count) {
    transfer(seg, off, (uint8_t *)dst, nullptr, count);
}

void far_write(uint16_t seg, uint16_t off, const void *src, uint16_t count) {
    transfer(seg, off, nullptr, (const uint8_t *)src, count);
}

// A page at a time from one page of the value, so that a fill of 64 KiB
// touches no 64 KiB source.
void far_fill(uint16_t seg, uint16_t off, uint8_t value, uint16_t count) {
    static uint8_t block[FILL_BLOCK];
    const uint32_t block_size = sizeof block;
    check_segment_end(seg, off, count);
    memset(block, value, count < block_size ? count : block_size);
    for (uint32_t done = 0; done < count; done += block_size) {
        uint32_t run = count - done < block_size ? count - done : block_size;
        transfer(seg, (uint16_t)(off + done), nullptr, block, run);
    }
}

// Through a buffer, so that overlapping blocks copy as if all bytes were read
// first (what "rep movsb" does only forwards; the programs never overlap).
void far_copy(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off,
              uint16_t count) {
    static uint8_t block[SEGMENT_SIZE];
    transfer(src_seg, src_off, block, nullptr, count);
    transfer(dst_seg, dst_off, nullptr, block, count);
}

// Pins a host pointer to a pseudo segment: offsets from it reach the host
// data. The same pointer keeps its slot; new ones take slots round robin.
far_ptr far_address_of(const void *near_data) {
    memory_unit *m = &board.memory;
    for (const pinned_slot &slot : m->pinned)
        if (slot.data == near_data) {
            m->last_pinned_seg = slot.seg;
            return far_ptr{slot.seg, 0};
        }
    pinned_slot *slot = &m->pinned[m->next_pin];
    m->next_pin = (m->next_pin + 1) % PINNED_SLOTS;
    slot->data = near_data;
    m->last_pinned_seg = slot->seg;
    return far_ptr{slot->seg, 0};
}

// ---- DOS arena: first fit over blocks ordered by segment ----------------------------

static void insert_block(int at, uint16_t seg, uint16_t paragraphs, bool used) {
    memory_unit *m = &board.memory;
    memmove(&m->blocks[at + 1], &m->blocks[at], (m->block_count - at) * sizeof(dos_block));
    m->blocks[at] = dos_block{seg, paragraphs, used};
    m->block_count++;
}

static void remove_block(int at) {
    memory_unit *m = &board.memory;
    m->block_count--;
    memmove(&m->blocks[at], &m->blocks[at + 1], (m->block_count - at) * sizeof(dos_block));
}

uint16_t dos_alloc(uint16_t paragraphs) {
    memory_unit *m = &board.memory;
    if (paragraphs == 0) paragraphs = 1;
    for (int i = 0; i < m->block_count; i++) {
        dos_block *block = &m->blocks[i];
        if (block->used || block->paragraphs < paragraphs) continue;
        if (block->paragraphs > paragraphs) {
            if (m->block_count == DOS_BLOCKS_MAX) return 0;
            insert_block(i + 1, block->seg + paragraphs, block->paragraphs - paragraphs, false);
            block->paragraphs = paragraphs;
        }
        block->used = true;
        return block->seg;
    }
    return 0;
}

// Frees a block and merges it with free neighbours; unknown segments are ignored.
void dos_free(uint16_t seg) {
    memory_unit *m = &board.memory;
    for (int i = 0; i < m->block_count; i++) {
        if (m->blocks[i].seg != seg || !m->blocks[i].used) continue;
        m->blocks[i].used = false;
        if (i + 1 < m->block_count && !m->blocks[i + 1].used) {
            m->blocks[i].paragraphs += m->blocks[i + 1].paragraphs;
            remove_block(i + 1);
        }
        if (i > 0 && !m->blocks[i - 1].used) {
            m->blocks[i - 1].paragraphs += m->blocks[i].paragraphs;
            remove_block(i);
        }
        return;
    }
}

// ---- Direct access for the BIOS and the board ---------------------------------------

uint8_t *memory_linear(uint32_t address) { return &board.memory.ram[address % MEMORY_SIZE]; }

uint8_t bda_read_byte(uint16_t offset) { return far_read_byte(BDA_SEG, offset); }
uint16_t bda_read_word(uint16_t offset) { return far_read_word(BDA_SEG, offset); }
void bda_write_byte(uint16_t offset, uint8_t value) { far_write_byte(BDA_SEG, offset, value); }
void bda_write_word(uint16_t offset, uint16_t value) { far_write_word(BDA_SEG, offset, value); }

// The video BIOS ROM: option ROM header (55h AAh, size in 512-byte blocks),
// the board's signature, and a checksum byte that makes the bytes sum to 0.
// The rest of the ROM is zero (the board's record starts so), which the
// sum need not read.
static void build_rom() {
    uint8_t *rom = &board.memory.ram[ROM_START];
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = ROM_SIZE / 512;
    memcpy(rom + ROM_SIGNATURE_OFFSET, ROM_SIGNATURE, sizeof ROM_SIGNATURE);
    uint8_t sum = 0;
    for (size_t i = 0; i < ROM_SIGNATURE_OFFSET + sizeof ROM_SIGNATURE; i++)
        sum = (uint8_t)(sum + rom[i]);
    rom[ROM_SIZE - 1] = (uint8_t)-sum;
}

void memory_bank_text(bool banked) { board.memory.text_banked = banked; }

void memory_reset() {
    memory_unit *m = &board.memory;
    build_rom();
    m->block_count = 0;
    insert_block(0, ARENA_FIRST_SEG, ARENA_END_SEG - ARENA_FIRST_SEG, false);
    for (int i = 0; i < PINNED_SLOTS; i++)
        m->pinned[i] = pinned_slot{nullptr, (uint16_t)(PINNED_FIRST_SEG + i * PINNED_SEG_STEP)};
    m->next_pin = 0;
    m->last_pinned_seg = PINNED_FIRST_SEG;
}
