// The platform in a browser: the frame painted on the page's canvas through
// the palette, the page's key events as set-1 scan codes, the mouse while
// the pointer is locked, and the browser's millisecond clock. The page
// (its script sets Module.qax_page) scales the canvas to 4:3 with crisp
// pixels and owns the buttons.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <vector>

#include "base/keys.h"
#include "platform/display.h"
#include "platform/key_map.h"
#include "platform/platform.h"

namespace {

// What the canvas is given: made for each new size, none per frame.
std::vector<uint32_t> rgba;
uint32_t palette[256];  // R, G, B, A in memory order
bool keys_installed;
double start_ms;
int pointer_at = -1;  // y * 65536 + x over the canvas, -1 off it or while locked

// Key events as they arrive between two polls; the poll hands them on in
// order, so that a tap shorter than a frame is seen as on the desktop.
struct key_change {
    uint8_t code;
    bool down;
};
key_change key_queue[256];
int key_queue_length;

EM_JS(void, page_present, (const uint32_t* pixels, int width, int height),
      { Module.qax_page.present(pixels, width, height); });
EM_JS(void, page_set_size, (int width, int height), { Module.qax_page.set_size(width, height); });
EM_JS(int, page_is_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });
// The pointer's place over the canvas in frame pixels (y * 65536 + x), -1
// when it is off the canvas.
EM_JS(int, page_pointer, (double client_x, double client_y, int width, int height), {
    const r = document.getElementById("screen").getBoundingClientRect();
    if (!r.width || !r.height) return -1;
    const x = Math.floor((client_x - r.left) * width / r.width);
    const y = Math.floor((client_y - r.top) * height / r.height);
    return x >= 0 && y >= 0 && x < width && y < height ? y * 65536 + x : -1;
});
// The canvas's size on the page in the screen's pixels (height * 65536 +
// width), 0 when it has none.
EM_JS(int, page_canvas_pixels, (), {
    const c = document.getElementById("screen");
    const w = Math.round(c.clientWidth * devicePixelRatio), h = Math.round(c.clientHeight * devicePixelRatio);
    return w > 0 && h > 0 && w < 65536 && h < 32768 ? h * 65536 + w : 0;
});
EM_JS(void, page_set_native, (int on), { Module.qax_page.set_native(on); });
EM_JS(void, page_file_written, (const char* path), { Module.qax_page.download_file(UTF8ToString(path)); });
EM_JS(void, page_set_title, (const char* title), { Module.qax_page.set_title(UTF8ToString(title)); });
// Keys typed into the page's own controls (the level list, the file
// picker) are theirs.
EM_JS(int, page_control_has_focus, (), {
    const e = document.activeElement;
    return e && (e.tagName == "SELECT" || e.tagName == "INPUT" || e.tagName == "BUTTON") ? 1 : 0;
});

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!keys_installed || page_control_has_focus()) return EM_FALSE;
    const uint8_t code = set1_from_dom_code(e->code);
    if (!code) return EM_FALSE;
    if (key_queue_length < (int)(sizeof key_queue / sizeof key_queue[0]))
        key_queue[key_queue_length++] = {code, type == EMSCRIPTEN_EVENT_KEYDOWN};
    // The browser's own use of these keys (scrolling, reloading, leaving
    // the page by Tab) would fight the viewer's.
    return EM_TRUE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    // Keys released while another window has the focus never arrive.
    key_queue_length = 0;
    forget_keys();
    release_mouse();
    return EM_FALSE;
}

EM_BOOL on_click(int, const EmscriptenMouseEvent*, void*) {
    if (keys_installed) emscripten_request_pointerlock("#screen", EM_FALSE);
    return EM_FALSE;
}

EM_BOOL on_mouse_move(int, const EmscriptenMouseEvent* e, void*) {
    EmscriptenPointerlockChangeEvent lock;
    if (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS && lock.isActive) {
        add_mouse_motion((int)e->movementX, (int)e->movementY);
        pointer_at = -1;
    } else {
        pointer_at = page_pointer(e->clientX, e->clientY, display_width(), display_height());
    }
    return EM_FALSE;
}

void present(const uint8_t* pixels, int width, int height, int pitch) {
    const int w = display_width(), h = display_height();
    if (rgba.size() != (size_t)w * h) rgba.assign((size_t)w * h, 0);
    frame_through_palette(pixels, width, height, pitch, palette, rgba.data(), w, h, sizeof(uint32_t) * w);
    page_present(rgba.data(), w, h);
}

void sleep_ms(uint32_t ms) { emscripten_sleep(ms); }

}  // namespace

bool set_graphics_mode() {
    start_ms = emscripten_get_now();
    page_set_size(display_width(), display_height());
    return true;
}

void set_text_mode() {}

void set_palette_entry(int index, int red, int green, int blue) {
    const uint8_t* p = keep_palette_entry(index, red, green, blue);
    palette[index & 255] = 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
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
    // The browser paints the partial frame and delivers the keys while the
    // viewer sleeps here; Escape ends the wait.
    wait_for_s_down_and_up(sleep_ms);
}

void install_key_handler() {
    for (auto& k : key_down) k = 0;
    key_queue_length = 0;
    keys_installed = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_blur);
    emscripten_set_click_callback("#screen", nullptr, EM_TRUE, on_click);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_mouse_move);
}

void restore_key_handler() {
    keys_installed = false;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    release_mouse();
}

void poll_keys() {
    begin_key_poll();
    for (int i = 0; i < key_queue_length; i++) key_event(key_queue[i].code, key_queue[i].down);
    key_queue_length = 0;
}

uint32_t clock_ms() { return (uint32_t)(emscripten_get_now() - start_ms); }

void set_display_size(int width, int height) {
    keep_display_size(width, height);
    page_set_size(display_width(), display_height());
}

void set_fullscreen(bool on) {
    if (on == is_fullscreen()) return;
    // A browser goes fullscreen only inside a key or mouse event's handler:
    // the request waits for the next one (the release of the key that asked).
    if (on)
        emscripten_request_fullscreen("#stage", EM_TRUE);
    else
        emscripten_exit_fullscreen();
}

bool is_fullscreen() { return page_is_fullscreen() != 0; }

void set_window_title(const char* title) { page_set_title(title); }

void release_mouse() {
    EmscriptenPointerlockChangeEvent lock;
    if (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS && lock.isActive)
        emscripten_exit_pointerlock();
    forget_mouse_motion();
}

void follow_window(bool on) { page_set_native(on ? 1 : 0); }

void file_written(const char* path) { page_file_written(path); }

void wait_a_moment() {}

bool window_pixel_size(int& width, int& height) {
    const int p = page_canvas_pixels();
    if (!p) return false;
    width = p & 0xFFFF;
    height = p >> 16;
    return true;
}

bool pointer_position(int& x, int& y) {
    EmscriptenPointerlockChangeEvent lock;
    if (pointer_at < 0 || (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS && lock.isActive))
        return false;
    x = pointer_at & 0xFFFF;
    y = pointer_at >> 16;
    return x < display_width() && y < display_height();
}
