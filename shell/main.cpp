// qax: the viewer. Loads the level named by DOOMWAD and WADLEVEL, then
// shows it frame after frame until Escape.
#include <cstdio>
#include <exception>

#include "shell/startup.h"
#include "base/error.h"
#include "shell/frame.h"
#include "base/keys.h"
#include "shell/palette.h"
#include "shell/platform.h"

#ifndef QAX_CONTACT
#define QAX_CONTACT "qax@example.org"
#endif

int view() {
    std::printf("QAX by Ostvel\n");
    std::fflush(stdout);
    if (!init()) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    if (!set_graphics_mode()) return 1;
    if (!upload_palette()) {
        set_text_mode();
        std::printf("palette upload failed.. see error.log\n");
        return 1;
    }
    install_key_handler();
    frame_clock = tick_clock = clock_ms();
    bool failed = false;
    for (;;) {
        if (!render(frame_memory(), DISPLAY_WIDTH, DISPLAY_HEIGHT, DISPLAY_WIDTH)) {
            failed = true;
            break;
        }
        show_frame();
        frame_clock = clock_ms();
        if (key_down[KEY_ESCAPE]) break;
    }
    restore_key_handler();
    set_text_mode();
    std::printf("QAX by Ostvel (%s)\n", QAX_CONTACT);
    if (failed) std::printf("render() failed.. see error.log\n");
    return failed ? 1 : 0;
}

int main(int, char**) {
    error_program = "qax";
    try {
        return view();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qax: %s\n", e.what());
        return 1;
    }
}
