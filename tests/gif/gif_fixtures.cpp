#include "gif_fixtures.h"

#include <dirent.h>
#include <string.h>

#include <algorithm>

gif_spec noise_picture(int width, int height, int bits, uint32_t seed) {
    gif_spec spec;
    spec.width = (uint16_t)width;
    spec.height = (uint16_t)height;
    spec.global_bits = bits;
    spec.global_table = make_colour_table(bits, (int)seed);
    gif_image_spec image;
    image.width = (uint16_t)width;
    image.height = (uint16_t)height;
    image.min_code_size = bits < 2 ? 2 : bits;
    image.pixels = noise_pixels(width * height, 1 << bits, seed);
    spec.images.push_back(image);
    return spec;
}

gif_spec overlong_pixel_picture(int extra_codes) {
    gif_spec spec = noise_picture(1, 1, 2, 1);
    std::vector<int> &codes = spec.images[0].codes;
    codes = {4, 1};  // code size 2: clear 4, end 5, first free code 6
    for (int code = 6; code < 4096; code++)
        codes.push_back(code);
    codes.insert(codes.end(), (size_t)extra_codes, 4095);
    codes.push_back(5);
    return spec;
}

gif_spec clear_flood_picture(int clears, int bits) {
    gif_spec spec = noise_picture(37, 23, bits, 5);
    gif_image_spec &image = spec.images[0];
    image.codes.assign((size_t)clears, 1 << image.min_code_size);
    std::vector<int> picture = lzw_codes(image.pixels, image.min_code_size, table_full::clear);
    image.codes.insert(image.codes.end(), picture.begin(), picture.end());
    return spec;
}

gif_spec longest_string_picture(int width, int height, int images) {
    gif_spec spec;
    spec.width = (uint16_t)width;
    spec.height = (uint16_t)height;
    spec.global_bits = 2;
    spec.global_table = make_colour_table(2, 1);
    gif_image_spec image;
    image.width = (uint16_t)width;
    image.height = (uint16_t)height;
    image.min_code_size = 2;
    image.codes = {4, 1};  // clear 4, end 5; code k then stands for k - 4 pixels
    int64_t pixels = 1;
    for (int code = 6; code < 4096; code++) {
        image.codes.push_back(code);
        pixels += code - 4;
    }
    for (; pixels < (int64_t)width * height; pixels += 4095 - 4)
        image.codes.push_back(4095);
    image.codes.push_back(5);
    spec.images.assign((size_t)images, image);
    return spec;
}

gif_spec growing_string_picture(int images) {
    gif_spec spec = longest_string_picture(1, 65535, 0);
    gif_image_spec image;
    image.width = 1;
    image.height = 65535;
    image.min_code_size = 2;
    image.codes = {4, 1};
    int code = 6;
    for (int pixels = 1; pixels < 65535; pixels += code++ - 4)
        image.codes.push_back(code);
    image.codes.push_back(5);
    spec.images.assign((size_t)images, image);
    return spec;
}

gif_spec noise_window_picture(int width, int height, int left, int top, int right, int bottom) {
    gif_spec spec = noise_picture(width, height, 2, 3);
    bytes noise = noise_pixels(width * height, 3, 4);
    bytes &pixels = spec.images[0].pixels;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            bool inside = x >= left && x < right && y >= top && y < bottom;
            size_t i = (size_t)y * width + x;
            pixels[i] = inside ? noise[i] : 3;
        }
    return spec;
}

namespace {

// Rows of few colours in long runs: long strings and repeated codes.
bytes banded_pixels(int width, int height, int colours) {
    bytes pixels((size_t)width * height);
    for (int i = 0; i < width * height; i++)
        pixels[(size_t)i] = (uint8_t)((i / 97 + i / width) % colours);
    return pixels;
}

// Long runs that carry on across row ends, alternating with rows of noise:
// strings that continue a run, short strings up to the last pixels of a row.
bytes runs_and_noise(int width, int height, int colours, uint32_t seed) {
    bytes pixels = banded_pixels(width, height, colours);
    bytes noise = noise_pixels(width * height, colours, seed);
    for (int y = 1; y < height; y += 2)
        std::copy_n(noise.begin() + (ptrdiff_t)y * width, width,
                    pixels.begin() + (ptrdiff_t)y * width);
    return pixels;
}

}  // namespace

