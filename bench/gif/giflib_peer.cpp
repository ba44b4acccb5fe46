// giflib's whole-file decode, in a file of its own: its GIF_OK macro would
// clash with the decoder's result codes.
#include <gif_lib.h>

bool giflib_slurp(const char *path) {
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path, &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK;
    DGifCloseFile(gif, &error);
    return ok;
}
