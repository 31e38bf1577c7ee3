#pragma once
// A ball on the road: a body of one of seventeen shapes. It sleeps in the air until the sweeper
// comes near (only while seen), then drops, rolls towards the sweeper or grows from nothing; an
// exploding ball bursts into ten small balls on impact. Inside the scoop it takes a slippery surface,
// at a gate the sweeper kicks it into the pit, where it shatters half a second after landing.
// Its per-frame work is off until the ball is first seen: a level holds many balls.
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"

namespace engine {
class AudioSource;
class BoxCollider;
class CapsuleCollider;
class Collider;
class ConeCollider;
class CylinderCollider;
class MeshCollider;
class MeshRenderer;
class Rigidbody;
class SphereCollider;
}  // namespace engine

class GameManager;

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
    // Mesh per shape 0..15; materials: 0 emoji, 1 truck, 2 duck, 3 colour ball, 5 gift.
    std::vector<engine::MeshPtr> mshBall;
    std::vector<engine::MaterialPtr> mtrBall;
    engine::PhysicMaterial mtrPhysic;   // on the road
    engine::PhysicMaterial mtrPhysic2;  // inside the scoop
    engine::PhysicMaterial mtrPhysic3;  // inside the scoop in a Wide level
    engine::TemplatePtr goShattered;
    std::vector<engine::TexturePtr> txtEmoji;
    // The six alternative colliders; at most the one that suits the shape is enabled. Made on first
    // use unless the object brings one of that kind.
    engine::Ref<engine::BoxCollider> cllBox;
    engine::Ref<engine::SphereCollider> cllSphere;
    engine::Ref<engine::CapsuleCollider> cllCapsule;
    engine::Ref<engine::MeshCollider> cllMesh;
    engine::Ref<engine::BoxCollider> cllTruck;
    engine::Ref<engine::BoxCollider> cllGift;
    // Cylinder and cone balls roll on the round shape itself, which the physics tests as cheaply as a
    // sphere, rather than on the hull of their many-sided mesh.
    engine::Ref<engine::CylinderCollider> cllCylinder;
    engine::Ref<engine::ConeCollider> cllCone;
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Ref<engine::AudioSource> asBall;
    float wakeUpDist = 0;  // world units; 0 or less: the default distance
    engine::Ref<engine::Object> sweeper;
    int sweeperId = 0;
    bool isSleep = false;
    bool isExploded = false;
    bool isPlayedSweeperSound = false;
    engine::Vec3 initScale{0};  // the size to grow to; zero unless hidden by `scale`
    bool isScaling = false;
    std::vector<engine::Ref<engine::Object>> ballPool;  // the ten burst pieces
    engine::Ref<engine::Object> ballShattered;
    GameManager* game = nullptr;
    bool isGaveEnergy = false;
    int vipType = -1;

    // The shapes by the names data files use.
    static const std::initializer_list<std::pair<const char*, Type>> typeNames;
    // Physics layer of what a Wide or challenge scoop has gathered (passes through one another).
    static constexpr int WideLayer = 18;
    // How far behind the sweeper (units along the road: past the back of the scoop and what it spills)
    // a ball out of sight and at rest leaves the simulation, until it is seen again or the sweeper is
    // no longer that far ahead of it.
    static constexpr float LeftBehind = 4;
    // World height under which a ball has fallen off the road (into the sea): below every pit, so it
    // can no longer be counted, and under the water, so it can no longer be seen. It leaves the game.
    static constexpr float FallenBelow = -3;

    Ball();
    const char* TypeName() const override { return "Ball"; }
    const engine::FieldList* Fields() const override;
    void RemapRefs(const engine::CloneMap& map) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    void OnTriggerEnter(const engine::Contact& c) override;
    void OnCollisionEnter(const engine::Contact& c) override;

    // Configures and builds the ball.
    void SetBall(Type t, bool sleep, bool explode, bool attack, int emoji);
    void SetMesh();
    void SetCollider();
    void Sleep();
    void Attack();
    void WakeUp();
    // Bursts into the ten pieces of the pool.
    void Explode();
    // Shatters where it is (in the pit, on a saw), nudging its close neighbours upwards.
    void ExplodeOnTray();
    void PlaySound(bool isImpact);
    // Leaves the scoop and flies forward into the pit.
    void Kick();
    void InSweeper();
    void OutSweeper();
    // Whether a contact is with the gate's pit (the object named "Door" or one of its parts) where
    // the gate counts it (`Door::InPit`).
    static bool IsPit(const engine::Contact& c);
    // Hides `o`, shows `effect` where it was and gives the bodies within 0.2 a small upward push.
    static void Shatter(engine::Object& o, engine::Object* effect);
    // The wake-up distance for the level being played.
    float WakeUpThreshold() const;
    // Takes a ball left behind out of the simulation once it rests (and puts it back when the sweeper
    // is no longer ahead of it or it is seen), and takes a ball that fell into the sea out of the game.
    void FollowPlay();

  private:
    engine::Collider* Adopt();
    void SetSurface(const engine::PhysicMaterial& m);
    engine::Routine ScaleDown();
};
