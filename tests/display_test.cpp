// The frame through the palette into a display's 32-bit pixels: every
// pixel its palette entry, whatever the widths, strides and alignment, and
// black where the frame does not reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace {

TEST(display, every_pixel_goes_through_the_palette_at_any_width_and_alignment) {
    uint32_t palette[256];
    for (int i = 0; i < 256; i++) palette[i] = 0xFF000000u | (uint32_t)(i * 0x9E3779u & 0xFFFFFF);
    const struct {
        int width, height, pitch, out_width, out_height, skew;
    } cases[] = {
        {1, 1, 1, 1, 1, 0},           {3, 2, 5, 3, 2, 1},    {4, 3, 4, 4, 3, 0},
        {5, 4, 64, 9, 6, 3},          {17, 5, 64, 17, 5, 2}, {320, 200, 320, 320, 200, 0},
        {331, 197, 384, 331, 197, 1}, {64, 8, 64, 40, 4, 0}, {1920, 3, 1984, 1920, 3, 3},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> frame((size_t)c.pitch * c.height);
        for (size_t i = 0; i < frame.size(); i++) frame[i] = (uint8_t)(i * 31 + 7);
        // skew pixels in, so that rows start off a 16-byte boundary.
        const size_t out_pitch = (size_t)(c.out_width + 5) * 4;
        std::vector<uint32_t> store(c.skew + (out_pitch / 4) * c.out_height + 8, 0x12345678u);
        uint32_t* out = store.data() + c.skew;
        frame_through_palette(frame.data(), c.width, c.height, c.pitch, palette, out, c.out_width, c.out_height,
                              out_pitch);
        for (int y = 0; y < c.out_height; y++)
            for (int x = 0; x < c.out_width; x++) {
                const uint32_t want =
                    x < c.width && y < c.height ? palette[frame[(size_t)y * c.pitch + x]] : 0xFF000000u;
                ASSERT_EQ(out[(size_t)y * (out_pitch / 4) + x], want)
                    << c.width << "x" << c.height << " skew " << c.skew << " at " << x << "," << y;
            }
        // Nothing past each row's width is written.
        for (int y = 0; y < c.out_height; y++)
            for (size_t x = (size_t)c.out_width; x < out_pitch / 4; x++)
                ASSERT_EQ(out[(size_t)y * (out_pitch / 4) + x], 0x12345678u);
    }
}

}  // namespace
