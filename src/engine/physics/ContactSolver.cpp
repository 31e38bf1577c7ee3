#include "engine/physics/ContactSolver.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace engine::physics_detail {

namespace {

#if defined(__SSE2__)
// The x, y, z lanes; w is kept as it was.
const __m128 kXyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));

inline __m128 Load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}

// The four dot products a[i] · b[i], each summed as Bullet sums it: (x + y) + z.
inline __m128 Dots(const btVector3* const (&a)[4], const btVector3* const (&b)[4]) {
    __m128 p0 = _mm_mul_ps(Load(*a[0]), Load(*b[0]));
    __m128 p1 = _mm_mul_ps(Load(*a[1]), Load(*b[1]));
    __m128 p2 = _mm_mul_ps(Load(*a[2]), Load(*b[2]));
    __m128 p3 = _mm_mul_ps(Load(*a[3]), Load(*b[3]));
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3);  // now p0 holds the four x products, p1 the y, p2 the z
    return _mm_add_ps(_mm_add_ps(p0, p1), p2);
}

// v += d on x, y, z; w keeps its bits.
inline void AddXyz(btVector3& v, __m128 d) {
    const __m128 old = Load(v);
    _mm_storeu_ps(v.m_floats, _mm_or_ps(_mm_and_ps(kXyz, _mm_add_ps(old, d)), _mm_andnot_ps(kXyz, old)));
}

#else
// Without SSE2 (an ARM phone, for one) the same sums, a lane at a time.
struct Lanes {
    float v[4];
};

inline Lanes Dots(const btVector3* const (&a)[4], const btVector3* const (&b)[4]) {
    Lanes r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (a[i]->x() * b[i]->x() + a[i]->y() * b[i]->y()) + a[i]->z() * b[i]->z();
    return r;
}
#endif

// btSolverBody::internalApplyImpulse: linear += ((normal × invMass) × impulse) × linearFactor,
// angular += angularComponent × (impulse × angularFactor), for a body the solver moves.
inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angularComponent,
                  float impulse) {
    if (!body.m_originalBody) return;
#if defined(__SSE2__)
    const __m128 s = _mm_set1_ps(impulse);
    const __m128 linear =
        _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), s), Load(body.m_linearFactor));
    const __m128 angular = _mm_mul_ps(Load(angularComponent), _mm_mul_ps(s, Load(body.m_angularFactor)));
    AddXyz(body.m_deltaLinearVelocity, linear);
    AddXyz(body.m_deltaAngularVelocity, angular);
#else
    for (int i = 0; i < 3; ++i) {
        body.m_deltaLinearVelocity[i] += ((normal[i] * body.m_invMass[i]) * impulse) * body.m_linearFactor[i];
        body.m_deltaAngularVelocity[i] += angularComponent[i] * (impulse * body.m_angularFactor[i]);
    }
#endif
}

// The impulse the row still wants, before its limits.
inline float Wanted(const btSolverBody& a, const btSolverBody& b, const btSolverConstraint& c) {
    float delta = c.m_rhs - float(c.m_appliedImpulse) * c.m_cfm;
    const btVector3* const rows[4] = {&c.m_contactNormal1, &c.m_relpos1CrossNormal, &c.m_contactNormal2,
                                      &c.m_relpos2CrossNormal};
    const btVector3* const velocities[4] = {&a.m_deltaLinearVelocity, &a.m_deltaAngularVelocity,
                                            &b.m_deltaLinearVelocity, &b.m_deltaAngularVelocity};
#if defined(__SSE2__)
    alignas(16) float d[4];
    _mm_store_ps(d, Dots(rows, velocities));
#else
    const Lanes lanes = Dots(rows, velocities);
    const float* d = lanes.v;
#endif
    const float va = d[0] + d[1];
    const float vb = d[2] + d[3];
    delta -= va * c.m_jacDiagABInv;
    delta -= vb * c.m_jacDiagABInv;
    return delta;
}

inline float Finish(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c, float delta) {
    Apply(a, c.m_contactNormal1, c.m_angularComponentA, delta);
    Apply(b, c.m_contactNormal2, c.m_angularComponentB, delta);
    return float(delta * (1. / c.m_jacDiagABInv));  // in double, as Bullet has it
}

// Bullet's row: the wanted impulse, kept within the row's limits (an upper one only for rows that have it).
template <bool kUpperLimit>
btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    float delta = Wanted(a, b, c);
    const float sum = float(c.m_appliedImpulse) + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (kUpperLimit && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    return Finish(a, b, c, delta);
}

}  // namespace

btScalar SolveRowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return SolveRow<true>(a, b, c);
}

btScalar SolveRowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return SolveRow<false>(a, b, c);
}

btScalar ContactSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                     btPersistentManifold** manifolds, int numManifolds,
                                                     btTypedConstraint** constraints, int numConstraints,
                                                     const btContactSolverInfo& info,
                                                     btIDebugDraw* debugDrawer) {
    // Bullet picks its row functions here whenever the solver mode changes; ours replace them after.
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    m_resolveSingleConstraintRowGeneric = &SolveRowGeneric;
    m_resolveSingleConstraintRowLowerLimit = &SolveRowLowerLimit;
    return r;
}

}  // namespace engine::physics_detail
