#include "engine/platform/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Display.h"

namespace engine {

namespace {

// The GL driver keeps process-lifetime allocations, which the leak checker of sanitiser builds
// reports at exit, when the driver's modules have been unloaded and its frames can no longer be
// named, so no suppression by module could match them. Sanitiser builds keep every module that is
// loaded at this point loaded for good.
void KeepModulesForLeakReports() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool fullscreen = false;
    int windowedW = 0, windowedH = 0;  // the size before fullscreen
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    bool ownsVideo = false;
    bool ownsPads = false;
    // Steering from the keyboard (arrows, A/D) and gamepads (left stick, d-pad).
    bool keyLeft = false, keyRight = false, padLeft = false, padRight = false;
    float stick = 0;
    std::vector<SDL_GameController*> pads;

    void UpdateSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w > 0 && h > 0) Display::SetWindowSize(w, h);
    }
    // A window point as a render pixel.
    Vec2 ToRender(float x, float y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        return {x * float(Display::Width()) / float(std::max(w, 1)),
                y * float(Display::Height()) / float(std::max(h, 1))};
    }
};

std::unique_ptr<Window> Window::Create(const Options& o, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video: ") + SDL_GetError());
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    Impl& d = *w->impl_;
    d.ownsVideo = true;
    d.ownsPads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;  // optional
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own framebuffer
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    d.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                o.height, flags);
    if (!d.window) return fail(std::string("no window: ") + SDL_GetError());
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context) return fail(std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(d.window, d.context);
    KeepModulesForLeakReports();
    if (o.vsync) SDL_GL_SetSwapInterval(1);
    d.UpdateSize();
    return w;
}

std::unique_ptr<Window> Window::CreateOffscreen(std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Options o;
    o.hidden = true;
    o.vsync = false;
    return Create(o, error);
}

Window::~Window() {
    if (!impl_) return;
    KeepModulesForLeakReports();  // and those the driver loaded while drawing
    for (SDL_GameController* pad : impl_->pads) SDL_GameControllerClose(pad);
    if (impl_->ownsPads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::Events Window::PumpEvents(Input& input) {
    Events ev;
    Impl& d = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                ev.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) ev.quit = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    d.UpdateSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events; SDL's copies of them as mouse events are skipped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.FeedPointer(e.type == SDL_MOUSEBUTTONDOWN,
                                  d.ToRender(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.FeedPointerMove(d.ToRender(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // The first finger down is the pointer until it lifts.
                if (e.type == SDL_FINGERDOWN && !d.fingerDown) {
                    d.fingerDown = true;
                    d.finger = e.tfinger.fingerId;
                }
                if (!d.fingerDown || e.tfinger.fingerId != d.finger) break;
                Vec2 p{e.tfinger.x * float(Display::Width()), e.tfinger.y * float(Display::Height())};
                if (e.type == SDL_FINGERMOTION) {
                    input.FeedPointerMove(p);
                } else {
                    bool down = e.type == SDL_FINGERDOWN;
                    input.FeedPointer(down, p);
                    if (!down) d.fingerDown = false;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                bool down = e.type == SDL_KEYDOWN;
                SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_LEFT || k == SDLK_a) d.keyLeft = down;
                if (k == SDLK_RIGHT || k == SDLK_d) d.keyRight = down;
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3) ev.toggleStats = true;
                input.FeedKey(int32_t(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) d.pads.push_back(pad);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (size_t i = 0; i < d.pads.size(); ++i)
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(d.pads[i])) == e.cdevice.which) {
                        SDL_GameControllerClose(d.pads[i]);
                        d.pads.erase(d.pads.begin() + long(i));
                        break;
                    }
                d.stick = 0;
                d.padLeft = d.padRight = false;
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                    float v = float(e.caxis.value) / 32767.f;
                    d.stick = std::abs(v) < 0.2f ? 0.f : std::clamp(v, -1.f, 1.f);  // dead zone
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                    d.padLeft = e.type == SDL_CONTROLLERBUTTONDOWN;
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                    d.padRight = e.type == SDL_CONTROLLERBUTTONDOWN;
                // A and B press the screens' main and back controls, as Enter and Escape do.
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A)
                    input.FeedKey(SDLK_RETURN, e.type == SDL_CONTROLLERBUTTONDOWN);
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
                    input.FeedKey(SDLK_ESCAPE, e.type == SDL_CONTROLLERBUTTONDOWN);
                // The shoulder buttons step through tabs, as Page Up and Page Down do.
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER)
                    input.FeedKey(SDLK_PAGEUP, e.type == SDL_CONTROLLERBUTTONDOWN);
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)
                    input.FeedKey(SDLK_PAGEDOWN, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            default:
                break;
        }
    }
    float axis = float(int(d.keyRight || d.padRight) - int(d.keyLeft || d.padLeft)) + d.stick;
    input.SetScreenSize({float(Display::Width()), float(Display::Height())});
    input.FeedSteerAxis(std::clamp(axis, -1.f, 1.f));
    return ev;
}

void Window::Swap() {
    SDL_GL_SwapWindow(impl_->window);
}

void Window::ToggleFullscreen() {
    Impl& d = *impl_;
    d.fullscreen = !d.fullscreen;
    if (d.fullscreen) SDL_GetWindowSize(d.window, &d.windowedW, &d.windowedH);
    SDL_SetWindowFullscreen(d.window, d.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Without a window manager that honours fullscreen (bare X, minimal managers) the window never
    // changed, yet SDL keeps reporting the desktop's size after leaving: asking for the old size makes
    // SDL read the window's real size again.
    if (!d.fullscreen && d.windowedW > 0 && d.windowedH > 0)
        SDL_SetWindowSize(d.window, d.windowedW, d.windowedH);
    d.UpdateSize();
}

int Window::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

std::string Window::Driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

}  // namespace engine
