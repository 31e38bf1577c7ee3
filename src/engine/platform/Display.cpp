/*
 * Works out the render size on each call from one shared state, the window size and the requested
 * width. Nothing derived is stored, so a resize shows at once and the two setters may be called in
 * either order.
 */
#include "engine/platform/Display.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct State {
    int windowW = Display::kDefaultWidth, windowH = Display::kDefaultHeight;
    int requestedW = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int Display::Width() {
    return S().requestedW > 0 ? S().requestedW : S().windowW;
}

int Display::Height() {
    const State& s = S();
    if (s.requestedW <= 0) return s.windowH;
    // A width of 270 in a 540 x 960 window gives 270 * 960 / 540 = 480.
    return std::max(1, int(std::lround(double(s.requestedW) * s.windowH / std::max(s.windowW, 1))));
}

int Display::WindowWidth() {
    return S().windowW;
}
int Display::WindowHeight() {
    return S().windowH;
}

void Display::SetWindowSize(int width, int height) {
    // At least 1, because WindowToRender divides by both sizes.
    S().windowW = std::max(width, 1);
    S().windowH = std::max(height, 1);
}

void Display::SetRenderWidth(int width) {
    S().requestedW = std::max(width, 0);
}
int Display::RequestedRenderWidth() {
    return S().requestedW;
}

Vec2 Display::WindowToRender(Vec2 p) {
    return {p.x * float(Width()) / float(WindowWidth()), p.y * float(Height()) / float(WindowHeight())};
}

void Display::Reset() {
    S() = State{};
}

}  // namespace engine
