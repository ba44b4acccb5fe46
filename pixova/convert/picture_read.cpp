// Reading pictures of today row by row: PNG (libpng), JPEG (libjpeg-turbo),
// WebP (libwebp), BMP (read here) and GIF (giflib, its first image on its
// logical screen). Every reader turns rows into 8-bit RGBA and hands them to
// the fit; only formats that cannot give rows one by one (interlaced PNG,
// progressive JPEG inside the library) are held whole, and these have a
// lower size limit. WebP is decoded scaled down to what the fit needs.
#include <stdio.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <limits.h>
#include <png.h>
#include <errno.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <webp/decode.h>

#include "convert.h"

enum {
    WEBP_PROBE_SIZE = 4096,
    EXIF_MARKER = JPEG_APP0 + 1,
    EXIF_ORIENTATION_TAG = 0x0112,
    JPEG_EIGHTHS = 8,        // the library decodes a JPEG at M/8 of its size, M from 1 to 8
    DECODE_MARGIN = 2,       // JPEG and WebP are decoded at twice the fitted size or more
    PROGRESSIVE_MARGIN = 4,  // a progressive JPEG at four times
    BMP_HEADER_SIZE = 14,
    BMP_INFO_SIZE = 40,
    BMP_CORE_SIZE = 12,
    BMP_ALPHA_INFO_SIZE = 56,  // V3 and later headers carry an alpha mask
    BMP_RGB = 0,
    BMP_BITFIELDS = 3,
    BMP_ALPHA_BITFIELDS = 6,
};

static uint8_t *row_buffer(int width) { return (uint8_t *)malloc((size_t)width * 4); }

// --- PNG: every kind expanded to 8-bit RGBA (16-bit scaled, grey spread,
// palette and transparency expanded).

static void png_failed(png_structp png, png_const_charp message) {
    snprintf((char *)png_get_error_ptr(png), CAUSE_LENGTH, "broken PNG: %s", message);
    png_longjmp(png, 1);
}

static void png_warned(png_structp, png_const_charp) {}

static bool read_png(FILE *file, picture_info *info, bool decode, int out_w, int out_h,
                     char *cause) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, cause, png_failed, png_warned);
    png_infop png_info = png ? png_create_info_struct(png) : 0;
    uint8_t *volatile pixels = 0;
    bool volatile done = false;
    if (!png_info)
        snprintf(cause, CAUSE_LENGTH, "out of memory");
    else if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_user_limits(png, PNG_USER_WIDTH_MAX, PNG_USER_HEIGHT_MAX);
        png_read_info(png, png_info);
        info->width = (int)png_get_image_width(png, png_info);
        info->height = (int)png_get_image_height(png, png_info);
        info->whole = png_get_interlace_type(png, png_info) != PNG_INTERLACE_NONE;
        done = !decode;
        if (decode) {
            png_set_expand(png);
            png_set_scale_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
            int passes = png_set_interlace_handling(png);
            png_read_update_info(png, png_info);
            int w = info->width, h = info->height;
            pixels = (uint8_t *)malloc((size_t)w * 4 * (info->whole ? h : 1));
            if (!pixels || !fit_begin(w, h, out_w, out_h)) {
                snprintf(cause, CAUSE_LENGTH, "out of memory");
            } else if (info->whole) {
                for (int pass = 0; pass < passes; pass++)
                    for (int y = 0; y < h; y++)
                        png_read_row(png, pixels + (size_t)y * w * 4, 0);
                for (int y = 0; y < h; y++)
                    fit_row(y, pixels + (size_t)y * w * 4);
                done = true;
            } else {
                for (int y = 0; y < h; y++) {
                    png_read_row(png, pixels, 0);
                    fit_row(y, pixels);
                }
                done = true;
            }
        }
    }
    free(pixels);
    png_destroy_read_struct(png ? &png : 0, png_info ? &png_info : 0, 0);
    return done;
}

