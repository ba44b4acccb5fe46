// The GIF stream and its LZW image data: header and block loop, data
// sub-blocks, least-significant-bit-first codes and the string table. The
// pixels go to the row builder (gif_rows.cpp) as they are decoded, the colour
// tables and placement to the screen side (gif_screen.cpp). No image is kept.
#include "gif.h"

#include "gif_state.h"
#include "graphics.h"

enum {
    BLOCK_IMAGE = 0x2C,      // ','
    BLOCK_EXTENSION = 0x21,  // '!'
    BLOCK_TRAILER = 0x3B,    // ';'
    FLAG_TABLE_PRESENT = 0x80,
    FLAG_INTERLACED = 0x40,
    FLAG_TABLE_BITS = 0x07,
    MIN_CODE_SIZE_LOW = 2,
    MIN_CODE_SIZE_HIGH = 11,
    PAST_END_BYTE = 0xFF,
};

// Code bytes one refill adds to the accumulator: a decoder word's worth, less
// room for the 11 bits at most that it still holds (6 bytes in 64 bits, 2 in
// the DOS build's 32), taken little-endian as the codes are packed.
static const unsigned REFILL_BYTES = sizeof(gifd_word) - 2;
static const gifd_word REFILL_MASK = ((gifd_word)1 << (8 * REFILL_BYTES)) - 1;

static const char SIGNATURE[] = "GIF";
static const int SIGNATURE_SIZE = 3;
static const int VERSION_SIZE = 3;
static const int PROBE_HEADER_SIZE = 10;  // signature, version, width, height

// ---- Input stream -----------------------------------------------------------

// Refills the stream buffer from the file; false at the end of the file.
static bool refill_stream() {
    gifd.stream_origin += gifd.stream_fill;
    gifd.stream_fill = (uint16_t)fread(gifd.stream_buffer, 1, GIFD_STREAM_BUFFER_SIZE, gifd.file);
    gifd.stream_pos = 0;
    return gifd.stream_fill > 0;
}

// Next byte of the file, from the stream buffer; the file is read only to
// refill the buffer once it is used up. -1 at the end of the file.
static int stream_byte() {
    if (gifd.stream_pos == gifd.stream_fill && !refill_stream()) return -1;
    return gifd.stream_buffer[gifd.stream_pos++];
}

// A 16-bit little-endian number, or -1 at the end of the file.
static int32_t stream_word() {
    int low = stream_byte();
    int high = stream_byte();
    if (low < 0 || high < 0) return -1;
    return low | (high << 8);
}

// Takes count bytes into out, or skips them when out is null; false at the
// end of the file.
static bool stream_take(uint8_t *out, uint16_t count) {
    while (count > 0) {
        if (gifd.stream_pos == gifd.stream_fill && !refill_stream()) return false;
        uint16_t available = (uint16_t)(gifd.stream_fill - gifd.stream_pos);
        uint16_t step = count < available ? count : available;
        if (out) {
            memcpy(out, gifd.stream_buffer + gifd.stream_pos, step);
            out += step;
        }
        gifd.stream_pos = (uint16_t)(gifd.stream_pos + step);
        count = (uint16_t)(count - step);
    }
    return true;
}

static bool skip_bytes(uint16_t count) { return stream_take(NULL, count); }

// A colour table of 2^bits entries, bits from a packed flags byte, loaded
// into the DAC (kept out of it by a check); false when the file ends inside
// it (nothing is loaded then).
static bool read_colour_table(int flags) {
    uint16_t bits = (uint16_t)((flags & FLAG_TABLE_BITS) + 1);
    uint8_t components[GIFD_PALETTE_SIZE];
    if (!stream_take(components, (uint16_t)(3u << bits))) return false;
    if (!gifd.checking) gifd_load_colour_table(components, bits, gifd.colour_resolution);
    return true;
}

// ---- Faults -----------------------------------------------------------------

