// The GIF stream and its LZW image data: header and block loop, data
// sub-blocks, least-significant-bit-first codes, the string table, and rows
// handed to the screen as soon as they are complete. No image is kept.
#include "gif.h"

#include "gif_state.h"
#include "graphics.h"

gif_decoder gif;

enum {
    BLOCK_IMAGE = 0x2C,      // ','
    BLOCK_EXTENSION = 0x21,  // '!'
    BLOCK_TRAILER = 0x3B,    // ';'
    FLAG_TABLE_PRESENT = 0x80,
    FLAG_INTERLACED = 0x40,
    FLAG_TABLE_BITS = 0x07,
    MIN_CODE_SIZE_LOW = 2,
    MIN_CODE_SIZE_HIGH = 11,
    DATA_ERROR = -1,  // internal failure, reported as GIF_ERR_DATA
    PAST_END_BYTE = 0xFF,
    SHORT_RUN = 16,
    WALK_STEPS = 4,   // string pixels taken without a branch: one 32-bit word
};

// Code bytes one refill adds to the accumulator: a machine word's worth, less
// room for the 11 bits at most that it still holds (6 bytes in 64 bits, 2 in
// 32), taken little-endian as the codes are packed.
static const unsigned REFILL_BYTES = sizeof(size_t) - 2;
static const size_t REFILL_MASK = ((size_t)1 << (8 * REFILL_BYTES)) - 1;

static const char SIGNATURE[] = "GIF";
static const int SIGNATURE_SIZE = 3;
static const int VERSION_SIZE = 3;
static const int PROBE_HEADER_SIZE = 10;  // signature, version, width, height

// ---- Input stream -----------------------------------------------------------

// Refills the stream buffer from the file; false at the end of the file.
static bool refill_stream() {
    gif.stream_fill = (uint16_t)fread(gif.stream_buffer, 1, STREAM_BUFFER_SIZE, gif.file);
    gif.stream_pos = 0;
    return gif.stream_fill > 0;
}

// Next byte of the file, from the stream buffer; the file is read only to
// refill the buffer once it is used up. -1 at the end of the file.
int gif_stream_byte() {
    if (gif.stream_pos == gif.stream_fill && !refill_stream()) return -1;
    return gif.stream_buffer[gif.stream_pos++];
}

// A 16-bit little-endian number, or -1 at the end of the file.
static int32_t stream_word() {
    int low = gif_stream_byte();
    int high = gif_stream_byte();
    if (low < 0 || high < 0) return -1;
    return low | (high << 8);
}

// Skips count bytes; false at the end of the file.
static bool skip_bytes(uint16_t count) {
    while (count > 0) {
        if (gif.stream_pos == gif.stream_fill && !refill_stream()) return false;
        uint16_t available = (uint16_t)(gif.stream_fill - gif.stream_pos);
        uint16_t step = count < available ? count : available;
        gif.stream_pos = (uint16_t)(gif.stream_pos + step);
        count = (uint16_t)(count - step);
    }
    return true;
}

// ---- Data sub-blocks and codes ----------------------------------------------

// Next byte of image data, or -1 at its end (a zero length or the end of the
// file where a sub-block length is due). Inside a sub-block cut short by the
// end of the file, the missing bytes read as 0xFF.
static int next_data_byte() {
    if (gif.block_left == 0) {
        int length = gif_stream_byte();
        if (length <= 0) return -1;
        gif.block_left = (uint16_t)length;
    }
    gif.block_left--;
    int byte = gif_stream_byte();
    return byte < 0 ? PAST_END_BYTE : byte;
}

// Next code of the current width, least significant bit first, with data
// bytes loaded one at a time as bits are needed; -1 when the data ends before
// the code's last bit.
static int read_code() {
    size_t bits = gif.bit_buffer;
    unsigned count = gif.bit_count, width = gif.code_width;
    while (count < width) {
        int byte = next_data_byte();
        if (byte < 0) return -1;
        bits |= (size_t)byte << count;
        count += 8;
    }
    gif.bit_buffer = bits >> width;
    gif.bit_count = (uint16_t)(count - width);
    return (int)(bits & ((1u << width) - 1));
}

// Skips the rest of the image data up to its terminator; -1 at end of file.
static int16_t skip_data_blocks() {
    if (!skip_bytes(gif.block_left)) return -1;
    gif.block_left = 0;
    for (;;) {
        int length = gif_stream_byte();
        if (length < 0) return -1;
        if (length == 0) return 0;
        if (!skip_bytes((uint16_t)length)) return -1;
    }
}

