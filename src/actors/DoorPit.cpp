/*
 * Passes each collision on a pit part to the nearest Door among its ancestors, and drops it when
 * there is none.
 */
#include "actors/DoorPit.h"

#include "actors/Door.h"
#include "engine/scene/Object.h"

void DoorPit::OnCollisionEnter(const engine::Contact& c) {
    for (engine::Object* o = GetObject().Parent(); o; o = o->Parent())
        if (Door* d = o->GetComponent<Door>()) {
            d->OnCollisionEnter(c);
            return;
        }
}
