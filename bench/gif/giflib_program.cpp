// Whole-process peer: decodes one GIF file to memory with giflib and exits.
// Sums the pixels so that the decode cannot be skipped.
//   giflib_program FILE.GIF
#include <gif_lib.h>
#include <stdio.h>

// Where the pixel sum goes, so that the compiler keeps the loop.
volatile unsigned pixel_sum;

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: giflib_program FILE.GIF\n");
        return 2;
    }
    int error = 0;
    GifFileType *gif = DGifOpenFileName(argv[1], &error);
    if (!gif) return 1;
    bool ok = DGifSlurp(gif) == GIF_OK;
    unsigned sum = 0;
    for (int i = 0; ok && i < gif->ImageCount; i++) {
        const SavedImage &image = gif->SavedImages[i];
        long size = (long)image.ImageDesc.Width * image.ImageDesc.Height;
        for (long p = 0; p < size; p++)
            sum += image.RasterBits[p];
    }
    DGifCloseFile(gif, &error);
    pixel_sum = sum;
    return ok ? 0 : 1;
}
