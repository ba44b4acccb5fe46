// SSIM and PSNR of two pictures of one size (PNG or anything libpng reads):
// SSIM with an 11x11 Gaussian window (sigma 1.5) per RGB channel on 8-bit
// values, averaged over the channels; PSNR over all RGB samples.
//   compare_pictures A.png B.png   prints "SSIM PSNR"
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { RADIUS = 5 };

static unsigned char *read_rgb(const char *path, int *w, int *h) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return 0;
    image.format = PNG_FORMAT_RGB;
    unsigned char *p = (unsigned char *)malloc(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, 0, p, 0, 0)) return 0;
    *w = image.width, *h = image.height;
    return p;
}

// Separable Gaussian blur of a w x h plane.
static void blur(const double *in, double *out, int w, int h, const double *kernel) {
    double *tmp = (double *)malloc(sizeof(double) * w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double s = 0, n = 0;
            for (int k = -RADIUS; k <= RADIUS; k++)
                if (x + k >= 0 && x + k < w)
                    s += kernel[k + RADIUS] * in[y * w + x + k], n += kernel[k + RADIUS];
            tmp[y * w + x] = s / n;
        }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double s = 0, n = 0;
            for (int k = -RADIUS; k <= RADIUS; k++)
                if (y + k >= 0 && y + k < h)
                    s += kernel[k + RADIUS] * tmp[(y + k) * w + x], n += kernel[k + RADIUS];
            out[y * w + x] = s / n;
        }
    free(tmp);
}

int main(int argc, char **argv) {
    int w, h, w2, h2;
    if (argc != 3) return fprintf(stderr, "usage: compare_pictures A B\n"), 2;
    unsigned char *a = read_rgb(argv[1], &w, &h), *b = read_rgb(argv[2], &w2, &h2);
    if (!a || !b || w != w2 || h != h2) return fprintf(stderr, "unreadable or sizes differ\n"), 2;
    double kernel[2 * RADIUS + 1];
    for (int k = -RADIUS; k <= RADIUS; k++)
        kernel[k + RADIUS] = exp(-k * k / (2 * 1.5 * 1.5));
    size_t n = (size_t)w * h;
    double *planes[5], c1 = pow(0.01 * 255, 2), c2 = pow(0.03 * 255, 2), ssim = 0, squared = 0;
    for (auto &p : planes)
        p = (double *)malloc(sizeof(double) * n);
    double *mx = (double *)malloc(sizeof(double) * n), *my = (double *)malloc(sizeof(double) * n),
           *xx = (double *)malloc(sizeof(double) * n), *yy = (double *)malloc(sizeof(double) * n),
           *xy = (double *)malloc(sizeof(double) * n);
    for (int c = 0; c < 3; c++) {
        for (size_t i = 0; i < n; i++) {
            double x = a[i * 3 + c], y = b[i * 3 + c];
            planes[0][i] = x, planes[1][i] = y, planes[2][i] = x * x, planes[3][i] = y * y,
            planes[4][i] = x * y;
            squared += (x - y) * (x - y);
        }
        blur(planes[0], mx, w, h, kernel), blur(planes[1], my, w, h, kernel);
        blur(planes[2], xx, w, h, kernel), blur(planes[3], yy, w, h, kernel);
        blur(planes[4], xy, w, h, kernel);
        double sum = 0;
        for (size_t i = 0; i < n; i++) {
            double vx = xx[i] - mx[i] * mx[i], vy = yy[i] - my[i] * my[i],
                   cov = xy[i] - mx[i] * my[i];
            sum += (2 * mx[i] * my[i] + c1) * (2 * cov + c2) /
                   ((mx[i] * mx[i] + my[i] * my[i] + c1) * (vx + vy + c2));
        }
        ssim += sum / n / 3;
    }
    double mse = squared / (3.0 * n);
    printf("%.4f %.2f\n", ssim, mse > 0 ? 10 * log10(255.0 * 255 / mse) : 99.0);
    return 0;
}
