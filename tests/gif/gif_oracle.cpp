#include "gif_oracle.h"

#include <gif_lib.h>
#include <string.h>

#include <algorithm>

namespace {

struct memory_reader {
    const bytes *data;
    size_t at;
};

int read_memory(GifFileType *file, GifByteType *out, int count) {
    auto *reader = static_cast<memory_reader *>(file->UserData);
    size_t n = std::min((size_t)count, reader->data->size() - reader->at);
    memcpy(out, reader->data->data() + reader->at, n);
    reader->at += n;
    return (int)n;
}

// The r + 1 top bits of c spread over 0..63 (the levels the format's colour
// resolution allows), or c / 4 when the table is deeper than the resolution.
struct level_rule {
    int mask, multiplier, shift;
};
const level_rule level_rules[8] = {{128, 63, 7}, {192, 21, 6}, {224, 9, 5}, {240, 17, 6},
                                   {248, 33, 7}, {252, 1, 2},  {252, 1, 2}, {252, 1, 2}};

void load_dac(std::vector<uint8_t> &dac, const ColorMapObject *map, int resolution) {
    if (!map) return;
    for (int i = 0; i < map->ColorCount; i++) {
        const GifColorType &c = map->Colors[i];
        dac[(size_t)i * 3 + 0] = dac_component(c.Red, map->BitsPerPixel, resolution);
        dac[(size_t)i * 3 + 1] = dac_component(c.Green, map->BitsPerPixel, resolution);
        dac[(size_t)i * 3 + 2] = dac_component(c.Blue, map->BitsPerPixel, resolution);
    }
}

// Centred origin, truncating toward zero.
int origin(int screen, int logical, int scale, int position) {
    return position != -1 ? position : (screen - logical * scale) / 2;
}

void paint(expected_screen &out, int x, int y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < out.width && y < out.height)
        out.pixels[(size_t)y * out.width + x] = index;
}

}  // namespace

uint8_t dac_component(uint8_t c, int bits, int resolution) {
    level_rule rule = (resolution + 1) * 3 >= bits ? level_rules[resolution] : level_rules[7];
    return (uint8_t)(((c & rule.mask) * rule.multiplier) >> rule.shift);
}

expected_screen giflib_screen(const bytes &data, int screen_w, int screen_h, int x, int y,
                              bool autoscale, const std::vector<uint8_t> &dac_before) {
    expected_screen out;
    memory_reader reader{&data, 0};
    int error = 0;
    GifFileType *gif = DGifOpen(&reader, read_memory, &error);
    if (!gif) {
        out.error = GifErrorString(error);
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return out;
    }
    out.decoded = true;
    out.width = screen_w;
    out.height = screen_h;
    out.pixels.assign((size_t)screen_w * screen_h, 0);
    out.dac = dac_before;

    int lw = gif->SWidth, lh = gif->SHeight, scale = 1;
    if (autoscale && lw > 0 && lh > 0) scale = std::max(1, std::min(screen_w / lw, screen_h / lh));
    int x0 = origin(screen_w, lw, scale, x), y0 = origin(screen_h, lh, scale, y);
    int resolution = gif->SColorResolution - 1;
    load_dac(out.dac, gif->SColorMap, resolution);

    int background = gif->SBackGroundColor;
    for (int sy = 0; sy < screen_h; sy++)
        for (int sx = 0; sx < screen_w; sx++) {
            bool inside = sx >= x0 && sx < x0 + lw * scale && sy >= y0 && sy < y0 + lh * scale;
            if (!inside) paint(out, sx, sy, (uint8_t)background);
        }

    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage &image = gif->SavedImages[i];
        const GifImageDesc &d = image.ImageDesc;
        load_dac(out.dac, d.ColorMap, resolution);
        for (int r = 0; r < d.Height; r++)
            for (int c = 0; c < d.Width; c++) {
                uint8_t index = image.RasterBits[(size_t)r * d.Width + c];
                for (int dy = 0; dy < scale; dy++)
                    for (int dx = 0; dx < scale; dx++)
                        paint(out, x0 + (d.Left + c) * scale + dx, y0 + (d.Top + r) * scale + dy,
                              index);
            }
    }
    DGifCloseFile(gif, &error);
    return out;
}