// --- JPEG: RGB, grey or CMYK; its EXIF orientation; decoded at the smallest
// of the library's scales (M/8) that keeps at least twice the fitted size
// (four times for a progressive one):
// the work then grows with what is shown, and the fit still has detail to
// filter (at the fitted size itself the DCT keeps little more than each
// block's average).

struct jpeg_failure {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char *cause;
};

static void jpeg_failed(j_common_ptr jpeg) {
    jpeg_failure *failure = (jpeg_failure *)jpeg->err;
    char text[JMSG_LENGTH_MAX];
    jpeg->err->format_message(jpeg, text);
    bool memory =
        jpeg->err->msg_code == JERR_OUT_OF_MEMORY || jpeg->err->msg_code == JERR_NO_BACKING_STORE;
    if (jpeg->err->msg_code == JERR_BAD_PRECISION)
        snprintf(failure->cause, CAUSE_LENGTH,
                 "a JPEG of %d bits a sample, which the maker does not read (it reads 8)",
                 ((j_decompress_ptr)jpeg)->data_precision);
    else if (memory)
        snprintf(failure->cause, CAUSE_LENGTH,
                 "the JPEG needs more than the %d MiB the maker allows its decoder",
                 MAX_DECODER_MEMORY >> 20);
    else
        snprintf(failure->cause, CAUSE_LENGTH, "broken JPEG: %.140s", text);
    longjmp(failure->jump, 1);
}

// Warnings (damaged data the library reads past) are counted, not printed.
static void jpeg_quiet(j_common_ptr jpeg, int level) {
    if (level < 0) jpeg->err->num_warnings++;
}

static unsigned exif_number(const uint8_t *p, int bytes, bool big_endian) {
    unsigned value = 0;
    for (int i = 0; i < bytes; i++)
        value |= (unsigned)p[big_endian ? i : bytes - 1 - i] << (8 * (bytes - 1 - i));
    return value;
}

// The orientation tag of the first image directory of an EXIF block: a
// TIFF header ("II" or "MM", 42, the directory's offset), then 12-byte
// entries of tag, type, count and value.
static int exif_orientation(const uint8_t *data, unsigned length) {
    if (length < 14 || memcmp(data, "Exif\0\0", 6) != 0) return 1;
    const uint8_t *tiff = data + 6;
    unsigned size = length - 6;
    bool big = tiff[0] == 'M';
    unsigned directory = exif_number(tiff + 4, 4, big);
    if (directory > size - 2) return 1;
    unsigned entries = exif_number(tiff + directory, 2, big);
    for (unsigned i = 0; i < entries; i++) {
        unsigned at = directory + 2 + i * 12;
        if (at + 12 > size) break;
        if (exif_number(tiff + at, 2, big) == EXIF_ORIENTATION_TAG) {
            unsigned value = exif_number(tiff + at + 8, 2, big);
            return value >= 1 && value <= 8 ? (int)value : 1;
        }
    }
    return 1;
}

// CMYK as the library gives it: Adobe's files store it inverted.
static void cmyk_to_rgba(uint8_t *row, int width, bool inverted) {
    for (int x = 0; x < width; x++, row += 4) {
        int k = inverted ? row[3] : 255 - row[3];
        for (int c = 0; c < 3; c++)
            row[c] = (uint8_t)((inverted ? row[c] : 255 - row[c]) * k / 255);
        row[3] = 255;
    }
}

// The eighths of the size to decode at, keeping margin times the fitted size.
static int jpeg_eighths(int w, int h, int out_w, int out_h, int margin) {
    int eighths = 1;
    while (eighths < JPEG_EIGHTHS &&
           (((long)w * eighths + JPEG_EIGHTHS - 1) / JPEG_EIGHTHS < (long)margin * out_w ||
            ((long)h * eighths + JPEG_EIGHTHS - 1) / JPEG_EIGHTHS < (long)margin * out_h))
        eighths++;
    return eighths;
}