// Notes the fault found and where it shows: at the byte last taken, less the
// whole bytes of it that the code reader holds (held_bits, loaded ahead of
// the code). Once the file has ended, whatever broke is its end (a
// sub-block it cut short reads as 0xFF bytes, which may make a bad code
// first), and that shows where the file ends.
static gif_fault found(gif_fault fault, unsigned held_bits) {
    int32_t taken = gifd.stream_origin + gifd.stream_pos;
    if (gifd.stream_fill == 0) fault = GIF_FAULT_TRUNCATED;
    gifd.fault = (uint8_t)fault;
    gifd.fault_at = fault == GIF_FAULT_TRUNCATED ? taken : taken - 1 - (int32_t)(held_bits / 8);
    return fault;
}

static gif_fault file_ends() { return found(GIF_FAULT_TRUNCATED, 0); }

// ---- Data sub-blocks and codes ----------------------------------------------

// Next byte of image data, or -1 at its end (a zero length or the end of the
// file where a sub-block length is due). Inside a sub-block cut short by the
// end of the file, the missing bytes read as 0xFF.
static int next_data_byte() {
    if (gifd.block_left == 0) {
        int length = stream_byte();
        if (length <= 0) return -1;
        gifd.block_left = (uint16_t)length;
    }
    gifd.block_left--;
    int byte = stream_byte();
    return byte < 0 ? PAST_END_BYTE : byte;
}

// Loads data bytes one at a time into the accumulator, above the bits it
// holds (least significant bit first), until it holds a code of the current
// width; false when the data ends before the code's last bit.
static bool read_code_bits() {
    gifd_word bits = gifd.bit_buffer;
    unsigned count = gifd.bit_count, width = gifd.code_width;
    while (count < width) {
        int byte = next_data_byte();
        if (byte < 0) return false;
        bits |= (gifd_word)byte << count;
        count += 8;
    }
    gifd.bit_buffer = bits;
    gifd.bit_count = (uint16_t)count;
    return true;
}

// Skips the rest of the image data up to its terminator; false at the end of
// the file.
static bool skip_data_blocks() {
    if (!skip_bytes(gifd.block_left)) return false;
    gifd.block_left = 0;
    for (;;) {
        int length = stream_byte();
        if (length < 0) return false;
        if (length == 0) return true;
        if (!skip_bytes((uint16_t)length)) return false;
    }
}

// ---- LZW --------------------------------------------------------------------
//
// While an image decodes, the loop works on a copy of its state in an
// lzw_registers record, and these fields of gifd are stale:
//   bit_buffer, bit_count, code_width     live in r.bits, r.count, r.width
//   stream_pos, block_left                r.in (bytes taken from the sub-block)
//   next_free, width_limit, previous_code r.next_free, r.mask + 1, r.previous
//                                         (after a reset in the form below)
//   row_fill, pixels_missing              r.out, r.row_end (block-copied rows)
// lzw_start_table loads them for each image; lzw_flush writes them back and
// lzw_load reads them again around the only calls out of the loop: the
// byte-by-byte code reader, for a code that reaches past the buffered part
// of its sub-block; the row builder, handed a string that completes the row
// or belongs to a scaled row; and skip_data_blocks at the end code. The row
// builder writes row_fill and pixels_missing itself, so a string reaches it
// only after a flush.
//
// The loop counts off hidden pixels in the module record (pixels_hidden),
// never the last of a run.
//
// The loop comes in two forms, with the same rules (lzw_codes). The one loop
// makes the calls out itself, which the 386 runs fastest (stopping for them,
// it took 11% more instructions a pixel). The stopping loop is a function
// that calls nothing and stops for them, and the image's loop makes the call
// and starts it again: where the board may pause the program inside a call
// (the web page's board lets the browser run during long work, through
// Asyncify, which then instruments every function on the way, hot loops
// too), the hot loop stays out of it.
// tests/gif/decoder_test.cpp works an example through, code by code: the
// first case of code_cases, whose strings cross row ends.

