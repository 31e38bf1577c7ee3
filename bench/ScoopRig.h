#pragma once
// A bare stage for the physics benchmarks: a road box, a camera and a kinematic U of three boxes
// standing in for the sweeper (its Sweeper component switched off: the benchmark drives it).
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

struct ScoopRig {
    engine::Object* scoop = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::Object* camera = nullptr;

    // The road, 5 wide, runs `length` units centred on z = `roadCentre`; the scoop starts at z 0.
    ScoopRig(engine::World& world, GameManager& game, float roadCentre, float length) {
        engine::Object* road = world.CreateObject("Road");
        road->tag = "Road";
        road->SetPosition({0, -0.25f, roadCentre});
        road->AddComponent<engine::BoxCollider>(engine::Vec3(5, 0.5f, length));
        camera = world.CreateObject("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        scoop = world.CreateObject("Sweeper");
        scoop->tag = "Sweeper";
        scoop->SetPosition({0, 0.3f, 0});
        Sweeper* sw = scoop->AddComponent<Sweeper>();
        sw->SetEnabled(false);
        game.sweeper = sw;
        body = scoop->AddComponent<engine::Rigidbody>();
        body->SetKinematic(true);
        scoop->AddComponent<engine::BoxCollider>(engine::Vec3(3, 0.6f, 0.3f), engine::Vec3(0, 0, 0.6f));
        scoop->AddComponent<engine::BoxCollider>(engine::Vec3(0.2f, 0.6f, 1.4f), engine::Vec3(-1.5f, 0, 0));
        scoop->AddComponent<engine::BoxCollider>(engine::Vec3(0.2f, 0.6f, 1.4f), engine::Vec3(1.5f, 0, 0));
        Follow();
    }
    // The camera behind and above the scoop, looking down the road.
    void Follow() {
        camera->SetPosition(scoop->Position() + engine::Vec3(0, 5.7f, -6));
        camera->SetEuler({25, 0, 0});
    }
};
