// The solver's row updates: Bullet's scalar rows (0) against the physics system's own (1), over a pool
// of 2048 contact-like rows between 256 bodies, solved in order as one solver iteration does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/physics/ContactSolver.h"

using namespace engine::physics_detail;

namespace {

// Bodies and rows are built once, before the timed loop, and are not reset between passes, so each
// pass goes on from the velocities and impulses the last one left.
void BM_SolverRows(benchmark::State& state) {
    // The fixed seed gives both arguments the same rows and body pairs, so their times can be
    // compared.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    auto v = [&] { return btVector3(u(rng), u(rng), u(rng)); };
    btAlignedObjectArray<btSolverBody> bodies;
    for (int i = 0; i < 256; ++i) {
        btSolverBody& b = bodies.expandNonInitializing();
        // expandNonInitializing hands back raw memory, so fields not set below would hold garbage
        // without this.
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        b.m_deltaLinearVelocity = b.m_deltaAngularVelocity = btVector3(0, 0, 0);
        b.m_angularFactor = b.m_linearFactor = btVector3(1, 1, 1);
        b.m_invMass = btVector3(2, 2, 2);
        // The cast pointer only serves as a non-null mark for a movable body; no btRigidBody lies
        // behind it, so it must not be dereferenced as one.
        b.m_originalBody = i == 0 ? nullptr : reinterpret_cast<btRigidBody*>(&b);  // body 0 is the road
    }
    btAlignedObjectArray<btSolverConstraint> rows;
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 2048; ++i) {
        btSolverConstraint& c = rows.expandNonInitializing();
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        c.m_contactNormal1 = v().normalized();
        c.m_contactNormal2 = -c.m_contactNormal1;
        c.m_relpos1CrossNormal = v() * 0.2f;
        c.m_relpos2CrossNormal = v() * 0.2f;
        c.m_angularComponentA = v();
        c.m_angularComponentB = v();
        c.m_appliedImpulse = 0;
        c.m_jacDiagABInv = 0.25f;
        c.m_rhs = u(rng);
        c.m_cfm = 0;
        // Odd rows are bounded on both sides, like friction; even rows can only push, with an
        // upper limit too large to matter.
        c.m_lowerLimit = i % 2 ? -0.5f : 0.f;
        c.m_upperLimit = i % 2 ? 0.5f : 1e30f;
        // The second index runs from 1 to 255, so the road, body 0, can only be the first body of
        // a pair.
        pairs.emplace_back(int(rng() % 256), 1 + int(rng() % 255));
    }
    const bool ours = state.range(0) == 1;
    btSequentialImpulseConstraintSolver bullet;
    const btSingleConstraintRowSolver generic =
        ours ? &SolveRowGeneric : bullet.getScalarConstraintRowSolverGeneric();
    const btSingleConstraintRowSolver lower =
        ours ? &SolveRowLowerLimit : bullet.getScalarConstraintRowSolverLowerLimit();
    for (auto _ : state) {
        btScalar residual = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const auto [a, b] = pairs[size_t(i)];
            // This parity test must match the one that set the limits: odd rows need both clamps,
            // even rows just the lower one.
            const btScalar r = (i % 2 ? generic : lower)(bodies[a], bodies[b], rows[i]);
            residual = btMax(residual, r * r);
        }
        benchmark::DoNotOptimize(residual);
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}

}  // namespace

BENCHMARK(BM_SolverRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