// The loop's forms. The DOS build takes the one loop and every other build
// the stopping loop, unless the build names a form in GIFD_LZW_LOOP (the
// tests run the decoder in both).
enum lzw_form { LZW_ONE_LOOP, LZW_STOPPING_LOOP };
#ifndef GIFD_LZW_LOOP
#ifdef PC_DOS
#define GIFD_LZW_LOOP LZW_ONE_LOOP
#else
#define GIFD_LZW_LOOP LZW_STOPPING_LOOP
#endif
#endif
static const lzw_form LZW_FORM = GIFD_LZW_LOOP;

// The hot loop's copy of the state it uses on every code, held in locals so
// that it stays in registers; written back to the
// module record before anything else reads the record, and read again after.
// Right after a table reset, when there is no previous code, the copy holds
// previous code GIFD_LZW_NO_PREVIOUS and a next free code one below the first
// real one: the first code then adds a dummy entry in the end code's slot,
// which no walk ever reaches, and leaves the next free code right. The entry
// it extends has length 0xFFFF, so the dummy's length is 0 (16 bits) and the
// end code stays undefined; a first code that is no root lies above the next
// free code and fails as any such code does.
struct lzw_registers {
    gifd_word bits;  // code reader: accumulator and its bit count
    unsigned count, width;
    uint16_t mask;               // mask + 1 is the width limit
    unsigned limit;              // next free code at which the width grows or
                                 // the table is full: see lzw_limit
    const uint8_t *in, *in_end;  // bytes of the current sub-block in the buffer
    unsigned next_free;
    int previous;
    uint8_t *out;      // next pixel of the row buffer (block-copied rows)
    uint8_t *row_end;  // end of the row; out for other rows
    gifd_table *table;
    int code;         // where the stopping loop stops for the row builder:
    unsigned length;  // the code whose string waits, and its length
};

// The one next free code at which adding an entry needs more than a write:
// the last of the current width (mask), or past the end of a 12-bit table.
static inline unsigned lzw_limit(const lzw_registers &r) {
    return r.width < GIFD_LZW_MAX_WIDTH ? (unsigned)r.mask : (unsigned)GIFD_LZW_TABLE_SIZE;
}

static inline void lzw_load(lzw_registers &r) {
    r.bits = gifd.bit_buffer;
    r.count = gifd.bit_count;
    r.width = gifd.code_width;
    r.mask = (uint16_t)((1u << r.width) - 1);
    r.limit = lzw_limit(r);
    unsigned buffered = (unsigned)(gifd.stream_fill - gifd.stream_pos);
    r.in = gifd.stream_buffer + gifd.stream_pos;
    r.in_end = r.in + (gifd.block_left < buffered ? gifd.block_left : buffered);
    r.next_free = gifd.next_free;
    r.previous = gifd.previous_code;
    if (r.previous < 0) {
        r.previous = GIFD_LZW_NO_PREVIOUS;
        r.next_free--;
    }
    r.out = gifd.row_buffer + (gifd.row_direct ? gifd.row_fill : 0);
    r.row_end = r.out + (gifd.row_direct ? gifd.pixels_missing : 0);
    r.table = gifd.table;
}

static inline void lzw_flush(const lzw_registers &r) {
    gifd.bit_buffer = r.bits;
    gifd.bit_count = (uint16_t)r.count;
    gifd.code_width = (uint16_t)r.width;
    uint16_t used = (uint16_t)(r.in - (gifd.stream_buffer + gifd.stream_pos));
    gifd.stream_pos = (uint16_t)(gifd.stream_pos + used);
    gifd.block_left = (uint16_t)(gifd.block_left - used);
    gifd.next_free = (uint16_t)r.next_free;
    gifd.width_limit = (uint16_t)(r.mask + 1);
    gifd.previous_code = (int16_t)r.previous;
    if (r.next_free == gifd.end_code) {
        gifd.next_free++;
        gifd.previous_code = -1;
    }
    if (!gifd.row_direct) return;
    gifd.row_fill = (int32_t)(r.out - gifd.row_buffer);
    gifd.pixels_missing = (uint16_t)(r.row_end - r.out);
}

