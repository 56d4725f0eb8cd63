// The platform on a desktop: an SDL2 window showing the frame through the
// palette with a 4:3 shape (320x200 as it was made for), SDL's keyboard
// events as set-1 scan codes, the mouse while captured, and a monotonic
// millisecond clock.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "base/keys.h"
#include "platform/display.h"
#include "platform/key_map.h"
#include "platform/platform.h"

namespace {

SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* texture;
uint32_t palette[256];  // ARGB8888
bool fullscreen;
bool keys_installed;
bool closing;
uint64_t start_ticks;

// The height of the picture on the screen, in the frame's pixel widths:
// each pixel of 320x200 (and 640x400) is 1.2 times as tall as wide (a 4:3
// picture); every other size has square pixels.
int shown_height() {
    return has_tall_pixels(display_width(), display_height()) ? display_width() * 3 / 4 : display_height();
}

// The texture of the display's size, and the picture it fills,
// letter-boxed in a window of another shape.
bool make_texture() {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, display_width(),
                                display_height());
    SDL_RenderSetLogicalSize(renderer, display_width(), shown_height());
    return texture != nullptr;
}

void present(const uint8_t* pixels, int width, int height, int pitch) {
    void* out;
    int out_pitch;
    if (!texture || SDL_LockTexture(texture, nullptr, &out, &out_pitch) != 0) return;
    frame_through_palette(pixels, width, height, pitch, palette, (uint32_t*)out, display_width(), display_height(),
                          (size_t)out_pitch);
    SDL_UnlockTexture(texture);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    // Waits for the display's vertical sync: the pace of the movers and the
    // field-of-view keys follows the frame rate.
    SDL_RenderPresent(renderer);
}

void sleep_ms(uint32_t ms) { SDL_Delay(ms); }

}  // namespace

bool set_graphics_mode() {
    // Without an X server or a Wayland compositor there is nothing to show
    // a window on (SDL would go on to probe consoles and can hang there),
    // unless a video driver was chosen on purpose.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "qax: cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        return false;
    }
    // Only drivers that show a window: where no server answers, SDL would
    // fall back to its offscreen driver and run unseen for ever. A driver
    // chosen in SDL_VIDEODRIVER is taken as chosen.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "qax: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The viewer gives the window its full title once the level is known.
    window = SDL_CreateWindow("QAX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, SDL_WINDOW_RESIZABLE);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer) make_texture();
    if (window && fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!texture) {
        std::fprintf(stderr, "qax: cannot open a window: %s\n", SDL_GetError());
        set_text_mode();
        return false;
    }
    start_ticks = SDL_GetTicks64();
    return true;
}

void set_text_mode() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
}

void set_palette_entry(int index, int red, int green, int blue) {
    const uint8_t* p = keep_palette_entry(index, red, green, blue);
    palette[index & 255] = 0xFF000000u | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

void show_frame() {
    present(frame_memory(), display_width(), display_height(), display_stride());
    poll_keys();
}

void show_partial_frame(const uint8_t* buffer, int width, int height, int pitch) {
    present(buffer, width, height, pitch);
    poll_keys();
}

void wait_for_step_key() {
    // Escape during the wait ends the run, as closing the window does.
    if (!wait_for_s_down_and_up(sleep_ms)) closing = true;
}

void install_key_handler() {
    for (auto& k : key_down) k = 0;
    keys_installed = true;
}

void restore_key_handler() { keys_installed = false; }

void poll_keys() {
    begin_key_poll();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // Closing the window is Escape, held until the program ends.
            closing = true;
            key_down[KEY_ESCAPE] = 0x80;
        } else if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && keys_installed) {
            // SDL's scancodes are the keys' USB usage numbers. A held key's
            // repeats say nothing new, and would bring back an Escape that
            // hid the key table or ended a walk.
            if (!e.key.repeat) key_event(set1_from_usb_usage(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            forget_keys();
            release_mouse();
        } else if (e.type == SDL_MOUSEBUTTONDOWN && keys_installed) {
            SDL_SetRelativeMouseMode(SDL_TRUE);
        } else if (e.type == SDL_MOUSEMOTION && SDL_GetRelativeMouseMode()) {
            add_mouse_motion(e.motion.xrel, e.motion.yrel);
        }
    }
    if (closing) key_down[KEY_ESCAPE] = 0x80;
}

uint32_t clock_ms() { return (uint32_t)(SDL_GetTicks64() - start_ticks); }

void set_display_size(int width, int height) {
    keep_display_size(width, height);
    if (renderer) make_texture();
}

void set_fullscreen(bool on) {
    fullscreen = on;
    if (window) SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool is_fullscreen() { return fullscreen; }

void set_window_title(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

void release_mouse() {
    if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
    forget_mouse_motion();
}

bool window_pixel_size(int& width, int& height) {
    return renderer && SDL_GetRendererOutputSize(renderer, &width, &height) == 0 && width > 0 && height > 0;
}

// The window is the window: the frame's size is what follows it.
void follow_window(bool) {}

void file_written(const char*) {}

void wait_a_moment() { SDL_Delay(1); }

bool pointer_position(int& x, int& y) {
    if (!renderer || !window || SDL_GetRelativeMouseMode() || SDL_GetMouseFocus() != window) return false;
    int wx, wy;
    SDL_GetMouseState(&wx, &wy);
    // The window's pixels to the picture's logical ones, then to the
    // frame's rows.
    float lx, ly;
    SDL_RenderWindowToLogical(renderer, wx, wy, &lx, &ly);
    const int logical_height = shown_height();
    x = (int)lx;
    y = (int)(ly * (float)display_height() / (float)logical_height);
    return lx >= 0 && ly >= 0 && x < display_width() && y < display_height();
}
