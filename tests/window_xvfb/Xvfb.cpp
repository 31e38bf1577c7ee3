/*
 * Brings up a private X display and drives a program's window on it from outside, as a second X
 * client. The server start yields a display name, which the client then connects to; window ids
 * found on that connection feed the calls that read pixels, resize, send mouse events and ask for
 * a close. The client calls share that one connection, so connecting comes first and disconnecting
 * before the server stops. Without Xlib a second set of definitions with the same signatures takes
 * over, reporting failure or doing nothing.
 */
#include "window_xvfb/Xvfb.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <unordered_set>

#ifdef ROADSCOOP_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace xvfbtest {

bool XvfbServer::Start(int width, int height, std::string* why) {
    // With -displayfd the server picks the first free display number itself and writes it to the pipe
    // once it accepts clients: no guessing, no race with other servers starting at the same time.
    int fds[2];
    if (pipe(fds) != 0) {
        if (why) *why = "pipe failed";
        return false;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The child is told the number of the pipe's write end, so that descriptor has to be open
    // under the same number in it. A failed start fills `why` itself, which is why the message
    // further down is kept for a server that did start.
    bool started = server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                  "-nolisten", "tcp", "-br", "-noreset"},
                                 {}, "", "", why);
    // With this copy of the write end closed, the server's exit ends the pipe and read returns 0.
    // Left open, a server that died early would cost the whole 15 seconds.
    close(fds[1]);
    std::string number;
    if (started) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            // A timeout or an interrupted poll goes back to the deadline check, at least about
            // every 100 ms.
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;  // the server went away
            // The number may come in pieces, so it is gathered until the newline: "99\n" becomes
            // ":99" below.
            number.append(buf, size_t(n));
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (!started || number.empty()) {
        server_.Stop();
        if (why && started) *why = "Xvfb did not report a display number";
        return false;
    }
    display_ = ":" + number;
    return true;
}

// Masking with 0xf8 drops the low three bits of each channel, so faint shading doesn't count as
// new colours: 0x7dceff becomes 0x78c8f8. A 540x960 picture gives 180 x 320 samples; an empty one
// gives 0.
size_t Picture::DistinctColours() const {
    std::unordered_set<uint32_t> seen;
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3) seen.insert(At(x, y) & 0xf8f8f8);
    return seen.size();
}

#ifdef ROADSCOOP_HAVE_X11

bool HaveXlib() {
    return true;
}

struct XClient::Impl {
    ::Display* dpy = nullptr;
};

XClient::XClient() : impl_(std::make_unique<Impl>()) {}

XClient::~XClient() {
    Disconnect();
}

// Clearing the pointer makes a repeated call harmless, as when the destructor follows an explicit
// disconnect.
void XClient::Disconnect() {
    if (impl_->dpy) XCloseDisplay(impl_->dpy);
    impl_->dpy = nullptr;
}

bool XClient::Connect(const std::string& display, std::string* why) {
    // A failed request (a window that went, a grab while it changes size) is the test's business, not a
    // reason for Xlib to end the process.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    impl_->dpy = XOpenDisplay(display.c_str());
    if (!impl_->dpy && why) *why = "cannot connect to " + display;
    return impl_->dpy != nullptr;
}

