// Picture deflate: a greedy LZ77 parse over a few known distances and a
// one-entry hash of four-byte strings, then dynamic Huffman blocks.
//
// Text drawn cell by cell repeats at fixed places: a glyph row often equals
// one two rows up (shading patterns), a cell equals its left neighbour, a
// line of text resembles the one above. Trying those distances directly
// finds the long matches zlib finds by searching its hash chains, in a
// fraction of the time.
#include "pc/host/image/picture_deflate.h"

#include <stdlib.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum {
    WINDOW_SIZE = DEFLATE_WINDOW,
    MIN_MATCH = 4,  // what the hash sees; deflate itself allows 3
    MAX_MATCH = 258,
    NEAR_DISTANCE = 16,  // three-byte matches are taken up to this distance
    MAX_CHAIN = 48,      // hash candidates tried at each position
    NICE_LENGTH = 96,    // ... unless a match this long is found first
    GOOD_LENGTH = 16,    // a quarter of them once the hints gave a match this long
    INSERT_LIMIT = 64,   // matches up to this long put their inner positions in the hash
    LAZY_LENGTH = 4,     // a match shorter than this waits a byte for a longer one
    HASH_BITS = 15,
    LITLEN_CODES = 286,
    DISTANCE_CODES = 30,
    CODE_LENGTH_CODES = 19,
    MAX_CODE_BITS = 15,
    MAX_CODE_LENGTH_BITS = 7,
    END_OF_BLOCK = 256,
    FIRST_LENGTH_CODE = 257,
    BLOCK_SYMBOLS = 1 << 15,
    MAX_SYMBOL_BYTES = 6,  // a length and a distance with their extra bits: at most 48 bits
    MAX_HEADER_BYTES = 320,
    REPEAT_PREVIOUS = 16,   // code-length alphabet: copy the previous length 3-6 times
    REPEAT_ZERO = 17,       // 3-10 zeros
    REPEAT_ZERO_LONG = 18,  // 11-138 zeros
};