// ---- Rows -------------------------------------------------------------------

// Writes count pixels to screen row y from x on, cut to the screen.
void put_clipped_row(const uint8_t *pixels, int32_t count, int32_t x, int32_t y) {
    if (y < 0 || y >= gif.screen_height) return;
    if (x < 0) {
        pixels -= x;
        count += x;
        x = 0;
    }
    if (count > gif.screen_width - x) count = gif.screen_width - x;
    if (count <= 0) return;
    put_row((uint16_t)x, (uint16_t)y, (uint16_t)count, pixels);
}

// Pixels the current row takes: the image width, or 0 once the image takes
// no more pixels, after its last row or when no later row can reach the
// screen (rows only go down, unless the image is interlaced). Whatever its
// data holds beyond that is decoded but not drawn.
static uint16_t row_pixels_wanted() {
    if (gif.rows_left == 0) return 0;
    if (!gif.interlaced && gif.image_top + gif.image_row * gif.scale >= gif.screen_height) return 0;
    return gif.image_width;
}

// Starts the row assembly of a new image. A row wider than the row buffer
// after scaling keeps its part from the screen's left edge on, which covers
// every visible pixel (no screen is wider than the buffer).
static void start_rows() {
    int32_t row_width = (int32_t)gif.image_width * gif.scale;
    gif.row_skip = 0;
    if (row_width > ROW_BUFFER_SIZE && gif.image_left < 0) gif.row_skip = -gif.image_left;
    gif.row_direct = gif.scale == 1 && row_width <= ROW_BUFFER_SIZE;
    gif.row_fill = 0;
    gif.image_row = 0;
    gif.pass = 0;
    gif.rows_left = gif.image_height;
    gif.pixels_missing = row_pixels_wanted();
}

// Appends pixels to the row buffer as they are (scale 1, the row fits). Most
// strings are a few pixels long: those are copied without a library call.
static inline void append_direct(const uint8_t *pixels, uint16_t count) {
    uint8_t *out = gif.row_buffer + gif.row_fill;
    gif.row_fill += count;
    if (count > SHORT_RUN) {
        memcpy(out, pixels, count);
        return;
    }
    while (count-- > 0) *out++ = *pixels++;
}

// Appends pixels to the row buffer, each written scale times; whatever falls
// outside the buffer's part of the row is dropped.
static void append_scaled(const uint8_t *pixels, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        int32_t from = gif.row_fill - gif.row_skip;
        int32_t to = from + gif.scale;
        gif.row_fill += gif.scale;
        if (from < 0) from = 0;
        if (to > ROW_BUFFER_SIZE) to = ROW_BUFFER_SIZE;
        if (from < to) memset(gif.row_buffer + from, pixels[i], (size_t)(to - from));
    }
}

// Writes the completed row as often as its repeat count says, one screen row
// below the other, then moves on to the next image row.
static void finish_row() {
    int32_t length = gif.row_fill - gif.row_skip;
    if (length > ROW_BUFFER_SIZE) length = ROW_BUFFER_SIZE;
    int32_t x = gif.image_left + gif.row_skip;
    int32_t y = gif.image_top + gif.image_row * gif.scale;
    int32_t copies = row_repeat_count();
    int32_t k = y < 0 ? -y : 0;
    int32_t below_screen = gif.screen_height - y;
    if (copies > below_screen) copies = below_screen;
    for (; k < copies; k++) put_clipped_row(gif.row_buffer, length, x, y + k);

    gif.row_fill = 0;
    advance_image_row();
    gif.rows_left--;
    gif.pixels_missing = row_pixels_wanted();
}

// The row builder: takes a run of pixels in image order and splits it at
// every row end, however many rows it spans. Pixels past the image's last
// row are dropped.
static void assemble_pixels(const uint8_t *pixels, uint16_t count) {
    if (gif.row_direct && count < gif.pixels_missing) {
        append_direct(pixels, count);
        gif.pixels_missing = (uint16_t)(gif.pixels_missing - count);
        return;
    }
    while (count > 0 && gif.pixels_missing > 0) {
        uint16_t taken = count < gif.pixels_missing ? count : gif.pixels_missing;
        if (gif.row_direct) {
            append_direct(pixels, taken);
        } else {
            append_scaled(pixels, taken);
        }
        pixels += taken;
        count = (uint16_t)(count - taken);
        gif.pixels_missing = (uint16_t)(gif.pixels_missing - taken);
        if (gif.pixels_missing == 0) finish_row();
    }
}