// Empties the string table: the entries the last table wrote (from the clear
// code up to its next free code) become undefined again, and the code width
// starts over; the registers then hold the state right after a reset (see
// lzw_registers). Roots are never written, so a flood of clear codes costs a
// few steps each.
static inline void lzw_reset_table(lzw_registers &r, int clear_code) {
    for (unsigned code = (unsigned)clear_code; code < r.next_free; code++)
        r.table->length[code] = 0;
    r.next_free = (unsigned)clear_code + 1;
    r.previous = GIFD_LZW_NO_PREVIOUS;
    r.width = gifd.min_code_size + 1u;
    r.mask = (uint16_t)(2 * clear_code - 1);
    r.limit = lzw_limit(r);
}

// The registers and table of a new image: roots (one-pixel strings) for the
// codes below the clear code, the entry a first code extends, and a reset
// that finds every entry from the clear code on in use.
static void lzw_start_table(lzw_registers &r, int clear_code) {
    gifd_table *table = gifd.table;
    for (int code = 0; code < clear_code; code++) {
        table->first[code] = table->block[code][0] = (uint8_t)code;
        table->prefix[code] = GIFD_LZW_ROOT;
        table->length[code] = 1;
    }
    table->prefix[GIFD_LZW_NO_PREVIOUS] = GIFD_LZW_ROOT;
    table->length[GIFD_LZW_NO_PREVIOUS] = 0xFFFF;
    gifd.next_free = GIFD_LZW_TABLE_SIZE;
    gifd.previous_code = 0;
    lzw_load(r);
    lzw_reset_table(r, clear_code);
}

// Takes the code at the low end of the accumulator, which holds its bits.
static inline int lzw_take_code(lzw_registers &r) {
    int code = (int)(r.bits & r.mask);
    r.bits >>= r.width;
    r.count -= r.width;
    return code;
}

// Next code from the buffered part of the sub-block. While a word's bytes
// of it wait in the buffer, the accumulator takes REFILL_BYTES of them at
// once, otherwise what is left of them one by one: loading ahead inside the
// sub-block changes nothing, since the end code skips the rest of it anyway.
// -1 for a code that reaches into the next sub-block or past the buffer: the
// byte-by-byte reader loads the rest of its bits (lzw_read_bits), the bits
// loaded so far kept.
static inline int lzw_buffered_code(lzw_registers &r) {
    if (r.count < r.width) {
        if (r.in_end - r.in >= (ptrdiff_t)sizeof(gifd_word)) {
            gifd_word word;
            __builtin_memcpy(&word, r.in,
                             sizeof word);  // one load, also where memcpy is no builtin
            r.bits |= (word & REFILL_MASK) << r.count;
            r.in += REFILL_BYTES;
            r.count += 8 * REFILL_BYTES;
        } else {
            for (; r.count < r.width && r.in < r.in_end; r.count += 8)
                r.bits |= (gifd_word)*r.in++ << r.count;
            if (r.count < r.width) return -1;
        }
    }
    return lzw_take_code(r);
}

// The bits of a code that reaches past the buffered part of its sub-block,
// from the byte-by-byte reader; false when the data ends before its last
// bit.
static bool lzw_read_bits(lzw_registers &r) {
    lzw_flush(r);
    bool read = read_code_bits();
    lzw_load(r);
    return read;
}