// RFC 1951, 3.2.5: base values and extra bits of the length and distance codes.
static const uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
static const uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
static const uint16_t DISTANCE_BASE[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
static const uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951, 3.2.7: the order in which the code-length code's lengths are sent.
static const uint8_t CODE_LENGTH_ORDER[CODE_LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                             11, 4,  12, 3, 13, 2, 14, 1, 15};

// One parsed symbol: a literal byte (distance 0) or a match.
struct lz_symbol {
    uint16_t value;     // the byte, or the match length 3-258
    uint16_t distance;  // 1-32768 for a match
};

struct huffman_code {
    uint8_t lengths[LITLEN_CODES];
    uint16_t codes[LITLEN_CODES];  // bit-reversed, as deflate sends them first bit first
};

struct bit_writer {
    uint8_t *out;
    size_t size, capacity;
    uint64_t bits;
    int count;
};

// ---- Bits out ----------------------------------------------------------------------

// Deflate packs bits from the least significant end of each byte.
static void put_bits(bit_writer *w, uint32_t value, int count) {
    w->bits |= (uint64_t)value << w->count;
    w->count += count;
    if (w->count >= 32) {
        uint32_t word = (uint32_t)w->bits;
        for (int i = 0; i < 4; i++)
            w->out[w->size++] = (uint8_t)(word >> (8 * i));
        w->bits >>= 32;
        w->count -= 32;
    }
}

static void flush_bits(bit_writer *w) {
    while (w->count > 0) {
        w->out[w->size++] = (uint8_t)w->bits;
        w->bits >>= 8;
        w->count -= 8;
    }
    w->bits = 0;
    w->count = 0;
}

static bool reserve(bit_writer *w, size_t more) {
    if (w->size + more <= w->capacity) return true;
    size_t capacity = (w->size + more) * 2;
    uint8_t *grown = (uint8_t *)realloc(w->out, capacity);
    if (grown == nullptr) return false;
    w->out = grown;
    w->capacity = capacity;
    return true;
}

// ---- Huffman codes ---------------------------------------------------------------

// Code lengths of an optimal prefix code for the frequencies (two-queue
// merge of the sorted leaves); a single used symbol gets length 1.
static int huffman_lengths(const uint32_t *freq, int n, uint8_t *lengths) {
    int symbols[LITLEN_CODES], parent[2 * LITLEN_CODES], depth[2 * LITLEN_CODES];
    uint32_t weight[2 * LITLEN_CODES];
    int leaves = 0;
    for (int s = 0; s < n; s++) {
        lengths[s] = 0;
        if (freq[s] == 0) continue;
        int i = leaves++;  // insertion sort by frequency: n is small
        for (; i > 0 && freq[symbols[i - 1]] > freq[s]; i--)
            symbols[i] = symbols[i - 1];
        symbols[i] = s;
    }
    if (leaves == 1) lengths[symbols[0]] = 1;
    if (leaves < 2) return leaves;
    for (int i = 0; i < leaves; i++)
        weight[i] = freq[symbols[i]];
    int next_leaf = 0, next_inner = leaves, end = leaves;
    auto take = [&]() {
        bool leaf =
            next_leaf < leaves && (next_inner >= end || weight[next_leaf] <= weight[next_inner]);
        return leaf ? next_leaf++ : next_inner++;
    };
    while (end < 2 * leaves - 1) {
        int a = take(), b = take();
        weight[end] = weight[a] + weight[b];
        parent[a] = parent[b] = end++;
    }
    depth[end - 1] = 0;
    int longest = 0;
    for (int i = end - 2; i >= 0; i--) {
        depth[i] = depth[parent[i]] + 1;
        if (i < leaves) {
            lengths[symbols[i]] = (uint8_t)depth[i];
            if (depth[i] > longest) longest = depth[i];
        }
    }
    return longest;
}

// Lengths within the limit: frequencies are flattened (halved, kept above
// zero) until the optimal code fits, a small loss on rare symbols only.
static void limited_lengths(const uint32_t *freq, int n, int limit, uint8_t *lengths) {
    uint32_t scaled[LITLEN_CODES];
    memcpy(scaled, freq, n * sizeof *freq);
    while (huffman_lengths(scaled, n, lengths) > limit)
        for (int s = 0; s < n; s++)
            if (scaled[s] != 0) scaled[s] = (scaled[s] >> 1) | 1;
}

// Canonical codes from the lengths (RFC 1951, 3.2.2), bit-reversed.
static void canonical_codes(huffman_code *code, int n) {
    uint16_t count[MAX_CODE_BITS + 1] = {}, next[MAX_CODE_BITS + 2] = {};
    for (int s = 0; s < n; s++)
        count[code->lengths[s]]++;
    count[0] = 0;
    for (int bits = 1; bits <= MAX_CODE_BITS; bits++)
        next[bits + 1] = (uint16_t)((next[bits] + count[bits]) << 1);
    for (int s = 0; s < n; s++) {
        int length = code->lengths[s];
        if (length == 0) continue;
        uint16_t value = next[length]++, reversed = 0;
        for (int b = 0; b < length; b++)
            reversed = (uint16_t)(reversed << 1 | (value >> b & 1));
        code->codes[s] = reversed;
    }
}

static void build_code(const uint32_t *freq, int n, int limit, huffman_code *code) {
    limited_lengths(freq, n, limit, code->lengths);
    canonical_codes(code, n);
}

static void put_symbol(bit_writer *w, const huffman_code *code, int symbol) {
    put_bits(w, code->codes[symbol], code->lengths[symbol]);
}

// ---- Symbols to codes ------------------------------------------------------------

static int length_code(int length) {
    int code = 0;
    while (code < 28 && LENGTH_BASE[code + 1] <= length)
        code++;
    return code;
}

static int distance_code(int distance) {
    int code = 0;
    while (code < 29 && DISTANCE_BASE[code + 1] <= distance)
        code++;
    return code;
}

// Length code (0-28) of every length 3-258, looked up once.
static const uint8_t *length_codes() {
    static uint8_t table[MAX_MATCH + 1];
    static bool built;
    if (!built) {
        for (int length = 3; length <= MAX_MATCH; length++)
            table[length] = (uint8_t)length_code(length);
        built = true;
    }
    return table;
}

// Distance code of a distance: directly below 257, by its upper bits above
// (codes from 16 on cover ranges that start at multiples of 128 + 1).
static const uint8_t *distance_codes() {
    static uint8_t table[512];
    static bool built;
    if (!built) {
        for (int d = 1; d <= 256; d++)
            table[d - 1] = (uint8_t)distance_code(d);
        for (int high = 2; high < 256; high++)
            table[256 + high] = (uint8_t)distance_code(high * 128 + 1);
        built = true;
    }
    return table;
}

static int code_of_distance(const uint8_t *table, int distance) {
    return distance <= 256 ? table[distance - 1] : table[256 + ((distance - 1) >> 7)];
}

// ---- Blocks ----------------------------------------------------------------------

// The code lengths of both codes, run-length coded with symbols 16-18
// (RFC 1951, 3.2.7): each entry is a symbol and, above 8 bits, its extra value.
static int run_length_code(const uint8_t *lengths, int total, uint16_t *out) {
    int n = 0;
    for (int i = 0; i < total;) {
        int value = lengths[i], run = 1;
        while (i + run < total && lengths[i + run] == value)
            run++;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= run < 138 ? run : 138)
                out[n++] = (uint16_t)(REPEAT_ZERO_LONG | ((run < 138 ? run : 138) - 11) << 8);
            if (run >= 3) out[n++] = (uint16_t)(REPEAT_ZERO | (run - 3) << 8), run = 0;
        } else {
            out[n++] = (uint16_t)value, run--;
            for (; run >= 3; run -= run < 6 ? run : 6)
                out[n++] = (uint16_t)(REPEAT_PREVIOUS | ((run < 6 ? run : 6) - 3) << 8);
        }
        for (; run > 0; run--)
            out[n++] = (uint16_t)value;
    }
    return n;
}

