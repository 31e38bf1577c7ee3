#pragma once
// The picture's size. The window has its own size; the game draws at a render size whose width it asks
// for (the height follows the window's aspect ratio) and the picture is scaled to the window. Pointer
// positions, UI layout and camera projections all use render pixels, origin top-left.
#include "engine/core/Math.h"

namespace engine {

class Display {
  public:
    // Render size in pixels.
    static int Width();
    static int Height();
    // The window's drawable size in pixels (headless: the default portrait size).
    static int WindowWidth();
    static int WindowHeight();
    // Set by the platform window on creation and resize.
    static void SetWindowSize(int width, int height);
    // Render width; 0 follows the window's width. The height follows the window's aspect ratio.
    static void SetRenderWidth(int width);
    static int RequestedRenderWidth();
    // A window pixel as a render pixel.
    static Vec2 WindowToRender(Vec2 windowPixel);
    // Back to the defaults (540 x 960 window, render width following it); for tests.
    static void Reset();

    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
};

}  // namespace engine