static bool read_jpeg(FILE *file, picture_info *info, bool decode, int out_w, int out_h,
                      char *cause) {
    jpeg_decompress_struct jpeg;
    jpeg_failure failure;
    uint8_t *volatile row = 0;
    bool volatile done = false;
    jpeg.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_failed;
    failure.manager.emit_message = jpeg_quiet;
    failure.cause = cause;
    jpeg_create_decompress(&jpeg);
    if (setjmp(failure.jump) == 0) {
        jpeg.mem->max_memory_to_use = MAX_DECODER_MEMORY;
        jpeg_stdio_src(&jpeg, file);
        jpeg_save_markers(&jpeg, EXIF_MARKER, 0xffff);
        jpeg_read_header(&jpeg, TRUE);
        info->width = (int)jpeg.image_width;
        info->height = (int)jpeg.image_height;
        info->whole = jpeg.progressive_mode;
        info->orientation = 1;
        for (jpeg_saved_marker_ptr m = jpeg.marker_list; m; m = m->next)
            if (m->marker == EXIF_MARKER)
                info->orientation = exif_orientation(m->data, m->data_length);
        done = !decode;
        if (decode) {
            bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
            jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
            // A progressive JPEG's time goes into reading its coefficients
            // whatever the scale: decoded larger, and averaged by the fit,
            // it measured closer to the picture (0.9948 against 0.9919 at
            // 2/8 on a 5640x3172 photo) for the same time.
            int margin = jpeg.progressive_mode ? PROGRESSIVE_MARGIN : DECODE_MARGIN;
            jpeg.scale_num =
                (unsigned)jpeg_eighths(info->width, info->height, out_w, out_h, margin);
            jpeg.scale_denom = JPEG_EIGHTHS;
            jpeg_start_decompress(&jpeg);
            int w = (int)jpeg.output_width, h = (int)jpeg.output_height;
            row = row_buffer(w);
            if (!row || !fit_begin(w, h, out_w, out_h)) {
                snprintf(cause, CAUSE_LENGTH, "out of memory");
            } else {
                while ((int)jpeg.output_scanline < h) {
                    int y = (int)jpeg.output_scanline;
                    JSAMPROW rows[1] = {row};
                    jpeg_read_scanlines(&jpeg, rows, 1);
                    if (cmyk) cmyk_to_rgba(row, w, jpeg.saw_Adobe_marker);
                    fit_row(y, row);
                }
                jpeg_finish_decompress(&jpeg);
                if (failure.manager.num_warnings)
                    snprintf(cause, CAUSE_LENGTH,
                             "the JPEG's data is damaged or ends early; the program shows what "
                             "it holds");
                done = true;
            }
        }
    }
    free(row);
    jpeg_destroy_decompress(&jpeg);
    return done;
}

// --- WebP: decoded by the library straight into the size the fit needs
// (at least DECODE_MARGIN times the fitted size, the library's own scaling
// doing the rest), so a large picture needs no memory of its full size.

static uint8_t *read_all(FILE *file, size_t *length) {
    if (fseek(file, 0, SEEK_END) != 0) return 0;
    long size = ftell(file);
    if (size <= 0 || fseek(file, 0, SEEK_SET) != 0) return 0;
    uint8_t *data = (uint8_t *)malloc((size_t)size);
    if (data && fread(data, 1, (size_t)size, file) != (size_t)size) {
        free(data);
        return 0;
    }
    *length = (size_t)size;
    return data;
}

