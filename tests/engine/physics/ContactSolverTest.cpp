// The solver's row functions give Bullet's scalar answers to the bit: impulses, the bodies' velocity
// changes (their unused fourth lanes too) and the returned velocity change, clamped or not, for bodies
// the solver moves and for fixed ones.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/physics/ContactSolver.h"

using namespace engine::physics_detail;

namespace {

struct Rows {
    std::mt19937 rng{11};
    float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    btVector3 V(float r) {
        btVector3 v(U(-r, r), U(-r, r), U(-r, r));
        v.m_floats[3] = U(-1, 1);  // whatever the fourth lane holds must stay
        return v;
    }
    void Body(btSolverBody& b, bool moving) {
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        for (btVector3* p : {&b.m_deltaLinearVelocity, &b.m_deltaAngularVelocity}) *p = V(3);
        for (btVector3* p : {&b.m_angularFactor, &b.m_linearFactor, &b.m_invMass}) *p = V(1.5f);
        b.m_originalBody = moving ? reinterpret_cast<btRigidBody*>(&b) : nullptr;  // only tested for null
    }
    void Row(btSolverConstraint& c) {
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        for (btVector3* p : {&c.m_relpos1CrossNormal, &c.m_contactNormal1, &c.m_relpos2CrossNormal,
                             &c.m_contactNormal2, &c.m_angularComponentA, &c.m_angularComponentB})
            *p = V(1);
        c.m_appliedImpulse = U(-1, 1);
        c.m_jacDiagABInv = U(0.05f, 4);
        c.m_rhs = U(-5, 5);
        c.m_cfm = U(0, 0.1f);
        c.m_lowerLimit = U(-2, 0.5f);
        c.m_upperLimit = c.m_lowerLimit + U(0, 2);
    }
};

}  // namespace

TEST(ContactSolver, RowsMatchBulletsScalarRowsToTheBit) {
    const btSingleConstraintRowSolver reference[2] = {
        btSequentialImpulseConstraintSolver().getScalarConstraintRowSolverGeneric(),
        btSequentialImpulseConstraintSolver().getScalarConstraintRowSolverLowerLimit()};
    const btSingleConstraintRowSolver ours[2] = {&SolveRowGeneric, &SolveRowLowerLimit};
    Rows gen;
    int clamped = 0;
    for (int i = 0; i < 20000; ++i) {
        const int kind = i % 2;
        btSolverBody a[2], b[2];
        btSolverConstraint c[2];
        gen.Body(a[0], i % 5 != 0);
        gen.Body(b[0], i % 7 != 0);
        gen.Row(c[0]);
        a[1] = a[0], b[1] = b[0], c[1] = c[0];
        const btScalar want = reference[kind](a[0], b[0], c[0]);
        const btScalar got = ours[kind](a[1], b[1], c[1]);
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "row " << i;
        ASSERT_EQ(std::memcmp(&a[0], &a[1], sizeof a[0]), 0) << "row " << i;
        ASSERT_EQ(std::memcmp(&b[0], &b[1], sizeof b[0]), 0) << "row " << i;
        ASSERT_EQ(std::memcmp(&c[0], &c[1], sizeof c[0]), 0) << "row " << i;
        clamped += c[1].m_appliedImpulse == c[1].m_lowerLimit || c[1].m_appliedImpulse == c[1].m_upperLimit;
    }
    EXPECT_GT(clamped, 2000);  // the limits were met often
}
