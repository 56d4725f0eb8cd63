// The platform on a desktop: an SDL2 window showing the frame through the
// palette with a 4:3 shape (320x200 as it was made for), SDL's keyboard
// events as set-1 scan codes, the mouse while captured, and a monotonic
// millisecond clock.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "base/keys.h"
#include "shell/platform.h"

namespace {

SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* texture;
uint8_t display[MAX_DISPLAY_WIDTH * MAX_DISPLAY_HEIGHT];
int display_w = DISPLAY_WIDTH, display_h = DISPLAY_HEIGHT;
uint32_t palette[256];  // ARGB8888
uint8_t palette_rgb[768];
bool fullscreen;
int mouse_dx, mouse_dy;
bool keys_installed;
bool closing;
// Keys pressed during the current poll, and releases held back because
// their press came in the same poll: a tap shorter than a frame is then
// still seen down for one frame.
bool pressed_now[128];
bool release_due[128];
uint64_t start_ticks;

// SDL scancodes to set-1 make codes; 0 for keys without one.
uint8_t set1_code(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        return letters[s - SDL_SCANCODE_A];
    }
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return (uint8_t)(2 + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return (uint8_t)(59 + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_ESCAPE: return KEY_ESCAPE;
        case SDL_SCANCODE_MINUS: return 12;
        case SDL_SCANCODE_EQUALS: return 13;
        case SDL_SCANCODE_BACKSPACE: return 14;
        case SDL_SCANCODE_TAB: return KEY_TAB;
        case SDL_SCANCODE_LEFTBRACKET: return 26;
        case SDL_SCANCODE_RIGHTBRACKET: return 27;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 28;
        case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return KEY_CTRL;
        case SDL_SCANCODE_SEMICOLON: return 39;
        case SDL_SCANCODE_APOSTROPHE: return 40;
        case SDL_SCANCODE_GRAVE: return 41;
        case SDL_SCANCODE_LSHIFT: return KEY_LEFT_SHIFT;
        case SDL_SCANCODE_BACKSLASH: return 43;
        case SDL_SCANCODE_COMMA: return 51;
        case SDL_SCANCODE_PERIOD: return 52;
        case SDL_SCANCODE_SLASH: return 53;
        case SDL_SCANCODE_RSHIFT: return KEY_RIGHT_SHIFT;
        case SDL_SCANCODE_KP_MULTIPLY: return 55;
        case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 56;
        case SDL_SCANCODE_SPACE: return 57;
        case SDL_SCANCODE_CAPSLOCK: return 58;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 69;
        case SDL_SCANCODE_SCROLLLOCK: return 70;
        case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return KEY_HOME;
        case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return KEY_UP;
        case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return KEY_PGUP;
        case SDL_SCANCODE_KP_MINUS: return 74;
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return KEY_LEFT;
        case SDL_SCANCODE_KP_5: return 76;
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return KEY_RIGHT;
        case SDL_SCANCODE_KP_PLUS: return 78;
        case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return KEY_END;
        case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return KEY_DOWN;
        case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return KEY_PGDN;
        case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 82;
        case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 83;
        case SDL_SCANCODE_F11: return 87;
        case SDL_SCANCODE_F12: return 88;
        default: return 0;
    }
}

// The texture of the display's size, and the 4:3 picture it fills: each
// pixel of 320x200 (and 640x400) is 1.2 times as tall as wide, letter-boxed
// in a window of another shape.
bool make_texture() {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, display_w, display_h);
    SDL_RenderSetLogicalSize(renderer, display_w, display_w * 3 / 4);
    return texture != nullptr;
}

void present(const uint8_t* pixels, int width, int height, int pitch) {
    void* out;
    int out_pitch;
    if (!texture || SDL_LockTexture(texture, nullptr, &out, &out_pitch) != 0) return;
    const int w = width < display_w ? width : display_w, h = height < display_h ? height : display_h;
    for (int y = 0; y < display_h; y++) {
        uint32_t* row = (uint32_t*)((uint8_t*)out + (size_t)y * out_pitch);
        int x = 0;
        if (y < h) {
            const uint8_t* src = pixels + (size_t)y * pitch;
            for (; x < w; x++) row[x] = palette[src[x]];
        }
        for (; x < display_w; x++) row[x] = 0xFF000000u;
    }
    SDL_UnlockTexture(texture);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    // Waits for the display's vertical sync: the pace of the movers and the
    // field-of-view keys follows the frame rate.
    SDL_RenderPresent(renderer);
}

}  // namespace

