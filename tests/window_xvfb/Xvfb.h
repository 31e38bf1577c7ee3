#pragma once
// A private X server (Xvfb on a free display number) and a small Xlib client that plays the part of
// the desktop: finds a window, reads its pixels, resizes it, moves and clicks the mouse in it, and asks
// it to close the way a window manager does. Xlib stays inside Xvfb.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "window_xvfb/Process.h"

namespace xvfbtest {

class XvfbServer {
  public:
    // Starts Xvfb with one width x height x 24 screen and a black root; false with a reason.
    bool Start(int width, int height, std::string* why);
    // ":N" once started.
    const std::string& Display() const { return display_; }
    // Ends the server (also on destruction).
    void Stop() { server_.Stop(); }

  private:
    Process server_;
    std::string display_;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows top to bottom
    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    // Colours counted at 5 bits a channel, every 3rd pixel each way.
    size_t DistinctColours() const;
};

// Whether the client below can be used (built with Xlib).
bool HaveXlib();

class XClient {
  public:
    XClient();
    ~XClient();
    bool Connect(const std::string& display, std::string* why);
    // Closes the connection; due before the server stops, which Xlib would take as a fatal error.
    void Disconnect();
    // A mapped top-level window titled `title`, waiting up to `seconds`; 0 if none appears.
    unsigned long FindWindow(const std::string& title, double seconds);
    bool Size(unsigned long window, int& width, int& height);
    Picture Grab(unsigned long window);
    // Moves the window to the screen's top-left corner at the new size.
    void Resize(unsigned long window, int width, int height);
    // Synthetic mouse events at window pixels, left button.
    void MouseMove(unsigned long window, int x, int y);
    void MouseButton(unsigned long window, int x, int y, bool down);
    // WM_DELETE_WINDOW, as a window manager sends for its close button.
    void RequestClose(unsigned long window);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace xvfbtest
