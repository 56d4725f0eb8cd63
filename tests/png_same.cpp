// Compares two PNG pictures colour for colour, for the viewer tests:
//   png_same A.png B.png     status 0 when both have the same size and the
//                            same colour at every pixel, 1 otherwise
//   png_same --size A.png    prints its size as WxH
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool read_rgb(const char* path, png_image& image, std::vector<png_byte>& pixels) {
    image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "png_same: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_same: %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    png_image a, b;
    std::vector<png_byte> pa, pb;
    if (argc == 3 && std::string(argv[1]) == "--size") {
        if (!read_rgb(argv[2], a, pa)) return 2;
        std::printf("%ux%u\n", a.width, a.height);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_same A.png B.png | --size A.png\n");
        return 2;
    }
    if (!read_rgb(argv[1], a, pa) || !read_rgb(argv[2], b, pb)) return 2;
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    size_t differ = 0;
    for (size_t i = 0; i < pa.size(); i += 3)
        differ += pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2];
    if (differ) {
        std::printf("%zu of %u pixels differ\n", differ, a.width * a.height);
        return 1;
    }
    return 0;
}