unsigned long XClient::FindWindow(const std::string& title, double seconds) {
    ::Display* d = impl_->dpy;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The search runs before the deadline is looked at, so `seconds` = 0 still gives one full
    // pass. Only direct children of the root are examined, and the title must match exactly.
    do {
        ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
        unsigned count = 0;
        unsigned long found = 0;
        if (XQueryTree(d, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes a;
                if (XFetchName(d, children[i], &name) && name) {
                    if (title == name && XGetWindowAttributes(d, children[i], &a) &&
                        a.map_state == IsViewable)
                        found = children[i];
                    // Xlib allocates the name and the child list, and both must be released with
                    // XFree on each pass.
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool XClient::Size(unsigned long window, int& width, int& height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(impl_->dpy, window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

// Returns an empty picture (width 0) if the window is gone or its pixels can't be read, so callers
// check the width before using At.
Picture XClient::Grab(unsigned long window) {
    Picture p;
    int w = 0, h = 0;
    if (!Size(window, w, h)) return p;
    XImage* img = XGetImage(impl_->dpy, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!img) return p;
    // Counts the zero bits below a channel's mask: 0xff00 gives 8, so pixel 0x7dceff yields green
    // 0xce. The test for a zero mask keeps the loop from running forever.
    auto shift = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    int rs = shift(img->red_mask), gs = shift(img->green_mask), bs = shift(img->blue_mask);
    p.width = w;
    p.height = h;
    p.rgb.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long px = XGetPixel(img, x, y);
            uint32_t r = uint32_t((px & img->red_mask) >> rs) & 0xff;
            uint32_t g = uint32_t((px & img->green_mask) >> gs) & 0xff;
            uint32_t b = uint32_t((px & img->blue_mask) >> bs) & 0xff;
            p.rgb[size_t(y) * size_t(w) + size_t(x)] = r << 16 | g << 8 | b;
        }
    XDestroyImage(img);
    return p;
}

void XClient::Resize(unsigned long window, int width, int height) {
    // At the screen's corner, so that all of it stays on screen and can be read back.
    XMoveResizeWindow(impl_->dpy, window, 0, 0, unsigned(width), unsigned(height));
    // Waits until the server has handled the request, not until the program has redrawn; callers
    // still have to poll for the new picture.
    XSync(impl_->dpy, False);
}

namespace {
// The fields motion and button events share.
template <class PointerEvent>
void Aim(PointerEvent& e, ::Display* d, unsigned long window, int x, int y) {
    e.display = d;
    e.window = window;
    e.root = DefaultRootWindow(d);
    e.x = x;
    e.y = y;
    e.same_screen = True;
}
}  // namespace

void XClient::MouseMove(unsigned long window, int x, int y) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    Aim(e.xmotion, impl_->dpy, window, x, y);
    XSendEvent(impl_->dpy, window, True, PointerMotionMask, &e);
    XSync(impl_->dpy, False);
}

void XClient::MouseButton(unsigned long window, int x, int y, bool down) {
    XEvent e{};
    e.xbutton.type = down ? ButtonPress : ButtonRelease;
    Aim(e.xbutton, impl_->dpy, window, x, y);
    e.xbutton.button = Button1;
    // X reports the buttons held just before the event, so a press carries none and a release
    // carries button 1.
    e.xbutton.state = down ? 0 : Button1Mask;
    XSendEvent(impl_->dpy, window, True, down ? ButtonPressMask : ButtonReleaseMask, &e);
    XSync(impl_->dpy, False);
}

void XClient::RequestClose(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(impl_->dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(impl_->dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the message to the client that created the window,
    // whatever events it selected.
    XSendEvent(impl_->dpy, window, False, NoEventMask, &e);
    XSync(impl_->dpy, False);
}

#else  // built without Xlib: the tests that need it skip

bool HaveXlib() {
    return false;
}
// unique_ptr needs a complete type to destroy, even though impl_ stays null in this build and the
// stubs never touch it.
struct XClient::Impl {};
XClient::XClient() = default;
XClient::~XClient() = default;
void XClient::Disconnect() {}
bool XClient::Connect(const std::string&, std::string* why) {
    if (why) *why = "built without Xlib";
    return false;
}
unsigned long XClient::FindWindow(const std::string&, double) {
    return 0;
}
bool XClient::Size(unsigned long, int&, int&) {
    return false;
}
Picture XClient::Grab(unsigned long) {
    return {};
}
void XClient::Resize(unsigned long, int, int) {}
void XClient::MouseMove(unsigned long, int, int) {}
void XClient::MouseButton(unsigned long, int, int, bool) {}
void XClient::RequestClose(unsigned long) {}

#endif

}  // namespace xvfbtest
