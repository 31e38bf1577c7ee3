/*
 * Lets data files pick the figure by name, tying the text under "animalType" to a value of
 * Animal::Type.
 */
#include "actors/Animal.h"

#include "engine/scene/Fields.h"

const engine::FieldList* Animal::Fields() const {
    // Built on the first call and shared by all Animal components, so the pointer handed back
    // stays valid for later callers.
    static const auto fields = engine::FieldSet<Animal>().Enum("animalType", &Animal::type,
                                                               {{"Cow", Animal::Type::Cow},
                                                                {"Pig", Animal::Type::Pig},
                                                                {"Monkey", Animal::Type::Monkey},
                                                                {"Lion", Animal::Type::Lion},
                                                                {"Zebra", Animal::Type::Zebra},
                                                                {"Rabbit", Animal::Type::Rabbit},
                                                                {"Panda", Animal::Type::Panda}});
    return &fields;
}