// Block header of a dynamic-Huffman block: the sizes of both codes, the
// code-length code, then the run-length coded lengths.
static void put_block_header(bit_writer *w, const huffman_code *litlen,
                             const huffman_code *distance, bool last) {
    int litlen_count = LITLEN_CODES, distance_count = DISTANCE_CODES;
    while (litlen_count > FIRST_LENGTH_CODE && litlen->lengths[litlen_count - 1] == 0)
        litlen_count--;
    while (distance_count > 1 && distance->lengths[distance_count - 1] == 0)
        distance_count--;
    uint8_t lengths[LITLEN_CODES + DISTANCE_CODES];
    memcpy(lengths, litlen->lengths, litlen_count);
    memcpy(lengths + litlen_count, distance->lengths, distance_count);
    uint16_t runs[LITLEN_CODES + DISTANCE_CODES];
    int run_count = run_length_code(lengths, litlen_count + distance_count, runs);

    uint32_t freq[CODE_LENGTH_CODES] = {};
    for (int i = 0; i < run_count; i++)
        freq[runs[i] & 0xFF]++;
    int used = 0;
    for (uint32_t f : freq)
        used += f != 0;
    if (used < 2) freq[freq[0] ? 1 : 0]++;  // inflate refuses an incomplete code-length code
    huffman_code lengths_code;
    build_code(freq, CODE_LENGTH_CODES, MAX_CODE_LENGTH_BITS, &lengths_code);
    int order_count = CODE_LENGTH_CODES;
    while (order_count > 4 && lengths_code.lengths[CODE_LENGTH_ORDER[order_count - 1]] == 0)
        order_count--;

    put_bits(w, last ? 1 : 0, 1);
    put_bits(w, 2, 2);  // dynamic Huffman codes
    put_bits(w, litlen_count - FIRST_LENGTH_CODE, 5);
    put_bits(w, distance_count - 1, 5);
    put_bits(w, order_count - 4, 4);
    for (int i = 0; i < order_count; i++)
        put_bits(w, lengths_code.lengths[CODE_LENGTH_ORDER[i]], 3);
    static const uint8_t RUN_EXTRA_BITS[3] = {2, 3, 7};
    for (int i = 0; i < run_count; i++) {
        int symbol = runs[i] & 0xFF;
        put_symbol(w, &lengths_code, symbol);
        if (symbol >= REPEAT_PREVIOUS)
            put_bits(w, runs[i] >> 8, RUN_EXTRA_BITS[symbol - REPEAT_PREVIOUS]);
    }
}

