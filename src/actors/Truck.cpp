#include "actors/Truck.h"

#include "engine/scene/Fields.h"

const engine::FieldList* Truck::Fields() const {
    static const auto fields = engine::FieldSet<Truck>()
                                   .Value("thrust", &Truck::thrust)
                                   .Path("basketCollider", &Truck::basketCollider)
                                   .Path("arm", &Truck::arm);
    return &fields;
}
