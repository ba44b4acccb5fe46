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
// into the DAC; false when the file ends inside it (nothing is loaded then).
static bool read_colour_table(int flags) {
    uint16_t bits = (uint16_t)((flags & FLAG_TABLE_BITS) + 1);
    uint8_t components[GIFD_PALETTE_SIZE];
    if (!stream_take(components, (uint16_t)(3u << bits))) return false;
    gifd_load_colour_table(components, bits, gifd.colour_resolution);
    return true;
}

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

#ifdef PC_DOS
// Next code of the current width, least significant bit first, with data
// bytes loaded one at a time as bits are needed; -1 when the data ends before
// the code's last bit.
static int read_code() {
    gifd_word bits = gifd.bit_buffer;
    unsigned count = gifd.bit_count, width = gifd.code_width;
    while (count < width) {
        int byte = next_data_byte();
        if (byte < 0) return -1;
        bits |= (gifd_word)byte << count;
        count += 8;
    }
    gifd.bit_buffer = bits >> width;
    gifd.bit_count = (uint16_t)(count - width);
    return (int)(bits & ((1u << width) - 1));
}
#else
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
#endif

// Skips the rest of the image data up to its terminator; -1 at end of file.
static int16_t skip_data_blocks() {
    if (!skip_bytes(gifd.block_left)) return -1;
    gifd.block_left = 0;
    for (;;) {
        int length = stream_byte();
        if (length < 0) return -1;
        if (length == 0) return 0;
        if (!skip_bytes((uint16_t)length)) return -1;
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
// The loop comes in two forms. In the DOS build it makes the calls out
// itself: one loop, which the 386 runs fastest (split as below, it took 11%
// more instructions a pixel). Elsewhere the board may pause the program
// inside a call (the web page's board lets the browser run during long
// work, through Asyncify, which then instruments every function on the way,
// hot loops too): there an inner loop in a function of its own, which calls
// nothing, stops for them, and the image's loop makes the call and starts
// it again.
// tests/gif/decoder_test.cpp works an example through, code by code: the
// first case of code_cases, whose strings cross row ends.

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
    int code;         // where the inner loop stops for the row builder: the
    unsigned length;  // code whose string waits, and its length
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

#ifdef PC_DOS
// Next code. While a word's bytes of the sub-block wait in the buffer, the
// accumulator takes REFILL_BYTES of them at once, otherwise what is left of
// them one by one: loading ahead inside the sub-block changes nothing, since
// the end code skips the rest of it anyway. A code that reaches into the next
// sub-block or past the buffer goes to the byte-by-byte reader. -1 when the
// data ends before the code's last bit.
static inline int lzw_next_code(lzw_registers &r) {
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
            if (r.count < r.width) {
                lzw_flush(r);
                int code = read_code();
                lzw_load(r);
                return code;
            }
        }
    }
    int code = (int)(r.bits & r.mask);
    r.bits >>= r.width;
    r.count -= r.width;
    return code;
}
#else
// Next code from the buffered part of the sub-block. While a word's bytes
// of it wait in the buffer, the accumulator takes REFILL_BYTES of them at
// once, otherwise what is left of them one by one: loading ahead inside the
// sub-block changes nothing, since the end code skips the rest of it anyway.
// -1 for a code that reaches into the next sub-block or past the buffer: the
// byte-by-byte reader loads its bits (lzw_read_bits), the bits loaded so far
// kept.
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
    int code = (int)(r.bits & r.mask);
    r.bits >>= r.width;
    r.count -= r.width;
    return code;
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
#endif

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

#ifdef PC_DOS
// Draws a code's string. While the row goes on after it, the string is
// written straight into the row buffer; while no screen row shows it, it is
// only counted off. Otherwise the row builder counts off its hidden start,
// and the rest goes through the decode stack to the row builder, which ends
// the row (and takes every string of a scaled row): the walk, which runs from
// the string's end, stops there. Once the image takes no more pixels, all
// that come are hidden. Pixels no screen row shows thus cost a few steps per
// code, however long the strings.
static inline void lzw_draw_code(lzw_registers &r, int code, unsigned length) {
    if (r.out + length < r.row_end) {
        r.out += length;
        lzw_walk(r.table, code, r.out, length);
        return;
    }
    if (length < gifd.pixels_hidden) {
        gifd.pixels_hidden -= length;
        return;
    }
    lzw_flush(r);
    unsigned shown = length - gifd_pass_hidden((uint16_t)length);
    if (shown != 0) {
        uint8_t *end = gifd.decode_stack + GIFD_WALK_SLACK + GIFD_DECODE_STACK_SIZE;
        lzw_walk(r.table, code, end, shown);
        gifd_assemble_pixels(end - shown, (uint16_t)shown);
    }
    lzw_load(r);
}