static bool read_webp(FILE *file, picture_info *info, bool decode, int out_w, int out_h,
                      char *cause) {
    uint8_t head[WEBP_PROBE_SIZE];
    size_t got = fread(head, 1, sizeof head, file);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(head, got, &config.input) != VP8_STATUS_OK) {
        snprintf(cause, CAUSE_LENGTH, "broken WebP header");
        return false;
    }
    info->width = config.input.width;
    info->height = config.input.height;
    if (config.input.has_animation) {
        snprintf(cause, CAUSE_LENGTH, "an animated WebP, which the maker does not read");
        return false;
    }
    if (!decode) return true;
    int w = info->width, h = info->height;
    if (w > DECODE_MARGIN * out_w && h > DECODE_MARGIN * out_h) {
        w = DECODE_MARGIN * out_w, h = DECODE_MARGIN * out_h;
        config.options.use_scaling = 1;
        config.options.scaled_width = w;
        config.options.scaled_height = h;
    }
    config.output.colorspace = MODE_RGBA;
    size_t length = 0;
    uint8_t *data = read_all(file, &length);
    bool decoded = data && WebPDecode(data, length, &config) == VP8_STATUS_OK;
    free(data);
    const WebPRGBABuffer *pixels = &config.output.u.RGBA;
    bool done = decoded && fit_begin(w, h, out_w, out_h);
    if (done)
        for (int y = 0; y < h; y++)
            fit_row(y, pixels->rgba + (size_t)y * pixels->stride);
    else
        snprintf(cause, CAUSE_LENGTH, decoded ? "out of memory" : "broken WebP data");
    WebPFreeDecBuffer(&config.output);
    return done;
}

// --- BMP: uncompressed 1, 4, 8, 16, 24 and 32 bits a pixel, rows bottom up
// (or top down when the height is negative), each padded to 4 bytes.

struct bmp_layout {
    long data;
    int width, height, bits;
    bool top_down;
    uint32_t masks[4];  // red, green, blue, alpha
    uint8_t palette[256][4];
};

static unsigned little(const uint8_t *p, int bytes) { return exif_number(p, bytes, false); }

static bool read_bmp_layout(FILE *file, bmp_layout *bmp, char *cause) {
    uint8_t header[BMP_HEADER_SIZE + 124];
    memset(header, 0, sizeof header);
    size_t got = fread(header, 1, sizeof header, file);
    unsigned info_size = little(header + 14, 4);
    if (got < BMP_HEADER_SIZE + BMP_CORE_SIZE ||
        (info_size != BMP_CORE_SIZE && info_size < BMP_INFO_SIZE)) {
        snprintf(cause, CAUSE_LENGTH, "broken BMP header");
        return false;
    }
    const uint8_t *dib = header + BMP_HEADER_SIZE;
    bool core = info_size == BMP_CORE_SIZE;
    bmp->data = little(header + 10, 4);
    bmp->width = core ? (int)little(dib + 4, 2) : (int)little(dib + 4, 4);
    int height = core ? (int)little(dib + 6, 2) : (int)little(dib + 8, 4);
    // A top-down picture stores its height negated; the most negative
    // height has no positive counterpart and is refused with the others.
    bmp->top_down = height < 0;
    bmp->height = height == INT_MIN ? 0 : height < 0 ? -height : height;
    bmp->bits = (int)little(dib + (core ? 10 : 14), 2);
    unsigned compression = core ? (unsigned)BMP_RGB : little(dib + 16, 4);
    bool bitfields = compression == BMP_BITFIELDS || compression == BMP_ALPHA_BITFIELDS;
    if (compression != BMP_RGB && !bitfields) {
        snprintf(cause, CAUSE_LENGTH, "a compressed BMP (method %u), which the maker does not read",
                 compression);
        return false;
    }
    bool known_bits = bmp->bits == 1 || bmp->bits == 4 || bmp->bits == 8 || bmp->bits == 16 ||
                      bmp->bits == 24 || bmp->bits == 32;
    if (!known_bits) {
        snprintf(cause, CAUSE_LENGTH, "a BMP of %d bits a pixel, which the maker does not read",
                 bmp->bits);
        return false;
    }
    if (bmp->width <= 0 || bmp->height <= 0) {
        snprintf(cause, CAUSE_LENGTH, "broken BMP header: %dx%d pixels", bmp->width, height);
        return false;
    }
    static const uint32_t rgb555[4] = {0x7c00, 0x03e0, 0x001f, 0};
    static const uint32_t rgb888[4] = {0xff0000, 0x00ff00, 0x0000ff, 0};
    memcpy(bmp->masks, bmp->bits == 16 ? rgb555 : rgb888, sizeof bmp->masks);
    if (bitfields)
        for (int i = 0; i < 3; i++)
            bmp->masks[i] = little(header + BMP_HEADER_SIZE + BMP_INFO_SIZE + 4 * i, 4);
    if (bitfields && (info_size >= BMP_ALPHA_INFO_SIZE || compression == BMP_ALPHA_BITFIELDS))
        bmp->masks[3] = little(header + BMP_HEADER_SIZE + BMP_INFO_SIZE + 12, 4);
    if (bmp->bits <= 8) {
        int entry = core ? 3 : 4;
        unsigned used = core ? 0 : little(dib + 32, 4);
        int colours = used && used <= 256u ? (int)used : 1 << bmp->bits;
        memset(bmp->palette, 0, sizeof bmp->palette);
        if (fseek(file, BMP_HEADER_SIZE + (long)info_size, SEEK_SET) != 0) return false;
        for (int i = 0; i < colours; i++)
            if (fread(bmp->palette[i], 1, entry, file) != (size_t)entry) break;
    }
    return true;
}