// ---- LZW --------------------------------------------------------------------

// The hot loop's copy of the state it uses on every code, held in locals of
// the machine's word size so that it stays in registers; written back to the
// module record before anything else reads the record, and read again after.
// Right after a table reset, when there is no previous code, the copy holds
// previous code 0 and a next free code one below the first real one: the
// first code then adds a dummy entry in the end code's slot, which no walk
// ever reaches, and leaves the next free code right; a first code that is no
// root lies above the next free code and fails as any such code does.
struct lzw_registers {
    size_t bits;                 // code reader: accumulator and its bit count
    unsigned count, width;
    uint16_t mask;               // mask + 1 is the width limit
    const uint8_t *in, *in_end;  // bytes of the current sub-block in the buffer
    unsigned next_free;
    int previous;
    uint8_t *out;                // next pixel of the row buffer (scale 1 rows)
    unsigned missing;            // pixels the row still misses; 0 when scaled
    const uint8_t *last;         // the previous code's string: in the row, or
    unsigned last_length;        // in the decode stack after a row end
    int16_t *prefix;
    uint8_t *suffix, *first;
};

static inline void lzw_load(lzw_registers &r) {
    r.bits = gif.bit_buffer;
    r.count = gif.bit_count;
    r.width = gif.code_width;
    r.mask = (uint16_t)((1u << r.width) - 1);
    unsigned buffered = (unsigned)(gif.stream_fill - gif.stream_pos);
    r.in = gif.stream_buffer + gif.stream_pos;
    r.in_end = r.in + (gif.block_left < buffered ? gif.block_left : buffered);
    r.next_free = gif.next_free;
    r.previous = gif.previous_code;
    if (r.previous < 0) {
        r.previous = 0;
        r.next_free--;
    }
    r.out = gif.row_buffer + (gif.row_direct ? gif.row_fill : 0);
    r.missing = gif.row_direct ? gif.pixels_missing : 0;
    r.prefix = gif.prefix;
    r.suffix = gif.suffix;
    r.first = gif.first;
}

static inline void lzw_flush(const lzw_registers &r) {
    gif.bit_buffer = r.bits;
    gif.bit_count = (uint16_t)r.count;
    gif.code_width = (uint16_t)r.width;
    uint16_t used = (uint16_t)(r.in - (gif.stream_buffer + gif.stream_pos));
    gif.stream_pos = (uint16_t)(gif.stream_pos + used);
    gif.block_left = (uint16_t)(gif.block_left - used);
    gif.next_free = (uint16_t)r.next_free;
    gif.width_limit = (uint16_t)(r.mask + 1);
    gif.previous_code = (int16_t)r.previous;
    if (r.next_free == gif.end_code) {
        gif.next_free++;
        gif.previous_code = -1;
    }
    if (!gif.row_direct) return;
    gif.row_fill = (int32_t)(r.out - gif.row_buffer);
    gif.pixels_missing = (uint16_t)r.missing;
}

// Empties the string table: the entries the last table wrote (from the clear
// code up to its next free code) become undefined again, and the code width
// starts over; the registers then hold the state right after a reset (see
// lzw_registers). Roots are never written, so a flood of clear codes costs a
// few steps each.
static inline void lzw_reset_table(lzw_registers &r, int clear_code) {
    for (unsigned code = (unsigned)clear_code; code < r.next_free; code++) r.prefix[code] = LZW_UNDEFINED;
    r.next_free = (unsigned)clear_code + 1;
    r.previous = 0;
    r.width = gif.min_code_size + 1u;
    r.mask = (uint16_t)(2 * clear_code - 1);
}

// The registers and table of a new image: roots for the codes below the clear
// code, and a reset that finds every entry from the clear code on in use.
static void lzw_start_table(lzw_registers &r, int clear_code) {
    for (int code = 0; code < clear_code; code++) {
        gif.first[code] = gif.suffix[code] = (uint8_t)code;
        gif.prefix[code] = LZW_ROOT;
    }
    gif.next_free = LZW_TABLE_SIZE;
    gif.previous_code = 0;
    lzw_load(r);
    lzw_reset_table(r, clear_code);
}