// One block: codes built for its own symbols, then the symbols and the end.
static bool put_block(bit_writer *w, const lz_symbol *symbols, int count, bool last) {
    if (!reserve(w, (size_t)count * MAX_SYMBOL_BYTES + MAX_HEADER_BYTES)) return false;
    const uint8_t *length_table = length_codes(), *distance_table = distance_codes();
    uint32_t litlen_freq[LITLEN_CODES] = {}, distance_freq[DISTANCE_CODES] = {};
    for (int i = 0; i < count; i++) {
        const lz_symbol &s = symbols[i];
        if (s.distance == 0) {
            litlen_freq[s.value]++;
        } else {
            litlen_freq[FIRST_LENGTH_CODE + length_table[s.value]]++;
            distance_freq[code_of_distance(distance_table, s.distance)]++;
        }
    }
    litlen_freq[END_OF_BLOCK] = 1;
    huffman_code litlen, distance;
    build_code(litlen_freq, LITLEN_CODES, MAX_CODE_BITS, &litlen);
    build_code(distance_freq, DISTANCE_CODES, MAX_CODE_BITS, &distance);
    put_block_header(w, &litlen, &distance, last);
    for (int i = 0; i < count; i++) {
        const lz_symbol &s = symbols[i];
        if (s.distance == 0) {
            put_symbol(w, &litlen, s.value);
            continue;
        }
        int lc = length_table[s.value], dc = code_of_distance(distance_table, s.distance);
        put_symbol(w, &litlen, FIRST_LENGTH_CODE + lc);
        put_bits(w, s.value - LENGTH_BASE[lc], LENGTH_EXTRA[lc]);
        put_symbol(w, &distance, dc);
        put_bits(w, s.distance - DISTANCE_BASE[dc], DISTANCE_EXTRA[dc]);
    }
    put_symbol(w, &litlen, END_OF_BLOCK);
    return true;
}

// ---- Matching --------------------------------------------------------------------

// How many bytes from a equal those from b, up to limit; eight at a time,
// after a first look at four, which is where most candidates fail.
static inline int match_length(const uint8_t *a, const uint8_t *b, int limit) {
    if (limit >= 4) {
        uint32_t x, y;
        memcpy(&x, a, 4);
        memcpy(&y, b, 4);
        if (x != y) return __builtin_ctz(x ^ y) >> 3;
    }
    int n = 0;
    for (; n + 8 <= limit; n += 8) {
        uint64_t x, y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
    }
    while (n < limit && a[n] == b[n])
        n++;
    return n;
}