// A component through its mask, spread to 8 bits.
static uint8_t masked(uint32_t pixel, uint32_t mask) {
    if (!mask) return 255;
    int shift = 0;
    while (!(mask >> shift & 1))
        shift++;
    uint32_t top = mask >> shift, value = (pixel & mask) >> shift;
    return (uint8_t)(value * 255 / top);
}

static void bmp_row_to_rgba(const bmp_layout *bmp, const uint8_t *in, uint8_t *out) {
    for (int x = 0; x < bmp->width; x++, out += 4) {
        if (bmp->bits <= 8) {
            int per_byte = 8 / bmp->bits, shift = 8 - bmp->bits * (x % per_byte + 1);
            int index = in[x / per_byte] >> shift & ((1 << bmp->bits) - 1);
            const uint8_t *c = bmp->palette[index];
            out[0] = c[2], out[1] = c[1], out[2] = c[0], out[3] = 255;
        } else if (bmp->bits == 24) {
            const uint8_t *c = in + 3 * x;
            out[0] = c[2], out[1] = c[1], out[2] = c[0], out[3] = 255;
        } else {
            uint32_t pixel = little(in + x * bmp->bits / 8, bmp->bits / 8);
            for (int c = 0; c < 4; c++)
                out[c] = masked(pixel, bmp->masks[c]);
        }
    }
}

static bool read_bmp(FILE *file, picture_info *info, bool decode, int out_w, int out_h,
                     char *cause) {
    bmp_layout bmp;
    if (!read_bmp_layout(file, &bmp, cause)) return false;
    info->width = bmp.width;
    info->height = bmp.height;
    if (!decode) return true;
    size_t stride = ((size_t)bmp.width * bmp.bits + 31) / 32 * 4;
    uint8_t *in = (uint8_t *)malloc(stride), *row = row_buffer(bmp.width);
    bool done = in && row && fit_begin(bmp.width, bmp.height, out_w, out_h);
    if (!done) snprintf(cause, CAUSE_LENGTH, "out of memory");
    for (int y = 0; done && y < bmp.height; y++) {
        if (fseek(file, bmp.data + (long)(stride * y), SEEK_SET) != 0 ||
            fread(in, 1, stride, file) != stride) {
            snprintf(cause, CAUSE_LENGTH, "broken BMP: its pixels end early");
            done = false;
            break;
        }
        bmp_row_to_rgba(&bmp, in, row);
        fit_row(bmp.top_down ? y : bmp.height - 1 - y, row);
    }
    free(in);
    free(row);
    return done;
}