bool set_graphics_mode() {
    // Without an X server or a Wayland compositor there is nothing to show
    // a window on (SDL would go on to probe consoles and can hang there),
    // unless a video driver was chosen on purpose.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "qax: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "qax: no display to open: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const char* level = std::getenv("WADLEVEL");
    const char* wads = std::getenv("DOOMWAD");
    char title[512];
    std::snprintf(title, sizeof title, "QAX - %s - %s", level ? level : "first level", wads ? wads : "doom1.wad");
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, SDL_WINDOW_RESIZABLE);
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
    auto expand = [](int v) { return (uint32_t)((v << 2) | (v >> 4)) & 0xFF; };
    palette[index & 255] = 0xFF000000u | expand(red) << 16 | expand(green) << 8 | expand(blue);
    uint8_t* p = palette_rgb + 3 * (index & 255);
    p[0] = palette_8bit(red);
    p[1] = palette_8bit(green);
    p[2] = palette_8bit(blue);
}

uint8_t* frame_memory() { return display; }

void show_frame() {
    present(display, display_w, display_h, display_w);
    poll_keys();
}

void show_partial_frame(const uint8_t* buffer, int width, int height, int pitch) {
    present(buffer, width, height, pitch);
    poll_keys();
}

void wait_for_step_key() {
    // Escape during the wait ends the run, as closing the window does.
    auto check_escape = [] {
        if (key_down[KEY_ESCAPE]) closing = true;
    };
    check_escape();
    while (!key_down[KEY_S] && !closing) {
        SDL_Delay(5);
        poll_keys();
        check_escape();
    }
    while (key_down[KEY_S] && !closing) {
        SDL_Delay(5);
        poll_keys();
        check_escape();
    }
}

void install_key_handler() {
    for (auto& k : key_down) k = 0;
    keys_installed = true;
}

void restore_key_handler() { keys_installed = false; }

void poll_keys() {
    for (int i = 0; i < 128; i++) {
        if (release_due[i]) key_down[i] = 0;
        release_due[i] = pressed_now[i] = false;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // Closing the window is Escape, held until the program ends.
            closing = true;
            key_down[KEY_ESCAPE] = 0x80;
        } else if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && keys_installed) {
            uint8_t code = set1_code(e.key.keysym.scancode);
            if (!code) continue;
            if (e.type == SDL_KEYDOWN) {
                key_down[code] = 0x80;
                pressed_now[code] = true;
                release_due[code] = false;
            } else if (pressed_now[code]) {
                release_due[code] = true;
            } else {
                key_down[code] = 0;
            }
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys released while another window has the focus never arrive.
            for (auto& k : key_down) k = 0;
            for (int i = 0; i < 128; i++) release_due[i] = pressed_now[i] = false;
            release_mouse();
        } else if (e.type == SDL_MOUSEBUTTONDOWN && keys_installed) {
            SDL_SetRelativeMouseMode(SDL_TRUE);
        } else if (e.type == SDL_MOUSEMOTION && SDL_GetRelativeMouseMode()) {
            mouse_dx += e.motion.xrel;
            mouse_dy += e.motion.yrel;
        }
    }
    if (closing) key_down[KEY_ESCAPE] = 0x80;
}

uint32_t clock_ms() { return (uint32_t)(SDL_GetTicks64() - start_ticks); }

void set_display_size(int width, int height) {
    display_w = width < 1 ? 1 : width > MAX_DISPLAY_WIDTH ? MAX_DISPLAY_WIDTH : width;
    display_h = height < 1 ? 1 : height > MAX_DISPLAY_HEIGHT ? MAX_DISPLAY_HEIGHT : height;
    if (renderer) make_texture();
}

int display_width() { return display_w; }
int display_height() { return display_h; }

void set_fullscreen(bool on) {
    fullscreen = on;
    if (window) SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool is_fullscreen() { return fullscreen; }

void set_window_title(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

void take_mouse_motion(int& dx, int& dy) {
    dx = mouse_dx;
    dy = mouse_dy;
    mouse_dx = mouse_dy = 0;
}

void release_mouse() {
    if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
    mouse_dx = mouse_dy = 0;
}

const uint8_t* display_palette() { return palette_rgb; }
