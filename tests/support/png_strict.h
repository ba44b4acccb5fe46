// A strict PNG check for tests: every chunk's CRC, IHDR first, IEND last
// with nothing after it, and libpng reading the whole file to its end (as a
// viewer does; readers that stop after the pixels miss a broken IEND).
#pragma once

#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace png_strict_detail {

inline uint32_t be32(const uint8_t *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

inline std::string chunk_problem(const std::vector<uint8_t> &data) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, data.begin()))
        return "no PNG signature";
    size_t at = 8;
    for (int index = 0;; index++) {
        if (data.size() - at < 12) return "file ends inside a chunk header";
        uint32_t length = be32(&data[at]);
        std::string type(data.begin() + at + 4, data.begin() + at + 8);
        if (length > data.size() - at - 12) return type + ": chunk runs past the end";
        const uint8_t *body = &data[at + 4];  // type and data, as the CRC covers them
        uint32_t crc = (uint32_t)crc32(0, body, 4 + length);
        if (crc != be32(body + 4 + length)) return type + ": CRC error";
        if (index == 0 && type != "IHDR") return "first chunk is " + type;
        at += 12 + length;
        if (type == "IEND") {
            if (length != 0) return "IEND has data";
            return at == data.size() ? "" : "bytes after IEND";
        }
    }
}

inline void throw_error(png_structp png, png_const_charp message) {
    *(std::string *)png_get_error_ptr(png) = message;
    png_longjmp(png, 1);
}

inline void ignore_warning(png_structp, png_const_charp) {}

// libpng's full read, png_read_end included; its first error, or "".
inline std::string libpng_problem(FILE *file) {
    std::string error;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, throw_error, ignore_warning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "libpng: " + error;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return "";
}

}  // namespace png_strict_detail

// What is wrong with the PNG in an open file (read from its start), or ""
// when it is valid.
inline std::string png_strict_problem(FILE *file) {
    std::vector<uint8_t> data;
    uint8_t block[1 << 16];
    rewind(file);
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
        data.insert(data.end(), block, block + got);
    std::string problem = png_strict_detail::chunk_problem(data);
    if (!problem.empty()) return problem;
    rewind(file);
    return png_strict_detail::libpng_problem(file);
}

// The same for the file at path.
inline std::string png_strict_problem(const std::string &path) {
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) return "cannot open " + path;
    std::string problem = png_strict_problem(file);
    fclose(file);
    return problem;
}