// Adds the previous code's string followed by the first pixel of code's
// string at the next free code. The new entry's first pixel is written first,
// so that a code equal to the next free code finds it there (the previous
// string followed by its own first pixel). When the previous string's last
// block has room, the new entry is that block with the pixel added, after
// the same prefix; otherwise a new block of the pixel after the previous
// string. The code width grows when the next free code reaches the width
// limit, 2^width. A full table takes no more entries: codes keep coming at
// 12 bits until a clear code.
static inline void lzw_add_entry(lzw_registers &r, int code) {
    unsigned entry = r.next_free;
    if (entry >= r.limit) {
        if (entry >= GIFD_LZW_TABLE_SIZE) return;
        r.width++;
        r.mask = (uint16_t)(r.mask * 2 + 1);
        r.limit = lzw_limit(r);
    }
    gifd_table *t = r.table;
    t->first[entry] = t->first[r.previous];
    unsigned in_block = t->length[r.previous] % GIFD_BLOCK;
    if (in_block != 0) {
        __builtin_memcpy(t->block[entry], t->block[r.previous], GIFD_BLOCK);
        t->prefix[entry] = t->prefix[r.previous];
    } else {
        t->prefix[entry] = (int16_t)r.previous;
    }
    t->block[entry][in_block] = t->first[code];
    t->length[entry] = (uint16_t)(t->length[r.previous] + 1);
    r.next_free = entry + 1;
}

// Writes the last count pixels of a code's string so that they end at end:
// the prefix chain gives its blocks last to first, the string's length says
// how many pixels the last one holds, and every block is moved whole, the
// bytes past its pixels landing where the next string or the block before
// goes. A walk of the string's end only is rounded up to whole blocks,
// writing up to GIFD_BLOCK - 1 bytes before the count. left counts the
// pixels before the block down to 0, the string's (rounded) start; with one
// pixel a block it counts the pixels still to write, one a step.
static inline void lzw_walk(const gifd_table *t, int code, uint8_t *end, unsigned count) {
    unsigned in_last = (t->length[code] - 1u) % GIFD_BLOCK + 1;
    unsigned left = count + ((in_last - count) & (GIFD_BLOCK - 1));
    uint8_t *start = end - left;
    left += GIFD_BLOCK - in_last;
    do {
        left -= GIFD_BLOCK;
        __builtin_memcpy(start + left, t->block[code], GIFD_BLOCK);
        code = t->prefix[code];
    } while (left != 0);
}

// Draws a code's string where that needs no call out of the loop: while the
// row goes on after it, the string is written straight into the row buffer;
// while no screen row shows it, it is only counted off. Otherwise (false) it
// is for the row builder. Once the image takes no more pixels, all that come
// are hidden. Pixels no screen row shows thus cost a few steps per code,
// however long the strings.
static inline bool lzw_draw_in_loop(lzw_registers &r, int code, unsigned length) {
    if (r.out + length < r.row_end) {
        r.out += length;
        lzw_walk(r.table, code, r.out, length);
        return true;
    }
    if (length < gifd.pixels_hidden) {
        gifd.pixels_hidden -= length;
        return true;
    }
    return false;
}

// Hands a code's string to the row builder: it counts off the string's
// hidden start, and the rest goes through the decode stack to the row
// builder, which ends the row (and takes every string of a scaled row): the
// walk, which runs from the string's end, stops there.
static void lzw_draw_by_rows(lzw_registers &r, int code, unsigned length) {
    lzw_flush(r);
    unsigned shown = length - gifd_pass_hidden((uint16_t)length);
    if (shown != 0) {
        uint8_t *end = gifd.decode_stack + GIFD_WALK_SLACK + GIFD_DECODE_STACK_SIZE;
        lzw_walk(r.table, code, end, shown);
        gifd_assemble_pixels(end - shown, (uint16_t)shown);
    }
    lzw_load(r);
}

// Why the loop stopped: the stopping loop's calls out (the byte-by-byte
// reader, the row builder), the end code, or a fault: a code outside the
// table, or data that ends before the end code.
enum lzw_stop { LZW_READ, LZW_DRAW, LZW_END, LZW_BAD_CODE, LZW_NO_DATA };

