/*
 * Turns the start and end of a contact into InSweeper and OutSweeper calls, made by name on the
 * other object's own Ball or Human component.
 */
#include "actors/SweeperCatcher.h"

#include <string>

#include "engine/scene/Contact.h"
#include "engine/scene/Object.h"

namespace {

// Balls and walkers own their reactions; the catcher only names the moment.
void Tell(const engine::Contact& c, const char* method) {
    engine::Object* o = c.other.Get();
    if (!o) return;
    // The tag doubles as the component type name searched for below; an object with another tag is
    // ignored.
    const char* type = c.otherTag == "Ball" ? "Ball" : c.otherTag == "Human" ? "Human" : nullptr;
    if (!type) return;
    for (const auto& comp : o->Components())
        if (std::string(comp->TypeName()) == type && comp->HasMethod(method)) {
            comp->Call(method);
            return;
        }
}

}  // namespace

void SweeperCatcher::Begin(const engine::Contact& c) {
    Tell(c, "InSweeper");
}

void SweeperCatcher::End(const engine::Contact& c) {
    Tell(c, "OutSweeper");
}
