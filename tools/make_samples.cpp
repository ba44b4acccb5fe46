// make_samples: draws the project's sample pictures and writes them as GIF
// files into a folder: AURORA.GIF (320x200), EMBERS.GIF (640x480) and
// TILES.GIF (800x600, interlaced), plus SHOW.LST naming all three.
//
//   make_samples FOLDER
#include <gif_lib.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

struct picture {
    int width, height;
    std::vector<uint8_t> pixels;
    GifColorType palette[256];
    int colours;
    bool interlaced;
};

static uint8_t clamp_byte(double v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Night sky with curtains of light: colour index = brightness of the curtain
// at that point, on a palette from deep blue through green to pale cyan.
static picture aurora() {
    picture p{320, 200, std::vector<uint8_t>(320 * 200), {}, 256, false};
    for (int i = 0; i < 256; i++) {
        double t = i / 255.0;
        p.palette[i] = {clamp_byte(20 + 120 * t * t), clamp_byte(10 + 245 * t),
                        clamp_byte(50 + 150 * t)};
    }
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            double wave = sin(x * 0.045 + sin(x * 0.013) * 2.0) * 22 + 70;
            double band = exp(-fabs(y - wave) / 18.0) * (0.6 + 0.4 * sin(x * 0.11));
            double sky = 0.05 + y / 1600.0;
            bool star = (((unsigned)x * 73856093u) ^ ((unsigned)y * 19349663u)) % 389 == 0;
            double v = band * 0.9 + sky + (star && band < 0.2 ? 0.6 : 0);
            p.pixels[y * p.width + x] = clamp_byte(v * 255);
        }
    }
    return p;
}

// Glowing rings: distance from three centres folded into a warm palette.
static picture embers() {
    picture p{640, 480, std::vector<uint8_t>(640 * 480), {}, 256, false};
    for (int i = 0; i < 256; i++) {
        double t = i / 255.0;
        p.palette[i] = {clamp_byte(255 * sqrt(t)), clamp_byte(255 * t * t),
                        clamp_byte(90 * t * t * t)};
    }
    const double cx[3] = {160, 470, 330}, cy[3] = {140, 180, 380};
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            double v = 0;
            for (int c = 0; c < 3; c++)
                v += sin(hypot(x - cx[c], y - cy[c]) * 0.06);
            p.pixels[y * p.width + x] = clamp_byte((v + 3) / 6 * 255);
        }
    }
    return p;
}

// Quarter-circle tiles turned by a fixed pseudo-random rule, in 16 colours.
static picture tiles() {
    picture p{800, 600, std::vector<uint8_t>(800 * 600), {}, 16, true};
    for (int i = 0; i < 16; i++)
        p.palette[i] = {clamp_byte(40 + 13 * i), clamp_byte(60 + 11 * (15 - i)),
                        clamp_byte(120 + 8 * i)};
    const int size = 40;
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            int tx = x / size, ty = y / size;
            bool turned = ((tx * 7 + ty * 13 + tx * ty) % 5) < 2;
            int lx = x % size, ly = y % size;
            if (turned) lx = size - 1 - lx;
            double d1 = hypot(lx, ly), d2 = hypot(size - lx, size - ly);
            bool on_arc = fabs(d1 - size / 2.0) < 5 || fabs(d2 - size / 2.0) < 5;
            int shade = (tx + ty) % 8;
            p.pixels[y * p.width + x] = (uint8_t)(on_arc ? 15 - shade / 2 : shade);
        }
    }
    return p;
}

// Rows in the order the file stores them: all rows for a plain picture, the
// four interlace passes for an interlaced one.
static std::vector<int> row_order(const picture &p) {
    std::vector<int> rows;
    if (!p.interlaced) {
        for (int y = 0; y < p.height; y++)
            rows.push_back(y);
        return rows;
    }
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (int y = start[pass]; y < p.height; y += step[pass])
            rows.push_back(y);
    return rows;
}

static bool write_gif(const picture &p, const std::string &path) {
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    int bits = p.colours <= 16 ? 4 : 8;
    ColorMapObject *map = GifMakeMapObject(1 << bits, p.palette);
    bool ok = EGifPutScreenDesc(gif, p.width, p.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, p.width, p.height, p.interlaced, nullptr) == GIF_OK;
    for (int y : row_order(p)) {
        if (!ok) break;
        ok = EGifPutLine(gif, (GifPixelType *)&p.pixels[y * p.width], p.width) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_samples FOLDER\n");
        return 1;
    }
    std::string folder = argv[1];
    const struct {
        const char *name;
        picture (*draw)();
    } samples[] = {{"AURORA.GIF", aurora}, {"EMBERS.GIF", embers}, {"TILES.GIF", tiles}};
    std::string list;
    for (const auto &s : samples) {
        if (!write_gif(s.draw(), folder + "/" + s.name)) {
            fprintf(stderr, "make_samples: cannot write %s/%s\n", folder.c_str(), s.name);
            return 1;
        }
        list += std::string(s.name) + "\r\n";
    }
    FILE *f = fopen((folder + "/SHOW.LST").c_str(), "wb");
    if (!f || fputs(list.c_str(), f) < 0 || fclose(f) != 0) {
        fprintf(stderr, "make_samples: cannot write %s/SHOW.LST\n", folder.c_str());
        return 1;
    }
    return 0;
}
