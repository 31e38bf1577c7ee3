#pragma once
// The platform window with its GL ES 3.0 context (SDL2). Offscreen windows (SDL's offscreen video
// driver over EGL) give the same context without a display, for screenshots and benchmarks.
#include <memory>
#include <string>

namespace engine {

class Input;

class Window {
  public:
    struct Options {
        int width = 540;  // portrait by default
        int height = 960;
        std::string title = "Roadscoop";
        bool hidden = false;  // not shown (screenshots on a real display)
        bool vsync = true;
    };
    // What the events of one pump asked for beyond input.
    struct Events {
        bool quit = false;         // the window was closed
        bool toggleStats = false;  // F3
    };

    // Opens the window and makes its context current; null with a reason in `*error`.
    static std::unique_ptr<Window> Create(const Options& options, std::string* error);
    // A hidden window without vsync on SDL's offscreen driver (unless SDL_VIDEODRIVER names another):
    // a context for tests and benchmarks, display or not.
    static std::unique_ptr<Window> CreateOffscreen(std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Feeds pending events to `input`: the left mouse button or the first finger as the pointer (render
    // pixels), keys as SDL key codes, and steering from the arrow keys, A/D and a gamepad's left stick or
    // d-pad. F11 toggles fullscreen here.
    Events PumpEvents(Input& input);
    void Swap();
    void ToggleFullscreen();
    int DrawableWidth() const;
    int DrawableHeight() const;
    // The video driver in use ("x11", "wayland", "offscreen", ...).
    std::string Driver() const;

  private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
