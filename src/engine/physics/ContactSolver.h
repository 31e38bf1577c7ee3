#pragma once
// Private to src/engine/physics/*.cpp: Bullet's sequential impulse solver with its two hottest row
// updates vectorised.
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// Bullet's solver, whose contact and friction rows are solved by the functions below instead of its
// scalar reference (this Bullet is built without its own vector code). They give its results to the bit:
// every sum is taken in the same order, and only lanes that multiply or add one component each are
// done four at a time.
class ContactSolver final : public btSequentialImpulseConstraintSolver {
  protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
};

// One row with impulse limits [lower, upper] (friction, joints) and one with only a lower limit
// (contacts); each returns the change of velocity it made along the row, as Bullet's do.
btScalar SolveRowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);
btScalar SolveRowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);

}  // namespace engine::physics_detail