// Next code. While a word's bytes of the sub-block wait in the buffer, the
// accumulator takes REFILL_BYTES of them at once, otherwise what is left of
// them one by one: loading ahead inside the sub-block changes nothing, since
// the end code skips the rest of it anyway. A code that reaches into the next
// sub-block or past the buffer goes to the byte-by-byte reader. -1 when the
// data ends before the code's last bit.
static inline int lzw_next_code(lzw_registers &r) {
    if (r.count < r.width) {
        if (r.in_end - r.in >= (ptrdiff_t)sizeof(size_t)) {
            size_t word;
            memcpy(&word, r.in, sizeof word);
            r.bits |= (word & REFILL_MASK) << r.count;
            r.in += REFILL_BYTES;
            r.count += 8 * REFILL_BYTES;
        } else {
            for (; r.count < r.width && r.in < r.in_end; r.count += 8) r.bits |= (size_t)*r.in++ << r.count;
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

// Adds the previous code's string followed by the first pixel of code's
// string at the next free code. The new entry's first pixel is written first,
// so that a code equal to the next free code finds it there (the previous
// string followed by its own first pixel). The code width grows when the next
// free code reaches the width limit, 2^width. A full table takes no more
// entries: codes keep coming at 12 bits until a clear code.
static inline void lzw_add_entry(lzw_registers &r, int code) {
    if (r.next_free >= LZW_TABLE_SIZE) return;
    r.first[r.next_free] = r.first[r.previous];
    r.prefix[r.next_free] = (int16_t)r.previous;
    r.suffix[r.next_free] = r.first[code];
    r.next_free++;
    if (r.next_free > r.mask && r.width < LZW_MAX_WIDTH) {
        r.width++;
        r.mask = (uint16_t)(r.mask * 2 + 1);
    }
}

// String output for a string too long for the quick path, or one that
// completes the row. A string made of the previous one and a pixel (long runs
// of one colour are all such) is copied from where the previous one lies
// (the first code after a table reset is a root, whose prefix matches no
// previous code, so a previous string is always there to copy). Any
// other is written into the decode stack from its end backwards by one walk
// of the prefix chain (every prefix is a lower code than its entry, so the
// walk ends at a root within the stack). While the row goes on after the
// string, it is copied to the row buffer; otherwise the row builder takes it
// from the stack in one call, and it stays there as the previous string.
// Once the image takes no more pixels (every later code comes here then),
// nothing is walked: the rest of the data costs a few steps per code.
static void lzw_emit_code(lzw_registers &r, int code) {
    if (gif.pixels_missing == 0) return;
    uint8_t *end = gif.decode_stack + DECODE_STACK_SIZE;
    const uint8_t *string;
    unsigned length;
    if (r.prefix[code] == r.previous) {
        length = r.last_length + 1;
        uint8_t *to = length < r.missing ? r.out : end - length;
        memmove(to, r.last, r.last_length);
        to[r.last_length] = r.suffix[code];
        string = to;
    } else {
        uint8_t *p = end;
        for (int c = code; c >= 0; c = r.prefix[c]) *--p = r.suffix[c];
        length = (unsigned)(end - p);
        string = p;
        if (length < r.missing) {
            memcpy(r.out, p, length);
            string = r.out;
        }
    }
    r.last_length = length;
    if (string == r.out) {
        r.last = r.out;
        r.out += length;
        r.missing -= length;
        return;
    }
    lzw_flush(r);
    assemble_pixels(string, (uint16_t)length);
    lzw_load(r);
    r.last = string;
}

// Takes up to WALK_STEPS pixels of a code's string without a branch: the last
// WALK_STEPS - 1 from the prefix chain, then the first from the first-pixel
// array, packed into a word with the first pixel in the lowest byte, as they
// lie in memory. Once the chain has ended (a root's prefix, -1) the walk goes
// on from code 0, a root, so that it stays ended; each step from the end on
// takes 1 off the length and leaves a byte that the final shift drops.
// Returns the code the walk stopped at: below the clear code when the whole
// string, length pixels, is in the word's low bytes.
static inline intptr_t lzw_walk(const lzw_registers &r, int code, uint32_t &pixels,
                                intptr_t &length) {
    pixels = 0;
    length = WALK_STEPS;
    intptr_t c = code;
    for (int step = 1; step < WALK_STEPS; step++) {
        c = c < 0 ? 0 : c;
        pixels = pixels << 8 | r.suffix[c];
        c = r.prefix[c];
        length += c >> 15;  // -1 from the chain's end on
    }
    pixels = (pixels << 8 | r.first[code]) >> (8 * (WALK_STEPS - length));
    return c;
}

// Appends the string of length pixels just stored at out to the row.
static inline void lzw_advance(lzw_registers &r, intptr_t length) {
    r.last = r.out;
    r.last_length = (unsigned)length;
    r.out += length;
    r.missing -= (unsigned)length;
}

// Draws a code's string. Most strings are a few pixels long: one walk
// without a branch takes a string of up to WALK_STEPS pixels. A longer one
// has its last WALK_STEPS - 1 pixels in the high bytes of that walk's word,
// and a second walk from the code where the first stopped takes up to
// WALK_STEPS pixels before them. While the row goes on well past them, such
// strings go to the row as words, the later word over the spare bytes of the
// earlier; bytes past the string's end are overwritten by the pixels that
// follow. Anything else is string output's.
static inline void lzw_draw_code(lzw_registers &r, int code, int clear_code) {
    uint32_t pixels, head;
    intptr_t length, head_length;
    intptr_t c = lzw_walk(r, code, pixels, length);
    if (c < clear_code && r.missing > WALK_STEPS) {
        memcpy(r.out, &pixels, WALK_STEPS);
        lzw_advance(r, length);
        return;
    }
    if (c >= clear_code && r.missing > 2 * WALK_STEPS &&
        lzw_walk(r, (int)c, head, head_length) < clear_code) {
        uint32_t tail = pixels >> 8;
        memcpy(r.out, &head, WALK_STEPS);
        memcpy(r.out + head_length, &tail, WALK_STEPS);
        lzw_advance(r, head_length + WALK_STEPS - 1);
        return;
    }
    lzw_emit_code(r, code);
}

// Decodes one image's data up to its end code and skips to its terminator.
// -1 when the data breaks off or breaks the code rules. A code is in the table
// when it is a root or below the next free code; one equal to the next free
// code stands for the previous string followed by its own first pixel. The
// first code after a table reset must be a root and adds no entry (see
// lzw_registers). A minimum code size outside 2..11 cannot be decoded within
// the 12-bit tables and is a data error too.
static int16_t lzw_decode_image(int min_code_size) {
    if (min_code_size < MIN_CODE_SIZE_LOW || min_code_size > MIN_CODE_SIZE_HIGH) return -1;
    gif.min_code_size = (uint8_t)min_code_size;
    int clear_code = gif.clear_code = (uint16_t)(1 << min_code_size);
    gif.end_code = (uint16_t)(clear_code + 1);
    gif.bit_buffer = 0;
    gif.bit_count = 0;
    start_rows();
    lzw_registers r;
    lzw_start_table(r, clear_code);
    r.last = gif.row_buffer;
    r.last_length = 0;
    for (;;) {
        int code = lzw_next_code(r);
        if (code < 0) return -1;
        if (code == clear_code) {
            lzw_reset_table(r, clear_code);
            continue;
        }
        if (code == clear_code + 1) {
            lzw_flush(r);
            return skip_data_blocks();
        }
        if ((unsigned)code > r.next_free) return -1;
        lzw_add_entry(r, code);
        lzw_draw_code(r, code, clear_code);
        r.previous = code;
    }
}

// ---- Blocks -----------------------------------------------------------------

// An image descriptor, its local colour table and its data; the first-image
// flag goes after the first image that decodes without error.
static int16_t decode_image() {
    int32_t left = stream_word(), top = stream_word();
    int32_t width = stream_word(), height = stream_word();
    int flags = gif_stream_byte();
    if (left < 0 || top < 0 || width < 0 || height < 0 || flags < 0) return -1;
    place_image((uint16_t)left, (uint16_t)top);
    gif.image_width = (uint16_t)width;
    gif.image_height = (uint16_t)height;
    gif.interlaced = (flags & FLAG_INTERLACED) != 0;
    if ((flags & FLAG_TABLE_PRESENT) &&
        load_colour_table((uint16_t)((flags & FLAG_TABLE_BITS) + 1), gif.colour_resolution) == 0)
        return -1;
    int min_code_size = gif_stream_byte();
    gif.block_left = 0;
    if (lzw_decode_image(min_code_size) < 0) return -1;
    gif.first_image_done = 1;
    return 0;
}

// Reads blocks until the trailer or the end of the file. Extensions of every
// kind are skipped unread; one that the end of the file cuts off is a data
// error, with what was drawn kept.
static int16_t run_block_loop() {
    for (;;) {
        int introducer = gif_stream_byte();
        if (introducer < 0 || introducer == BLOCK_TRAILER) return GIF_OK;
        if (introducer == BLOCK_EXTENSION) {
            gif.block_left = 0;
            if (gif_stream_byte() < 0 || skip_data_blocks() < 0) return GIF_ERR_DATA;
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
    int flags = gif_stream_byte();
    int background = gif_stream_byte();
    int aspect = gif_stream_byte();
    if (width < 0 || height < 0 || flags < 0 || background < 0 || aspect < 0) return GIF_ERR_DATA;
    gif.logical_width = (uint16_t)width;
    gif.logical_height = (uint16_t)height;
    compute_placement(gif.screen_width, gif.screen_height, gif.logical_width,
                      gif.logical_height, x, y, autoscale);
    gif.colour_resolution = (uint8_t)((flags >> 4) & 7);
    if ((flags & FLAG_TABLE_PRESENT) &&
        load_colour_table((uint16_t)((flags & FLAG_TABLE_BITS) + 1), gif.colour_resolution) == 0)
        return GIF_ERR_DATA;
    fill_background(gif.logical_width, gif.logical_height, (uint8_t)background);
    return run_block_loop();
}

// ---- Stream and table set-up ------------------------------------------------

// Opens the picture's stream: the 10240-byte buffer, the seek to the offset
// and the signature check. The stream buffer is the decoder's own, so the
// file itself runs unbuffered and every read lands straight in it.
static int16_t open_stream(int32_t offset) {
    gif.stream_buffer = (uint8_t *)malloc(STREAM_BUFFER_SIZE);
    if (!gif.stream_buffer || setvbuf(gif.file, NULL, _IONBF, 0) != 0) return GIF_ERR_MEMORY;
    gif.stream_pos = gif.stream_fill = 0;
    if (offset != 0 && fseek(gif.file, offset, SEEK_SET) != 0) return GIF_ERR_NOT_GIF;
    for (int i = 0; i < SIGNATURE_SIZE; i++)
        if (gif_stream_byte() != SIGNATURE[i]) return GIF_ERR_NOT_GIF;
    return GIF_OK;
}

// The three string-table arrays, zero-filled, in the order first, suffix,
// prefix.
static int16_t allocate_tables() {
    gif.first = (uint8_t *)calloc(LZW_TABLE_SIZE, 1);
    if (gif.first) gif.suffix = (uint8_t *)calloc(LZW_TABLE_SIZE, 1);
    if (gif.suffix) gif.prefix = (int16_t *)calloc(LZW_TABLE_SIZE, sizeof(int16_t));
    return gif.prefix ? GIF_OK : GIF_ERR_MEMORY;
}

static void free_tables() {
    free(gif.prefix);
    free(gif.suffix);
    free(gif.first);
    gif.prefix = NULL;
    gif.suffix = NULL;
    gif.first = NULL;
}

int16_t gif_decode(const char *path, int16_t x, int16_t y, int32_t offset,
                   int16_t autoscale) {
    gif.screen_width = (int16_t)(get_max_x() + 1);
    gif.screen_height = (int16_t)(get_max_y() + 1);
    gif.file = fopen(path, "rb");
    if (!gif.file) return GIF_ERR_OPEN;
    int16_t result = open_stream(offset);
    if (result == GIF_OK) {
        result = allocate_tables();
        if (result == GIF_OK) result = decode_picture(x, y, autoscale);
        free_tables();
    }
    fclose(gif.file);
    free(gif.stream_buffer);
    gif.file = NULL;
    gif.stream_buffer = NULL;
    return result;
}

// ---- Probe ------------------------------------------------------------------

int16_t gif_probe(const char *path, uint16_t *width, uint16_t *height, int32_t offset) {
    FILE *file = fopen(path, "rb");
    if (!file) return GIF_ERR_OPEN;
    uint8_t header[PROBE_HEADER_SIZE];
    size_t got = 0;
    if (offset == 0 || fseek(file, offset, SEEK_SET) == 0) got = fread(header, 1, sizeof header, file);
    fclose(file);
    if (got < sizeof header || memcmp(header, SIGNATURE, SIGNATURE_SIZE) != 0) return GIF_ERR_NOT_GIF;
    *width = (uint16_t)(header[6] | (header[7] << 8));
    *height = (uint16_t)(header[8] | (header[9] << 8));
    return GIF_OK;
}