static uint32_t hash4(const uint8_t *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

struct parser {
    const uint8_t *data;
    size_t size;
    const deflate_hints *hints;
    int32_t *head;  // the last position of each four-byte hash, or -1
    int32_t *prev;  // the position before it with the same hash, by position modulo the window
};

static void insert(parser *z, size_t p) {
    if (p + MIN_MATCH > z->size) return;
    uint32_t h = hash4(z->data + p);
    z->prev[p & (WINDOW_SIZE - 1)] = z->head[h];
    z->head[h] = (int32_t)p;
}

// The longest match at p over the hinted distances and the hash chain's
// candidates; the nearer distance wins a tie, as it codes in fewer bits. A
// three-byte match pays only at a short distance (a run of one byte). A
// hinted match of GOOD_LENGTH shortens the chain's walk (zlib's good_length).
static lz_symbol longest_match(const parser *z, size_t p) {
    lz_symbol literal = {z->data[p], 0};
    if (p + 3 > z->size) return literal;
    int limit = z->size - p < MAX_MATCH ? (int)(z->size - p) : MAX_MATCH, best_length = 0;
    uint32_t best_distance = 0;
    for (int i = 0; i < z->hints->count && best_length < limit; i++) {
        uint32_t d = z->hints->distances[i];
        if (d > p) continue;
        // A farther distance must beat the best by a byte, so must match the byte past it.
        if (d > best_distance && z->data[p + best_length] != z->data[p - d + best_length]) continue;
        int length = match_length(z->data + p, z->data + p - d, limit);
        if (length > best_length || (length == best_length && d < best_distance))
            best_length = length, best_distance = d;
    }
    // The chain's walk: candidates inside the window (the chain ends at -1),
    // until one is as long as wanted.
    int want = limit < NICE_LENGTH ? limit : NICE_LENGTH;
    int64_t oldest = p > WINDOW_SIZE ? (int64_t)(p - WINDOW_SIZE) : 0;
    int32_t q = p + MIN_MATCH <= z->size ? z->head[hash4(z->data + p)] : -1;
    const uint8_t *here = z->data + p;
    int chain = best_length >= want ? 0 : best_length >= GOOD_LENGTH ? MAX_CHAIN / 4 : MAX_CHAIN;
    for (; chain > 0 && q >= oldest; chain--) {
        // Only a candidate that also matches the byte one past the best can beat it.
        const uint8_t *there = z->data + q;
        if (there[best_length] == here[best_length]) {
            int length = match_length(here, there, limit);
            if (length > best_length) {
                best_length = length, best_distance = (uint32_t)(p - q);
                if (best_length >= want) break;
            }
        }
        q = z->prev[q & (WINDOW_SIZE - 1)];
    }
    if (best_length >= MIN_MATCH || (best_length == 3 && best_distance <= NEAR_DISTANCE))
        return lz_symbol{(uint16_t)best_length, (uint16_t)best_distance};
    return literal;
}

// Puts positions from *next up to end in the hash, each once.
static void insert_up_to(parser *z, size_t *next, size_t end) {
    for (; *next < end; (*next)++)
        insert(z, *next);
}

// Parses the data with one byte of lookahead: a short match gives way to a
// longer one starting at the next byte (a literal first), as zlib's lazy
// matching does. A block is written each BLOCK_SYMBOLS symbols. The
// positions inside matches up to INSERT_LIMIT long join the hash too, so
// later cells can refer to them.
static bool deflate_blocks(parser *z, bit_writer *w) {
    lz_symbol *symbols = (lz_symbol *)malloc(BLOCK_SYMBOLS * sizeof(lz_symbol));
    if (symbols == nullptr) return false;
    bool ok = true;
    int count = 0;
    size_t next_insert = 0;
    // A lookahead's match stands for the next position when a literal went
    // first: the hash has gained nothing since, so the search would repeat it.
    bool have_next = false;
    lz_symbol next_match = {0, 0};
    for (size_t p = 0; p < z->size && ok;) {
        lz_symbol s = have_next ? next_match : longest_match(z, p);
        have_next = false;
        if (s.distance && s.value < LAZY_LENGTH && p + 1 < z->size) {
            insert_up_to(z, &next_insert, p + 1);
            lz_symbol later = longest_match(z, p + 1);
            if (later.distance && later.value > s.value)
                s = lz_symbol{z->data[p], 0}, next_match = later, have_next = true;
        }
        int advance = s.distance ? s.value : 1;
        insert_up_to(z, &next_insert, p + (advance <= INSERT_LIMIT ? advance : 1));
        p += advance;
        if (next_insert < p) next_insert = p;
        symbols[count++] = s;
        if (count == BLOCK_SYMBOLS) ok = put_block(w, symbols, count, p == z->size), count = 0;
    }
    if (ok && (count > 0 || z->size == 0)) ok = put_block(w, symbols, count, true);
    free(symbols);
    return ok;
}

// ---- The zlib checksum -------------------------------------------------------------

enum {
    ADLER_BASE = 65521,  // the largest prime below 2^16
    ADLER_RUN = 5552,    // bytes summed before the sums must be reduced (RFC 1950's NMAX)
    ADLER_CHUNK = 16,
};

// Adler-32 (RFC 1950): s1 = 1 + the bytes, s2 = the sum of s1 after each
// byte, both modulo 65521. With SSE2 sixteen bytes at a time: a chunk adds
// its bytes to s1, and to s2 16 times s1 before it plus each byte weighted
// by the number of positions from it to the chunk's end (16 down to 1).
static uint32_t adler32_of(const uint8_t *data, size_t size) {
    uint32_t s1 = 1, s2 = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i first_weights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i last_weights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= ADLER_CHUNK) {
        size_t chunks = size / ADLER_CHUNK;
        if (chunks > ADLER_RUN / ADLER_CHUNK) chunks = ADLER_RUN / ADLER_CHUNK;
        size -= chunks * ADLER_CHUNK;
        uint64_t s2_sum = s2 + (uint64_t)s1 * ADLER_CHUNK * chunks;
        __m128i bytes_sum = zero, earlier_sums = zero, weighted = zero;
        for (; chunks > 0; chunks--, data += ADLER_CHUNK) {
            __m128i bytes = _mm_loadu_si128((const __m128i *)data);
            earlier_sums = _mm_add_epi32(earlier_sums, bytes_sum);
            bytes_sum = _mm_add_epi32(bytes_sum, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(weighted,
                                     _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), first_weights));
            weighted = _mm_add_epi32(weighted,
                                     _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), last_weights));
        }
        uint32_t lanes[3][4];
        _mm_storeu_si128((__m128i *)lanes[0], bytes_sum);
        _mm_storeu_si128((__m128i *)lanes[1], earlier_sums);
        _mm_storeu_si128((__m128i *)lanes[2], weighted);
        s1 += lanes[0][0] + lanes[0][2];  // the two sums of _mm_sad_epu8
        s2_sum += (uint64_t)ADLER_CHUNK * ((uint64_t)lanes[1][0] + lanes[1][2]);
        s2_sum += (uint64_t)lanes[2][0] + lanes[2][1] + lanes[2][2] + lanes[2][3];
        s1 %= ADLER_BASE;
        s2 = (uint32_t)(s2_sum % ADLER_BASE);
    }