// The codes, one after the other, until the end code or a fault, and in the
// stopping loop until a call out. A code is in the table when its length is
// not 0: a root, or an entry below the next free code. Only the others need
// a closer look: the clear and end codes, and one equal to the next free
// code, which stands for the previous string followed by its own first
// pixel (one pixel longer than the previous string). The first code after a
// table reset must be a root and adds no entry (see lzw_registers). A string
// for the row builder waits in the registers (r.code, r.length) while the
// stopping loop is stopped for it; its code becomes the previous one once it
// is drawn. Marking the codes outside the table as the rare branch saves the
// DOS build's one loop 4 to 8% of its instructions a pixel.
static inline lzw_stop lzw_codes(lzw_registers &r, int clear_code) {
    for (;;) {
        int code = lzw_buffered_code(r);
        if (code < 0) {
            if (LZW_FORM == LZW_STOPPING_LOOP) return LZW_READ;
            if (!lzw_read_bits(r)) return LZW_NO_DATA;
            code = lzw_take_code(r);
        }
        unsigned length = r.table->length[code];
        if (__builtin_expect(length == 0, 0)) {
            if (code == clear_code) {
                lzw_reset_table(r, clear_code);
                continue;
            }
            if (code == clear_code + 1) return LZW_END;
            if ((unsigned)code != r.next_free) return LZW_BAD_CODE;
            length = r.table->length[r.previous] + 1u;
        }
        lzw_add_entry(r, code);
        if (!lzw_draw_in_loop(r, code, length)) {
            if (LZW_FORM == LZW_STOPPING_LOOP) {
                r.code = code;
                r.length = length;
                return LZW_DRAW;
            }
            lzw_draw_by_rows(r, code, length);
        }
        r.previous = code;
    }
}

// The stopping loop: a function that calls none, on a local copy of the
// registers: the caller's are in memory, which every pixel written might
// alias.
__attribute__((noinline)) static lzw_stop lzw_run_apart(lzw_registers &registers, int clear_code) {
    lzw_registers r = registers;
    lzw_stop stop = lzw_codes(r, clear_code);
    registers = r;
    return stop;
}

// The loop of the form built: the one loop on the caller's registers.
static inline lzw_stop lzw_run(lzw_registers &r, int clear_code) {
    if (LZW_FORM == LZW_ONE_LOOP) return lzw_codes(r, clear_code);
    return lzw_run_apart(r, clear_code);
}

// Decodes one image's data up to its end code and skips to its terminator:
// the loop, and the calls out the stopping loop stops for; wherever it ends,
// its state is written back. A minimum code size outside 2..11 cannot be
// decoded within the 12-bit tables.
static gif_fault lzw_decode_image(int min_code_size) {
    if (min_code_size < MIN_CODE_SIZE_LOW || min_code_size > MIN_CODE_SIZE_HIGH)
        return found(GIF_FAULT_CODE_SIZE, 0);
    gifd.place = GIF_IN_DATA;
    gifd.min_code_size = (uint8_t)min_code_size;
    int clear_code = gifd.clear_code = (uint16_t)(1 << min_code_size);
    gifd.end_code = (uint16_t)(clear_code + 1);
    gifd.bit_buffer = 0;
    gifd.bit_count = 0;
    gifd_start_rows();
    lzw_registers r;
    lzw_start_table(r, clear_code);
    lzw_stop stop;
    while ((stop = lzw_run(r, clear_code)) == LZW_READ || stop == LZW_DRAW) {
        if (stop == LZW_DRAW) {
            lzw_draw_by_rows(r, r.code, r.length);
            r.previous = r.code;
        } else if (!lzw_read_bits(r)) {
            stop = LZW_NO_DATA;
            break;
        }
    }
    lzw_flush(r);
    if (stop == LZW_END) return skip_data_blocks() ? GIF_FAULT_NONE : file_ends();
    if (stop == LZW_BAD_CODE) return found(GIF_FAULT_BAD_CODE, gifd.bit_count);
    return found(GIF_FAULT_NO_END_CODE, 0);
}