// Decodes one image's data up to its end code and skips to its terminator.
// -1 when the data breaks off or breaks the code rules. A code is in the table
// when its length is not 0: a root, or an entry below the next free code.
// Only the others need a closer look: the clear and end codes, and one equal
// to the next free code, which stands for the previous string followed by its
// own first pixel. The first code after a table reset must be a root and adds
// no entry (see lzw_registers). A minimum code size outside 2..11 cannot be
// decoded within the 12-bit tables and is a data error too.
static int16_t lzw_decode_image(int min_code_size) {
    if (min_code_size < MIN_CODE_SIZE_LOW || min_code_size > MIN_CODE_SIZE_HIGH) return -1;
    gifd.min_code_size = (uint8_t)min_code_size;
    int clear_code = gifd.clear_code = (uint16_t)(1 << min_code_size);
    gifd.end_code = (uint16_t)(clear_code + 1);
    gifd.bit_buffer = 0;
    gifd.bit_count = 0;
    gifd_start_rows();
    lzw_registers r;
    lzw_start_table(r, clear_code);
    for (;;) {
        int code = lzw_next_code(r);
        if (code < 0) return -1;
        unsigned length = r.table->length[code];
        if (length == 0) {
            if (code == clear_code) {
                lzw_reset_table(r, clear_code);
                continue;
            }
            if (code == clear_code + 1) {
                lzw_flush(r);
                return skip_data_blocks();
            }
            if ((unsigned)code != r.next_free) return -1;
            lzw_add_entry(r, code);
            length = r.table->length[code];
        } else {
            lzw_add_entry(r, code);
        }
        lzw_draw_code(r, code, length);
        r.previous = code;
    }
}
#else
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

// Hands the string waiting in the registers to the row builder: it counts
// off the string's hidden start, and the rest goes through the decode stack
// to the row builder, which ends the row (and takes every string of a scaled
// row): the walk, which runs from the string's end, stops there.
static void lzw_draw_by_rows(lzw_registers &r) {
    lzw_flush(r);
    unsigned shown = r.length - gifd_pass_hidden((uint16_t)r.length);
    if (shown != 0) {
        uint8_t *end = gifd.decode_stack + GIFD_WALK_SLACK + GIFD_DECODE_STACK_SIZE;
        lzw_walk(r.table, r.code, end, shown);
        gifd_assemble_pixels(end - shown, (uint16_t)shown);
    }
    lzw_load(r);
}

// Why the inner loop stopped: for a call out, at the end code, or at a data
// error.
enum lzw_stop { LZW_READ, LZW_DRAW, LZW_END, LZW_ERROR };

// The codes, one after the other, until the end code, a data error or a
// call out. A code is in the table when its length is not 0: a root, or an
// entry below the next free code. Only the others need a closer look: the
// clear and end codes, and one equal to the next free code, which stands for
// the previous string followed by its own first pixel. The first code after
// a table reset must be a root and adds no entry (see lzw_registers). A
// string for the row builder waits in the registers (r.code, r.length) while
// the loop is stopped for it; its code becomes the previous one once it is
// drawn.
static inline lzw_stop lzw_codes(lzw_registers &r, int clear_code) {
    for (;;) {
        int code = lzw_buffered_code(r);
        if (code < 0) return LZW_READ;
        unsigned length = r.table->length[code];
        if (length == 0) {
            if (code == clear_code) {
                lzw_reset_table(r, clear_code);
                continue;
            }
            if (code == clear_code + 1) return LZW_END;
            if ((unsigned)code != r.next_free) return LZW_ERROR;
            lzw_add_entry(r, code);
            length = r.table->length[code];
        } else {
            lzw_add_entry(r, code);
        }
        if (!lzw_draw_in_loop(r, code, length)) {
            r.code = code;
            r.length = length;
            return LZW_DRAW;
        }
        r.previous = code;
    }
}

// The inner loop, a function that calls none, on a local copy of the
// registers: the caller's are in memory, which every pixel written might
// alias.
__attribute__((noinline)) static lzw_stop lzw_run(lzw_registers &registers, int clear_code) {
    lzw_registers r = registers;
    lzw_stop stop = lzw_codes(r, clear_code);
    registers = r;
    return stop;
}