std::vector<oracle_case> own_fixtures() {
    std::vector<oracle_case> cases;
    for (int bits = 1; bits <= 8; bits++)
        cases.push_back({"noise_code_size_" + std::to_string(bits), [bits] {
                             return encode_gif(noise_picture(203, 151, bits, (uint32_t)bits));
                         }});
    for (int height = 1; height <= 17; height++)
        cases.push_back({"interlaced_height_" + std::to_string(height), [height] {
                             gif_spec spec = noise_picture(13, height, 4, (uint32_t)height);
                             spec.images[0].interlaced = true;
                             return encode_gif(spec);
                         }});
    cases.push_back({"deferred_clear", [] {
                         gif_spec spec = noise_picture(300, 190, 8, 11);
                         spec.images[0].when_full = table_full::defer;
                         return encode_gif(spec);
                     }});
    cases.push_back({"deferred_clear_small_code_size", [] {
                         gif_spec spec = noise_picture(300, 190, 3, 12);
                         spec.images[0].when_full = table_full::defer;
                         return encode_gif(spec);
                     }});
    cases.push_back({"one_colour_runs_past_many_rows", [] {
                         gif_spec spec = noise_picture(3, 190, 2, 1);
                         spec.images[0].pixels.assign(3 * 190, 2);
                         return encode_gif(spec);
                     }});
    cases.push_back({"long_strings_in_bands", [] {
                         gif_spec spec = noise_picture(257, 160, 3, 2);
                         spec.images[0].pixels = banded_pixels(257, 160, 8);
                         return encode_gif(spec);
                     }});
    cases.push_back({"one_byte_sub_blocks_87a_with_extensions", [] {
                         gif_spec spec = noise_picture(50, 40, 5, 3);
                         spec.version = "87a";
                         spec.extensions = true;
                         spec.images[0].sub_block_size = 1;
                         return encode_gif(spec);
                     }});
    cases.push_back({"no_trailer",
                     [] {
                         gif_spec spec = noise_picture(40, 30, 4, 4);
                         spec.trailer = false;
                         return encode_gif(spec);
                     },
                     MODE_320x200, -1, -1, 0, true});
    cases.push_back({"several_images_local_tables_of_other_sizes", [] {
                         gif_spec spec = noise_picture(200, 150, 8, 5);
                         for (int i = 0; i < 3; i++) {
                             gif_image_spec image;
                             image.left = (uint16_t)(20 + 50 * i);
                             image.top = (uint16_t)(10 + 30 * i);
                             image.width = (uint16_t)(61 + i);
                             image.height = (uint16_t)(47 - i);
                             image.local_bits = 2 + 2 * i;
                             image.local_table = make_colour_table(image.local_bits, 20 + i);
                             image.min_code_size = image.local_bits;
                             image.interlaced = i == 1;
                             image.pixels = noise_pixels(image.width * image.height,
                                                         1 << image.local_bits, (uint32_t)(30 + i));
                             spec.images.push_back(image);
                         }
                         return encode_gif(spec);
                     }});
    cases.push_back({"local_tables_converted_by_the_screen_resolution", [] {
                         gif_spec spec = noise_picture(64, 40, 3, 31);
                         spec.colour_resolution = 2;
                         for (int bits : {2, 6}) {
                             gif_image_spec image = spec.images[0];
                             image.local_bits = bits;
                             image.local_table = make_colour_table(bits, bits);
                             spec.images.push_back(image);
                         }
                         return encode_gif(spec);
                     }});
    cases.push_back({"images_outside_the_logical_screen_and_the_screen", [] {
                         gif_spec spec = noise_picture(300, 180, 4, 6);
                         spec.images[0].width = 100;
                         spec.images[0].height = 100;
                         spec.images[0].left = 250;
                         spec.images[0].top = 120;
                         spec.images[0].pixels = noise_pixels(100 * 100, 16, 7);
                         return encode_gif(spec);
                     }});
    cases.push_back({"background_margins_index_5", [] {
                         gif_spec spec = noise_picture(201, 99, 4, 8);
                         spec.background = 5;
                         return encode_gif(spec);
                     }});
    cases.push_back({"logical_screen_larger_than_the_screen", [] {
                         gif_spec spec = noise_picture(400, 250, 6, 9);
                         spec.background = 3;
                         return encode_gif(spec);
                     }});
    cases.push_back({"row_wider_than_the_row_buffer", [] {
                         gif_spec spec = noise_picture(2100, 12, 4, 10);
                         spec.background = 2;
                         return encode_gif(spec);
                     }});
    cases.push_back({"right_end_of_rows_as_wide_as_the_row_buffer",
                     [] {
                         gif_spec spec = noise_picture(2048, 16, 3, 18);
                         spec.images[0].pixels = runs_and_noise(2048, 16, 8, 18);
                         return encode_gif(spec);
                     },
                     MODE_320x200, 320 - 2048, -1});
    cases.push_back({"autoscale_by_3", [] { return encode_gif(noise_picture(101, 61, 4, 13)); },
                     MODE_320x200, -1, -1, 1});
    cases.push_back({"autoscale_with_margins_and_interlace",
                     [] {
                         gif_spec spec = noise_picture(150, 64, 4, 14);
                         spec.background = 7;
                         spec.images[0].interlaced = true;
                         return encode_gif(spec);
                     },
                     MODE_320x200, -1, -1, 1});
    cases.push_back({"placed_at_a_position",
                     [] {
                         gif_spec spec = noise_picture(100, 80, 4, 15);
                         spec.background = 9;
                         return encode_gif(spec);
                     },
                     MODE_320x200, 17, -1});
    cases.push_back({"centred_on_640x480",
                     [] {
                         gif_spec spec = noise_picture(477, 363, 8, 16);
                         spec.background = 5;
                         return encode_gif(spec);
                     },
                     MODE_640x480});
    cases.push_back({"oversized_on_800x600",
                     [] {
                         gif_spec spec = noise_picture(1280, 1024, 8, 17);
                         spec.background = 5;
                         return encode_gif(spec);
                     },
                     MODE_800x600, -1, -1, 1});
    cases.push_back({"pixels_past_a_one_pixel_image_autoscaled",
                     [] { return encode_gif(overlong_pixel_picture(2)); }, MODE_320x200, -1, -1,
                     1});
    cases.push_back({"clear_code_flood_before_the_pixels",
                     [] { return encode_gif(clear_flood_picture(40000, 2)); }});
    return cases;
}

std::vector<oracle_case> folder_fixtures(const std::string &folder, const std::string &prefix) {
    std::vector<oracle_case> cases;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return cases;
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir))
        if (strstr(entry->d_name, ".gif")) names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto &name : names) {
        std::string path = folder + "/" + name;
        bool large = name.rfind("large_", 0) == 0;
        cases.push_back({prefix + name.substr(0, name.size() - 4),
                         [path] { return read_file(path); },
                         (int16_t)(large ? MODE_640x480 : MODE_320x200)});
    }
    return cases;
}
