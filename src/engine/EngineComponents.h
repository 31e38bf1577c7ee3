#pragma once
// Makes the engine's components available to data-file templates under their type names. Call
// RegisterEngineComponents once at start (the game and tools do); calling again is harmless. The
// per-folder calls exist for programs that link only part of the engine.
namespace engine {

void RegisterEngineComponents();
// AudioSource.
void RegisterAudioComponents();
// MeshRenderer, ParticleSystem, TextLabel3D, Light, Camera, and the built-in meshes.
void RegisterRenderComponents();
// The engine's generated meshes as named assets: "Sphere", "IcoSphere", "Cube", "RoundedBox",
// "Cylinder", "Cone", "Pyramid", "Capsule", "Plane", "Quad", "Torus", "Heart", "Star" (made on first use).
void RegisterBuiltinMeshes();
// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider.
void RegisterPhysicsComponents();
// Animator.
void RegisterAnimComponents();
// SplineFollower.
void RegisterPathComponents();

}  // namespace engine