// --- GIF: the first image on its logical screen, as a viewer shows the
// first frame: where it covers nothing, and at its transparent colour, the
// screen is clear (composed over black).

static const int interlace_start[] = {0, 4, 2, 1}, interlace_step[] = {8, 8, 4, 2};

// The part of the first image that lies on the logical screen: its columns
// and rows from the image's top left corner, none when it lies off it. An
// image may claim up to 65535x65535 pixels whatever the screen's size, so
// only this part is kept.
static void visible_part(const GifFileType *gif, int *columns, int *rows) {
    const GifImageDesc *d = &gif->Image;
    *columns = d->Width < gif->SWidth - d->Left ? d->Width : gif->SWidth - d->Left;
    *rows = d->Height < gif->SHeight - d->Top ? d->Height : gif->SHeight - d->Top;
    if (*columns < 0) *columns = 0;
    if (*rows < 0) *rows = 0;
}

// How many image rows, in the order the data holds them (the four passes
// of an interlaced image), are decoded to reach the last of the first rows
// that lie on the screen; the rest is never decoded.
static long rows_to_decode(const GifImageDesc *d, int rows) {
    if (!d->Interlace) return rows;
    long order = 0, last = 0;
    for (int pass = 0; pass < 4; pass++)
        for (int y = interlace_start[pass]; y < d->Height; y += interlace_step[pass]) {
            order++;
            if (y < rows) last = order;
        }
    return last;
}

// Reads the image's rows in their order through one line of the image's
// width, up to the last that lies on the screen, keeping the visible part's
// columns of its visible rows in *indices (columns x rows).
static bool read_image_rows(GifFileType *gif, uint8_t *indices, int columns, int rows) {
    const GifImageDesc *d = &gif->Image;
    long left = rows_to_decode(d, rows);
    uint8_t *line = (uint8_t *)malloc((size_t)d->Width);
    if (!line) return false;
    for (int pass = 0; pass < (d->Interlace ? 4 : 1); pass++)
        for (int y = d->Interlace ? interlace_start[pass] : 0; y < d->Height && left > 0;
             y += d->Interlace ? interlace_step[pass] : 1, left--) {
            if (DGifGetLine(gif, line, d->Width) != GIF_OK) {
                free(line);
                return true;  // a picture cut short shows what it has
            }
            if (y < rows) memcpy(indices + (size_t)y * columns, line, (size_t)columns);
        }
    free(line);
    return true;
}

// The first image's visible part; false with cause filled, or left empty
// for a GIF broken before it, when there is none. An image whose visible
// rows lie behind more pixels than the maker decodes is refused.
static bool read_first_image(GifFileType *gif, uint8_t **indices, int *transparent, char *cause) {
    GifRecordType type;
    *transparent = NO_TRANSPARENT_COLOR;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType *block;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                DGifExtensionToGCB(block[0], block + 1, &control);
                *transparent = control.TransparentColor;
            }
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) return false;
            const GifImageDesc *d = &gif->Image;
            if (d->Width <= 0 || d->Height <= 0) return false;
            int columns, rows;
            visible_part(gif, &columns, &rows);
            double decoded = (double)rows_to_decode(d, rows) * d->Width;
            if (decoded > MAX_PICTURE_PIXELS) {
                snprintf(cause, CAUSE_LENGTH,
                         "its image of %dx%d pixels needs %.0f million decoded to show the "
                         "screen; the maker decodes up to %d million",
                         d->Width, d->Height, decoded / 1e6, MAX_PICTURE_PIXELS / 1000000);
                return false;
            }
            *indices = (uint8_t *)calloc((size_t)columns * rows + 1, 1);
            if (!*indices) return false;
            return read_image_rows(gif, *indices, columns, rows);
        }
    }
    return false;
}

