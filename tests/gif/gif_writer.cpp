#include "gif_writer.h"

#include <stdio.h>

bytes make_colour_table(int bits, int seed) {
    bytes table;
    int colours = 1 << bits;
    for (int i = 0; i < colours; i++) {
        table.push_back((uint8_t)(i * 37 + seed * 11));
        table.push_back((uint8_t)(255 - i * 13 + seed * 5));
        table.push_back((uint8_t)(i * i + seed));
    }
    return table;
}

bytes noise_pixels(int count, int colours, uint32_t seed) {
    bytes pixels((size_t)count);
    uint32_t state = seed * 2654435761u + 1;
    for (auto &p : pixels) {
        state = state * 1103515245u + 12345u;
        p = (uint8_t)((state >> 16) % (uint32_t)colours);
    }
    return pixels;
}

// A plain LZW string table keyed by (prefix code, pixel).
struct lzw_dictionary {
    std::vector<int16_t> child = std::vector<int16_t>(4096 * 256, -1);
    std::vector<int> used;
    void clear() {
        for (int i : used)
            child[(size_t)i] = -1;
        used.clear();
    }
    int find(int prefix, uint8_t pixel) const { return child[(size_t)prefix * 256 + pixel]; }
    void add(int prefix, uint8_t pixel, int code) {
        child[(size_t)prefix * 256 + pixel] = (int16_t)code;
        used.push_back(prefix * 256 + pixel);
    }
};

std::vector<int> lzw_codes(const bytes &pixels, int min_code_size, table_full when_full) {
    const int clear = 1 << min_code_size, end = clear + 1;
    std::vector<int> codes{clear};
    if (pixels.empty()) {
        codes.push_back(end);
        return codes;
    }
    lzw_dictionary dict;
    int next_free = clear + 2;
    int current = pixels[0];
    for (size_t i = 1; i < pixels.size(); i++) {
        uint8_t pixel = pixels[i];
        int found = dict.find(current, pixel);
        if (found >= 0) {
            current = found;
            continue;
        }
        codes.push_back(current);
        if (next_free < 4096) {
            dict.add(current, pixel, next_free++);
        }
        if (next_free == 4096 && when_full == table_full::clear) {
            codes.push_back(clear);
            dict.clear();
            next_free = clear + 2;
        }
        current = pixel;
    }
    codes.push_back(current);
    codes.push_back(end);
    return codes;
}

bytes pack_codes(const std::vector<int> &codes, int min_code_size) {
    // Sizes beyond the format's are packed as 11: a decoder refuses them
    // before it reads any code.
    if (min_code_size > 11) min_code_size = 11;
    const int clear = 1 << min_code_size, end = clear + 1;
    bytes out;
    uint32_t acc = 0;
    int count = 0, width = min_code_size + 1, next_free = clear + 2;
    bool have_previous = false;
    for (int code : codes) {
        acc |= (uint32_t)(code & ((1 << width) - 1)) << count;
        count += width;
        while (count >= 8) {
            out.push_back((uint8_t)acc);
            acc >>= 8;
            count -= 8;
        }
        if (code == clear) {
            width = min_code_size + 1;
            next_free = clear + 2;
            have_previous = false;
        } else if (code != end) {
            if (have_previous && next_free < 4096) {
                next_free++;
                if (next_free == (1 << width) && width < 12) width++;
            }
            have_previous = true;
        }
    }
    if (count > 0) out.push_back((uint8_t)acc);
    return out;
}

bytes interlace_rows(const bytes &pixels, int width, int height) {
    static const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    bytes out;
    for (int pass = 0; pass < 4; pass++)
        for (int row = first[pass]; row < height; row += step[pass])
            out.insert(out.end(), pixels.begin() + (size_t)row * width,
                       pixels.begin() + (size_t)(row + 1) * width);
    return out;
}

static void put_word(bytes &out, uint16_t value) {
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

static void put_sub_blocks(bytes &out, const bytes &data, int block_size) {
    for (size_t at = 0; at < data.size(); at += (size_t)block_size) {
        size_t n = std::min(data.size() - at, (size_t)block_size);
        out.push_back((uint8_t)n);
        out.insert(out.end(), data.begin() + (long)at, data.begin() + (long)(at + n));
    }
    out.push_back(0);
}

static void put_extensions(bytes &out) {
    const uint8_t graphic_control[] = {0x21, 0xF9, 4, 0x01, 10, 0, 3, 0};
    out.insert(out.end(), graphic_control, graphic_control + sizeof graphic_control);
    out.push_back(0x21);
    out.push_back(0xFE);
    put_sub_blocks(out, bytes{'m', 'a', 'd', 'e', ' ', 'b', 'y', ' ', 't', 'e', 's', 't', 's'}, 5);
    out.push_back(0x21);
    out.push_back(0xFF);
    put_sub_blocks(out, bytes{'E', 'X', 'A', 'M', 'P', 'L', 'E', '1', '.', '0', 'x'}, 11);
}

static void put_image(bytes &out, const gif_image_spec &image) {
    out.push_back(0x2C);
    put_word(out, image.left);
    put_word(out, image.top);
    put_word(out, image.width);
    put_word(out, image.height);
    uint8_t flags = image.interlaced ? 0x40 : 0;
    if (image.local_bits) flags |= (uint8_t)(0x80 | (image.local_bits - 1));
    out.push_back(flags);
    if (image.local_bits) out.insert(out.end(), image.local_table.begin(), image.local_table.end());
    out.push_back((uint8_t)image.min_code_size);

    std::vector<int> codes = image.codes;
    if (codes.empty()) {
        bytes stream = image.interlaced ? interlace_rows(image.pixels, image.width, image.height)
                                        : image.pixels;
        if (image.stop_after >= 0) stream.resize((size_t)image.stop_after);
        codes = lzw_codes(stream, image.min_code_size, image.when_full);
        if (image.stop_after >= 0) codes.pop_back();
    }
    put_sub_blocks(out, pack_codes(codes, image.min_code_size), image.sub_block_size);
}

bytes encode_gif(const gif_spec &spec) {
    bytes out;
    for (char c : std::string("GIF") + std::string(spec.version, 3))
        out.push_back((uint8_t)c);
    put_word(out, spec.width);
    put_word(out, spec.height);
    uint8_t flags = (uint8_t)((spec.colour_resolution & 7) << 4);
    if (spec.global_bits) flags |= (uint8_t)(0x80 | (spec.global_bits - 1));
    out.push_back(flags);
    out.push_back(spec.background);
    out.push_back(0);
    if (spec.global_bits) out.insert(out.end(), spec.global_table.begin(), spec.global_table.end());
    if (spec.extensions) put_extensions(out);
    for (const auto &image : spec.images)
        put_image(out, image);
    if (spec.trailer) out.push_back(0x3B);
    return out;
}

bool write_file(const std::string &path, const bytes &data) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

bytes read_file(const std::string &path) {
    bytes data;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return data;
    uint8_t chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    fclose(f);
    return data;
}