#endif
    while (size > 0) {
        size_t run = size < (size_t)ADLER_RUN ? size : (size_t)ADLER_RUN;
        size -= run;
        for (; run > 0; run--) {
            s1 += *data++;
            s2 += s1;
        }
        s1 %= ADLER_BASE;
        s2 %= ADLER_BASE;
    }
    return s2 << 16 | s1;
}

uint8_t *picture_deflate(const uint8_t *data, size_t size, const deflate_hints *hints,
                         size_t *out_size) {
    bit_writer w = {nullptr, 0, 0, 0, 0};
    parser z = {data, size, hints, (int32_t *)malloc(sizeof(int32_t) << HASH_BITS),
                (int32_t *)malloc(sizeof(int32_t) * WINDOW_SIZE)};
    bool ok = z.head != nullptr && z.prev != nullptr && reserve(&w, MAX_HEADER_BYTES);
    if (ok) {
        memset(z.head, 0xFF, sizeof(int32_t) << HASH_BITS);
        w.out[w.size++] = 0x78;  // zlib: deflate with a 32 KiB window
        w.out[w.size++] = 0x9C;  // default level, header checksum
        ok = deflate_blocks(&z, &w) && reserve(&w, 16);
    }
    free(z.head);
    free(z.prev);
    if (!ok) {
        free(w.out);
        return nullptr;
    }
    flush_bits(&w);
    uint32_t check = adler32_of(data, size);
    for (int shift = 24; shift >= 0; shift -= 8)
        w.out[w.size++] = (uint8_t)(check >> shift);
    *out_size = w.size;
    return w.out;
}