// ---- Blocks -----------------------------------------------------------------

// An image descriptor, its local colour table and its data; the first-image
// flag goes after the first image that decodes without error.
static gif_fault decode_image() {
    gifd.place = GIF_IN_DESCRIPTOR;
    gifd.images++;
    int32_t left = stream_word(), top = stream_word();
    int32_t width = stream_word(), height = stream_word();
    int flags = stream_byte();
    if (left < 0 || top < 0 || width < 0 || height < 0 || flags < 0) return file_ends();
    gifd_place_image((uint16_t)left, (uint16_t)top);
    gifd.image_width = (uint16_t)width;
    gifd.image_height = (uint16_t)height;
    gifd.interlaced = (flags & FLAG_INTERLACED) != 0;
    if ((flags & FLAG_TABLE_PRESENT) && !read_colour_table(flags)) return file_ends();
    int min_code_size = stream_byte();
    if (min_code_size < 0) return file_ends();
    gifd.block_left = 0;
    gif_fault fault = lzw_decode_image(min_code_size);
    if (fault == GIF_FAULT_NONE) gifd.first_image_done = 1;
    return fault;
}

// Reads blocks until the trailer or the end of the file. Extensions of every
// kind are skipped unread; one that the end of the file cuts off breaks the
// stream, with what was drawn kept.
static gif_fault run_block_loop() {
    for (;;) {
        gifd.place = GIF_IN_BLOCKS;
        int introducer = stream_byte();
        if (introducer < 0 || introducer == BLOCK_TRAILER) return GIF_FAULT_NONE;
        if (introducer == BLOCK_EXTENSION) {
            gifd.block_left = 0;
            if (stream_byte() < 0 || !skip_data_blocks()) return file_ends();
        } else if (introducer == BLOCK_IMAGE) {
            gif_fault fault = decode_image();
            if (fault != GIF_FAULT_NONE) return fault;
        } else {
            return found(GIF_FAULT_UNKNOWN_BLOCK, 0);
        }
    }
}

// The logical screen descriptor, global colour table and background, then the
// blocks. A stream that ends inside the header breaks it too.
static gif_fault decode_picture(int16_t x, int16_t y, int16_t autoscale) {
    gifd.place = GIF_IN_HEADER;
    gifd.images = 0;
    if (!skip_bytes(VERSION_SIZE)) return file_ends();
    int32_t width = stream_word(), height = stream_word();
    int flags = stream_byte();
    int background = stream_byte();
    int aspect = stream_byte();
    if (width < 0 || height < 0 || flags < 0 || background < 0 || aspect < 0) return file_ends();
    gifd.logical_width = (uint16_t)width;
    gifd.logical_height = (uint16_t)height;
    gifd_compute_placement(gifd.screen_width, gifd.screen_height, gifd.logical_width,
                           gifd.logical_height, x, y, autoscale);
    gifd.colour_resolution = (uint8_t)((flags >> 4) & 7);
    if ((flags & FLAG_TABLE_PRESENT) && !read_colour_table(flags)) return file_ends();
    gifd_fill_background(gifd.logical_width, gifd.logical_height, (uint8_t)background);
    return run_block_loop();
}

// ---- Stream and table set-up ------------------------------------------------

