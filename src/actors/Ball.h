#pragma once
// A ball on the road: its shape and the special kinds it starts as. Holds the fields the stage
// data sets; the ball's behaviour comes with the actors.
#include <initializer_list>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class Ball : public engine::ComponentOf<Ball> {
  public:
    enum class Type : int {
        None = -2,
        Random = -1,
        Sphere = 0,
        Cube = 1,
        Cylinder = 2,
        Pyramid = 3,
        Capsule = 4,
        IcoSpehere = 5,
        Cone = 6,
        Truck = 7,
        Duck = 8,
        Heart = 9,
        Emoji = 10,
        Color = 11,
        Apple = 12,
        Pineapple = 13,
        Orange = 14,
        Gift = 15,
        VipRandom = 16
    };

    Type type = Type::Sphere;
    int emoji = 1;         // emoji face number, 1-based, for type Emoji
    bool sleep = false;    // floats without gravity until the sweeper comes near
    bool scale = false;    // invisible while asleep, grows when woken
    bool explode = false;  // bursts into ten on impact
    bool attack = false;   // rolls towards the sweeper when woken
    bool magnetizable = true;
    float wakeUpDist = 0;  // world units; 0 or less: the default distance

    // The shapes by the names data files use.
    static const std::initializer_list<std::pair<const char*, Type>> typeNames;

    const char* TypeName() const override { return "Ball"; }
    const engine::FieldList* Fields() const override;
};