// Decodes one image's data up to its end code and skips to its terminator:
// the inner loop, and the calls out it stops for. -1 when the data breaks
// off or breaks the code rules. A minimum code size outside 2..11 cannot be
// decoded within the 12-bit tables and is a data error too.
static int16_t lzw_decode_image(int min_code_size) {
    if (min_code_size < MIN_CODE_SIZE_LOW || min_code_size > MIN_CODE_SIZE_HIGH) return -1;
    gifd.min_code_size = (uint8_t)min_code_size;
    int clear_code = gifd.clear_code = (uint16_t)(1 << min_code_size);
    gifd.end_code = (uint16_t)(clear_code + 1);
    gifd.bit_buffer = 0;
    gifd.bit_count = 0;
    gifd_start_rows();
    lzw_registers r;
    lzw_start_table(r, clear_code);
    for (;;) {
        lzw_stop stop = lzw_run(r, clear_code);
        if (stop == LZW_READ) {
            if (!lzw_read_bits(r)) return -1;
        } else if (stop == LZW_DRAW) {
            lzw_draw_by_rows(r);
            r.previous = r.code;
        } else if (stop == LZW_END) {
            lzw_flush(r);
            return skip_data_blocks();
        } else {
            return -1;
        }
    }
}
#endif

// ---- Blocks -----------------------------------------------------------------

// An image descriptor, its local colour table and its data; the first-image
// flag goes after the first image that decodes without error.
static int16_t decode_image() {
    int32_t left = stream_word(), top = stream_word();
    int32_t width = stream_word(), height = stream_word();
    int flags = stream_byte();
    if (left < 0 || top < 0 || width < 0 || height < 0 || flags < 0) return -1;
    gifd_place_image((uint16_t)left, (uint16_t)top);
    gifd.image_width = (uint16_t)width;
    gifd.image_height = (uint16_t)height;
    gifd.interlaced = (flags & FLAG_INTERLACED) != 0;
    if ((flags & FLAG_TABLE_PRESENT) && !read_colour_table(flags)) return -1;
    int min_code_size = stream_byte();
    gifd.block_left = 0;
    if (lzw_decode_image(min_code_size) < 0) return -1;
    gifd.first_image_done = 1;
    return 0;
}

// Reads blocks until the trailer or the end of the file. Extensions of every
// kind are skipped unread; one that the end of the file cuts off is a data
// error, with what was drawn kept.
static int16_t run_block_loop() {
    for (;;) {
        int introducer = stream_byte();
        if (introducer < 0 || introducer == BLOCK_TRAILER) return GIF_OK;
        if (introducer == BLOCK_EXTENSION) {
            gifd.block_left = 0;
            if (stream_byte() < 0 || skip_data_blocks() < 0) return GIF_ERR_DATA;
        } else if (introducer != BLOCK_IMAGE || decode_image() < 0) {
            return GIF_ERR_DATA;
        }
    }
}

// The logical screen descriptor, global colour table and background, then the
// blocks. A stream that ends inside the header is a data error.
static int16_t decode_picture(int16_t x, int16_t y, int16_t autoscale) {
    if (!skip_bytes(VERSION_SIZE)) return GIF_ERR_DATA;
    int32_t width = stream_word(), height = stream_word();
    int flags = stream_byte();
    int background = stream_byte();
    int aspect = stream_byte();
    if (width < 0 || height < 0 || flags < 0 || background < 0 || aspect < 0) return GIF_ERR_DATA;
    gifd.logical_width = (uint16_t)width;
    gifd.logical_height = (uint16_t)height;
    gifd_compute_placement(gifd.screen_width, gifd.screen_height, gifd.logical_width,
                           gifd.logical_height, x, y, autoscale);
    gifd.colour_resolution = (uint8_t)((flags >> 4) & 7);
    if ((flags & FLAG_TABLE_PRESENT) && !read_colour_table(flags)) return GIF_ERR_DATA;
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

int16_t gif_decode(const char *path, int16_t x, int16_t y, int32_t offset, int16_t autoscale) {
    gifd.screen_width = (int16_t)(get_max_x() + 1);
    gifd.screen_height = (int16_t)(get_max_y() + 1);
    gifd.file = fopen(path, "rb");
    if (!gifd.file) return GIF_ERR_OPEN;
    int16_t result = open_stream(offset);
    if (result == GIF_OK) {
        result = allocate_tables();
        if (result == GIF_OK) result = decode_picture(x, y, autoscale);
        free_tables();
    }
    fclose(gifd.file);
    free(gifd.stream_buffer);
    gifd.file = NULL;
    gifd.stream_buffer = NULL;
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