// Opens the picture's stream: the 10240-byte buffer, the seek to the offset
// and the signature check. The stream buffer is the decoder's own, so the
// file itself runs unbuffered and every read lands straight in it.
static int16_t open_stream(int32_t offset) {
    gifd.stream_buffer = (uint8_t *)malloc(GIFD_STREAM_BUFFER_SIZE);
    if (!gifd.stream_buffer || setvbuf(gifd.file, NULL, _IONBF, 0) != 0) return GIF_ERR_MEMORY;
    gifd.stream_pos = gifd.stream_fill = 0;
    gifd.stream_origin = 0;
    if (offset != 0 && fseek(gifd.file, offset, SEEK_SET) != 0) return GIF_ERR_NOT_GIF;
    for (int i = 0; i < SIGNATURE_SIZE; i++)
        if (stream_byte() != SIGNATURE[i]) return GIF_ERR_NOT_GIF;
    return GIF_OK;
}

// The string table, zero-filled.
static int16_t allocate_tables() {
    gifd.table = (gifd_table *)calloc(1, sizeof(gifd_table));
    return gifd.table ? GIF_OK : GIF_ERR_MEMORY;
}

static void free_tables() {
    free(gifd.table);
    gifd.table = NULL;
}

// Decodes the picture at offset in the file at path onto the screen that
// gifd holds; a fault found is noted in gifd and answered GIF_ERR_DATA.
static int16_t decode_file(const char *path, int32_t offset, int16_t x, int16_t y,
                           int16_t autoscale) {
    gifd.fault = GIF_FAULT_NONE;
    gifd.file = fopen(path, "rb");
    if (!gifd.file) return GIF_ERR_OPEN;
    int16_t result = open_stream(offset);
    if (result == GIF_OK) {
        result = allocate_tables();
        if (result == GIF_OK && decode_picture(x, y, autoscale) != GIF_FAULT_NONE)
            result = GIF_ERR_DATA;
        free_tables();
    }
    fclose(gifd.file);
    free(gifd.stream_buffer);
    gifd.file = NULL;
    gifd.stream_buffer = NULL;
    return result;
}

int16_t gif_decode(const char *path, int16_t x, int16_t y, int32_t offset, int16_t autoscale) {
    gifd.screen_width = (int16_t)(get_max_x() + 1);
    gifd.screen_height = (int16_t)(get_max_y() + 1);
    return decode_file(path, offset, x, y, autoscale);
}

// A check decodes onto a screen of no pixels, so that every image takes no
// pixels from its first row on: the loop counts each string off the full
// hidden run (GIFD_ALL_HIDDEN), and what it counted is what the image
// decoded. The first-image flag stays as it was.
int16_t gif_check(const char *path, gif_report *report) {
    int16_t first_image_done = gifd.first_image_done;
    gifd.screen_width = gifd.screen_height = 0;
    gifd.checking = true;
    int16_t result = decode_file(path, 0, 0, 0, 0);
    gifd.checking = false;
    gifd.first_image_done = first_image_done;
    report->images = gifd.images;
    report->fault = (gif_fault)gifd.fault;
    report->place = (gif_place)gifd.place;
    report->at = gifd.fault_at;
    bool in_data = report->fault != GIF_FAULT_NONE && report->place == GIF_IN_DATA;
    report->width = in_data ? gifd.image_width : 0;
    report->height = in_data ? gifd.image_height : 0;
    report->pixels = in_data ? GIFD_ALL_HIDDEN - gifd.pixels_hidden : 0;
    return result;
}

// ---- Probe ------------------------------------------------------------------

int16_t gif_probe(const char *path, uint16_t *width, uint16_t *height, int32_t offset) {
    FILE *file = fopen(path, "rb");
    if (!file) return GIF_ERR_OPEN;
    uint8_t header[PROBE_HEADER_SIZE];
    size_t got = 0;
    if (offset == 0 || fseek(file, offset, SEEK_SET) == 0)
        got = fread(header, 1, sizeof header, file);
    fclose(file);
    if (got < sizeof header || memcmp(header, SIGNATURE, SIGNATURE_SIZE) != 0)
        return GIF_ERR_NOT_GIF;
    *width = (uint16_t)(header[6] | (header[7] << 8));
    *height = (uint16_t)(header[8] | (header[9] << 8));
    return GIF_OK;
}
