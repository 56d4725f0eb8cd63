// Looks at the viewer's window in an X server for the viewer tests:
//   x11_probe wait TITLE SECONDS   waits for a window whose name starts with TITLE
//   x11_probe colours TITLE        prints the number of distinct colours it shows
//   x11_probe close TITLE          asks it to close, as a window manager would
//   x11_probe name TITLE           prints its whole name (the viewer's title)
//   x11_probe size TITLE           prints its size as WxH, and the screen's
//   x11_probe changes TITLE SECONDS for that long, prints the time (CLOCK_MONOTONIC,
//                                  ms) of each change of what it shows
//   x11_probe hash TITLE           prints a hash of what it shows now
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace {

// Windows come and go while the tree is walked (a window manager starting,
// the last viewer's window closing): a request about a window that is gone
// fails that request only, instead of ending the probe as Xlib would.
int ignore_error(Display*, XErrorEvent*) { return 0; }

Window find(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        bool match = std::strncmp(name, title.c_str(), title.size()) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; i++) found = find(d, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

// The number of distinct colours the window shows.
int count_colours(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 1;
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return 1;
    std::set<unsigned long> colours;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) colours.insert(XGetPixel(img, x, y));
    std::printf("%zu\n", colours.size());
    XDestroyImage(img);
    return 0;
}

int print_name(Display* d, Window w) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return 1;
    std::printf("%s\n", name);
    XFree(name);
    return 0;
}

// The window's size and the screen's.
int print_size(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 1;
    const Screen* s = DefaultScreenOfDisplay(d);
    std::printf("%dx%d %dx%d\n", a.width, a.height, s->width, s->height);
    return 0;
}

// Asks the window to close, as its close button does.
int close_window(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", True);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    // A round trip: the server has handled the event before this client goes.
    XSync(d, False);
    return 0;
}

// FNV-1a of the image's bytes.
uint64_t image_hash(const XImage* img) {
    uint64_t hash = 14695981039346656037ull;
    const size_t bytes = (size_t)img->bytes_per_line * img->height;
    for (size_t i = 0; i < bytes; i++) hash = (hash ^ (uint8_t)img->data[i]) * 1099511628211ull;
    return hash;
}

int print_hash(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 1;
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return 1;
    std::printf("%016llx\n", (unsigned long long)image_hash(img));
    XDestroyImage(img);
    return 0;
}

double monotonic_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Looks at the window as fast as the server gives its pixels, and prints
// when they change: the first line is the first look.
int print_changes(Display* d, Window w, double seconds) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 1;
    const double end = monotonic_ms() + seconds * 1000;
    uint64_t last = 0;
    while (monotonic_ms() < end) {
        XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        const double at = monotonic_ms();
        if (!img) return 1;
        const uint64_t hash = image_hash(img);
        XDestroyImage(img);
        if (hash != last) {
            std::printf("%.3f\n", at);
            std::fflush(stdout);
            last = hash;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11_probe wait|colours|close|name|size|changes|hash TITLE [SECONDS]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_probe: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignore_error);
    std::string cmd = argv[1], title = argv[2];
    Window w = find(d, DefaultRootWindow(d), title);
    if (cmd == "wait") {
        int tenths = (argc > 3 ? std::atoi(argv[3]) : 10) * 10;
        while (!w && tenths-- > 0) {
            usleep(100000);
            w = find(d, DefaultRootWindow(d), title);
        }
        if (!w) return 1;
        std::printf("%lu\n", (unsigned long)w);
        return 0;
    }
    if (!w) {
        std::fprintf(stderr, "x11_probe: no window '%s'\n", title.c_str());
        return 1;
    }
    if (cmd == "colours") return count_colours(d, w);
    if (cmd == "name") return print_name(d, w);
    if (cmd == "size") return print_size(d, w);
    if (cmd == "close") return close_window(d, w);
    if (cmd == "hash") return print_hash(d, w);
    if (cmd == "changes") return print_changes(d, w, argc > 3 ? std::atof(argv[3]) : 10);
    return 2;
}