static void compose_gif_row(GifFileType *gif, const uint8_t *indices, int transparent, int y,
                            uint8_t *row) {
    const GifImageDesc *d = &gif->Image;
    const ColorMapObject *map = d->ColorMap ? d->ColorMap : gif->SColorMap;
    int columns, rows;
    visible_part(gif, &columns, &rows);
    memset(row, 0, (size_t)gif->SWidth * 4);
    if (y < d->Top || y >= d->Top + rows || !map) return;
    const uint8_t *in = indices + (size_t)(y - d->Top) * columns;
    for (int x = 0; x < columns; x++) {
        int index = in[x];
        if (index == transparent || index >= map->ColorCount) continue;
        uint8_t *out = row + (size_t)(d->Left + x) * 4;
        out[0] = map->Colors[index].Red;
        out[1] = map->Colors[index].Green;
        out[2] = map->Colors[index].Blue;
        out[3] = 255;
    }
}

// The library reads the GIF through the file the maker opened.
static int read_gif_bytes(GifFileType *gif, GifByteType *bytes, int count) {
    return (int)fread(bytes, 1, (size_t)count, (FILE *)gif->UserData);
}

static bool read_gif(FILE *file, picture_info *info, bool decode, int out_w, int out_h,
                     char *cause) {
    int error = 0;
    GifFileType *gif = DGifOpen(file, read_gif_bytes, &error);
    if (!gif) {
        snprintf(cause, CAUSE_LENGTH, "broken GIF: %s", GifErrorString(error));
        return false;
    }
    info->width = gif->SWidth;
    info->height = gif->SHeight;
    uint8_t *indices = 0, *row = 0;
    int transparent;
    bool done = !decode;
    if (decode) {
        row = row_buffer(gif->SWidth);
        cause[0] = 0;
        if (!read_first_image(gif, &indices, &transparent, cause)) {
            if (!cause[0]) snprintf(cause, CAUSE_LENGTH, "broken GIF: no image to read");
        } else if (!row || !fit_begin(gif->SWidth, gif->SHeight, out_w, out_h))
            snprintf(cause, CAUSE_LENGTH, "out of memory");
        else {
            for (int y = 0; y < gif->SHeight; y++) {
                compose_gif_row(gif, indices, transparent, y, row);
                fit_row(y, row);
            }
            done = true;
        }
    }
    free(indices);
    free(row);
    DGifCloseFile(gif, &error);
    return done;
}

// --- The format's reader, for a probe (decode false) or a decode, from the
// file's start.

static bool read_picture(FILE *file, picture_info *info, bool decode, int out_w, int out_h,
                         char *cause) {
    if (fseek(file, 0, SEEK_SET) != 0) {
        snprintf(cause, CAUSE_LENGTH, "%s", strerror(errno));
        return false;
    }
    bool done = false;
    switch (info->format) {
    case FORMAT_PNG: done = read_png(file, info, decode, out_w, out_h, cause); break;
    case FORMAT_JPEG: done = read_jpeg(file, info, decode, out_w, out_h, cause); break;
    case FORMAT_WEBP: done = read_webp(file, info, decode, out_w, out_h, cause); break;
    case FORMAT_BMP: done = read_bmp(file, info, decode, out_w, out_h, cause); break;
    case FORMAT_GIF: done = read_gif(file, info, decode, out_w, out_h, cause); break;
    }
    if (!done) fit_abandon();
    return done;
}

bool probe_picture(FILE *file, picture_info *info, char *cause) {
    info->orientation = 1;
    info->whole = false;
    return read_picture(file, info, false, 0, 0, cause);
}

bool decode_picture(FILE *file, const picture_info *info, int out_width, int out_height,
                    char *cause) {
    picture_info copy = *info;
    return read_picture(file, &copy, true, out_width, out_height, cause);
}
