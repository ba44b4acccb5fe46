// Whole-process peer: decodes one GIF file to memory with stb_image and
// exits. Sums the pixels so that the decode cannot be skipped.
//   stb_program FILE.GIF
#include <stdio.h>

// Where the pixel sum goes, so that the compiler keeps the loop.
volatile unsigned pixel_sum;

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: stb_program FILE.GIF\n");
        return 2;
    }
    int width, height, channels;
    unsigned char *pixels = stbi_load(argv[1], &width, &height, &channels, 0);
    if (!pixels) return 1;
    unsigned sum = 0;
    long size = (long)width * height * channels;
    for (long p = 0; p < size; p++)
        sum += pixels[p];
    stbi_image_free(pixels);
    pixel_sum = sum;
    return 0;
}
