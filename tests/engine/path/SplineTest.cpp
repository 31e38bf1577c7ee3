/*
 * Checks paths measured by distance: smooth splines, polylines, a cached nearest-point search and
 * the component that moves an object along a spline. Points are placed where the right answer is
 * known by geometry, such as straight lines, a near circle and quarter turns. Distances turn into
 * positions and rotations, and Project goes the other way, from a point to the distance nearest
 * it. The follower tests add a world, where progress is made on fixed steps of 0.02 s and reaching
 * the end is reported by a bound method's name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/path/DistancePath.h"
#include "engine/path/Spline.h"
#include "engine/path/SplineFollower.h"
#include "engine/path/SplineNearest.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// Starts at +z and turns towards +x: with 8 points and radius 10, the second is about (7.07, 0,
// 7.07). The first point is not repeated at the end, so the spline has to be made closed to join
// up.
std::vector<Vec3> CirclePoints(int n, float radius) {
    std::vector<Vec3> pts;
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * i / n;
        pts.push_back({radius * std::sin(a), 0, radius * std::cos(a)});
    }
    return pts;
}

// Counts the follower's end reports on its own object.
struct EndCounter : ComponentOf<EndCounter> {
    int ends = 0;
    // The follower reports its end by name, so the string given to endReachedMessage must match
    // this one.
    EndCounter() { Bind("AtEnd", &EndCounter::AtEnd); }
    void AtEnd() { ++ends; }
};

void ExpectNear(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(Spline, StraightLineIsSampledByDistanceNotByParameter) {
    struct Case {
        Spline::Kind kind;
        float middle;  // the middle control point; uneven spacing gives uneven parameter speed
    };
    // The first two cases space the points evenly. In the last, the middle point at 1 makes
    // segments of 1 and 9, so equal steps of the parameter would be far from equal steps of
    // distance.
    for (const Case& c : {Case{Spline::Kind::Centripetal, 5}, Case{Spline::Kind::Uniform, 5},
                          Case{Spline::Kind::Chordal, 1}}) {
        SCOPED_TRACE(int(c.kind));
        Spline s({{0, 0, 0}, {0, 0, c.middle}, {0, 0, 10}}, c.kind);
        EXPECT_NEAR(s.Length(), 10, 1e-3);
        for (double d : {0.0, 0.5, 2.5, 7.0, 10.0}) {
            ExpectNear(s.PointAt(d), {0, 0, float(d)}, 2e-3f);
            ExpectNear(s.Evaluate(d).tangent, kForward, 1e-3f);
        }
        ExpectNear(s.PointAt(-3), {0, 0, 0}, 1e-5f);  // clamped to the ends
        ExpectNear(s.PointAt(42), {0, 0, 10}, 1e-5f);
        // Only the part along the line counts: 3 to the side and 1 up do not change the nearest
        // distance of 4.
        EXPECT_NEAR(s.Project({3, 1, 4}), 4, 1e-3);
    }
}

TEST(Spline, CircleSamplesAreEvenlySpacedAndFaceAlongTheRoad) {
    const float r = 10;
    Spline s(CirclePoints(8, r), Spline::Kind::Centripetal, true);
    // The circumference is about 62.8, and the curve through eight points may differ from it by
    // 1%.
    EXPECT_NEAR(s.Length(), 2 * kPi * r, 0.01 * 2 * kPi * r);
    const int n = 64;
    double step = s.Length() / n;
    float minChord = 1e9f, maxChord = 0;
    for (int i = 0; i < n; ++i) {
        PathSample a = s.Evaluate(i * step), b = s.Evaluate((i + 1) * step);
        float chord = glm::length(b.position - a.position);
        minChord = std::min(minChord, chord);
        maxChord = std::max(maxChord, chord);
        EXPECT_NEAR(glm::length(a.position), r, 0.02f * r);
        // From the centre outwards; on a true circle the direction of travel is at right angles to
        // it.
        Vec3 radial = glm::normalize(a.position);
        EXPECT_NEAR(glm::dot(a.tangent, radial), 0, 0.05f);  // eight points make a near circle
        ExpectNear(a.rotation * kForward, a.tangent, 1e-4f);
        ExpectNear(a.Up(), kUp, 1e-4f);
        // At the seam, distance 0 and the full length are the same place. Adding half a lap before
        // the fmod brings both answers for i = 0 to about 31.4, where they can be compared. The
        // point is pushed outwards by 10%, which leaves its nearest distance the same.
        double projected = std::fmod(s.Project(a.position * 1.1f) + s.Length() / 2, s.Length());
        EXPECT_NEAR(projected, std::fmod(i * step + s.Length() / 2, s.Length()), 0.05);
    }
    // Chords over equal distances may differ by at most 1%, which is what even spacing means here.
    EXPECT_LT((maxChord - minChord) / minChord, 0.01f);
    ExpectNear(s.PointAt(s.Length() + 1), s.PointAt(1), 1e-3f);  // a closed spline wraps
}

TEST(Spline, RotationFacesAlongTheTangentWithUpKept) {
    Spline s({{0, 0, 0}, {10, 0, 0}});  // heading +x: a quarter turn of yaw
    ExpectNear(s.RotationAt(5) * kForward, kRight, 1e-4f);
    ExpectNear(s.Evaluate(5).Right(), {0, 0, -1}, 1e-4f);
    // The dot product is taken without abs, so the quaternion must match in sign too, not just in
    // the turn it stands for.
    EXPECT_NEAR(glm::dot(s.RotationAt(5), EulerToQuat({0, 90, 0})), 1, 1e-4);
    Spline climb({{0, 0, 0}, {0, 10, 10}});
    // A climb of 45 degrees tips the up vector back by the same angle, leaving cos 45 = 0.707 of
    // it vertical.
    EXPECT_NEAR(climb.Evaluate(5).Up().y, std::sqrt(0.5f), 1e-3f);  // pitched up, never rolled
}

TEST(SplineNearest, AnswersAsProjectAndEvaluateDoForTheSplineInUse) {
    // Points asked again (the same to the bit) in the order of the last frame and in another order,
    // moved a little without a new frame, and the same points on another spline.
    auto bend =
        std::make_shared<const Spline>(std::vector<Vec3>{{0, 0, 0}, {0, 0, 20}, {8, 0, 40}, {8, 0, 60}});
    auto other = std::make_shared<const Spline>(std::vector<Vec3>{{0, 0, 0}, {-6, 0, 30}, {0, 0, 60}});
    std::vector<Vec3> probes;
    // Follows the road with a sideways wave, up to z = 62.4, so the last probes lie beyond the end
    // at 60.
    for (int i = 0; i < 40; ++i) probes.push_back({std::sin(i * 0.7f) * 3, 0.2f, i * 1.6f});
    SplineNearest nearest;
    // Returning to the first spline shows that answers kept for the second are not given for it.
    for (const auto& spline : {bend, other, bend}) {
        nearest.Use(spline);
        EXPECT_EQ(nearest.Current(), spline.get());
        // Pass 0 is the first search on this spline, pass 1 repeats it, pass 2 asks in reverse
        // order, and pass 3 shifts the points by 0.01 without a Rewind.
        for (int pass = 0; pass < 4; ++pass) {
            if (pass < 3) nearest.Rewind();
            if (pass == 2) std::reverse(probes.begin(), probes.end());
            for (const Vec3& q : probes) {
                const Vec3 p = q + Vec3(0, 0, pass == 3 ? 0.01f : 0.f);
                const SplineNearest::Hit& h = nearest.Find(p);
                const double d = spline->Project(p);
                const PathSample s = spline->Evaluate(d);
                // Exact equality on purpose: the cache may save work but must not change a single
                // bit of the answer.
                ASSERT_EQ(h.distance, d) << p.z;
                ASSERT_EQ(h.sample.position, s.position);
                ASSERT_EQ(h.sample.tangent, s.tangent);
                ASSERT_EQ(h.sample.rotation, s.rotation);
            }
        }
    }
}

TEST(Spline, ProjectGivesTheSameAnswerWhateverTheHint) {
    // A hint far off the answer, one past the table's end, and the "none yet" value all give the
    // answer of a search without one.
    const Spline s(std::vector<Vec3>{{0, 0, 0}, {0, 0, 20}, {8, 0, 40}, {8, 0, 60}});
    for (const Vec3& p : {Vec3(2, 0, 55), Vec3(-1, 0.5f, 12), Vec3(9, 0, 38)})
        for (size_t start : {size_t(0), size_t(1) << 20, size_t(-1)}) {
            // A fresh copy for the call, as Project takes a pointer and may write to it; start
            // keeps the original value for the message.
            size_t hint = start;
            EXPECT_EQ(s.Project(p, &hint), s.Project(p)) << p.z << " from " << start;
        }
}

TEST(DistancePath, PolylineByDistanceWithEndModes) {
    DistancePath p({{0, 0, 0}, {0, 0, 10}, {0, 5, 20}});
    // The second segment goes 5 up and 10 forward, so its length is the root of 25 + 100, about
    // 11.18. Halfway along it is (0, 2.5, 15).
    double second = std::sqrt(125.0);
    EXPECT_NEAR(p.Length(), 10 + second, 1e-4);
    ExpectNear(p.PointAt(4), {0, 0, 4}, 1e-5f);
    ExpectNear(p.PointAt(10 + second / 2), {0, 2.5f, 15}, 1e-4f);
    // The segment itself rises 5 / 11.18 = 0.447 per unit, so 0.3 leaves room for a rotation that
    // blends between segments.
    EXPECT_GT((p.RotationAt(10 + second * 0.75) * kForward).y, 0.3f);  // climbing
    EXPECT_NEAR((p.RotationAt(1) * kForward).y, 0, 0.05f);             // still level near the start
    struct Case {
        double distance;
        DistancePath::End end;
        Vec3 expected;
    };
    const double length = p.Length();
    // Three units past the end, Stop stays on the last point, Loop carries on to 3 from the start,
    // and Reverse comes back to 3 before the end.
    const Case cases[] = {
        {length + 3, DistancePath::End::Stop, {0, 5, 20}},
        {-1, DistancePath::End::Stop, {0, 0, 0}},
        {length + 3, DistancePath::End::Loop, {0, 0, 3}},
        {length + 3, DistancePath::End::Reverse, p.PointAt(length - 3)},
    };
    for (const Case& c : cases) ExpectNear(p.PointAt(c.distance, c.end), c.expected, 1e-4f);
    EXPECT_NEAR(p.Project({2, 0, 6}), 6, 1e-4);
    DistancePath fromSpline =
        DistancePath::FromSpline(Spline(CirclePoints(8, 10), Spline::Kind::Centripetal, true), 0.5);
    EXPECT_NEAR(fromSpline.Length(), 2 * kPi * 10, 0.7);
}

TEST(SplineFollower, FollowsOnThePhysicsStepWithTheOffsetAlongThePathsRight) {
    World w;
    Object* car = w.CreateObject("car");
    auto* f = car->AddComponent<SplineFollower>();
    f->spline = std::make_shared<Spline>(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    f->followSpeed = 5;
    f->motionOffset = {1.5f, 0.5f};
    auto* counter = car->AddComponent<EndCounter>();
    f->endReachedMessage = "AtEnd";
    f->Restart(0);
    ExpectNear(car->Position(), {0, 0.5f, -1.5f}, 1e-4f);  // placed at once; right of +x is -z
    for (int i = 0; i < 60; ++i) w.Frame(1 / 60.f);
    // Frames of 1/60 s do not line up with steps of 0.02 s, so the distance is worked out from the
    // steps actually taken: 50 steps would give 5 units.
    EXPECT_NEAR(f->Distance(), 5 * w.GetTime().stepCount * 0.02, 1e-6);
    ExpectNear(car->Position(), {float(f->Distance()), 0.5f, -1.5f}, 2e-3f);
    EXPECT_NEAR(glm::dot(car->Rotation(), EulerToQuat({0, 90, 0})), 1, 1e-4);

    // A steering script made after the follower still runs before it: the offset counts at once.
    struct Steer : ComponentOf<Steer> {
        SplineFollower* f = nullptr;
        void FixedUpdate() override { f->motionOffset = {-1, 0}; }
    };
    car->AddComponent<Steer>()->f = f;
    w.Frame(0.02f);
    // An offset of -1 along the path's right, which is -z here, puts the car at z = +1. One frame
    // is enough only if the script's step comes first.
    EXPECT_NEAR(car->Position().z, 1, 1e-3);
    car->GetComponent<Steer>()->SetEnabled(false);

    f->SetEnabled(false);
    Vec3 held = car->Position();
    for (int i = 0; i < 30; ++i) w.Frame(1 / 60.f);
    ExpectNear(car->Position(), held, 1e-6f);

    f->SetEnabled(true);
    // 5 s at speed 5 would cover 25 units on a path of 20, so the follower spends many steps at
    // the end and must still report it once.
    for (int i = 0; i < 300; ++i) w.Frame(1 / 60.f);
    EXPECT_TRUE(f->AtEnd());
    EXPECT_EQ(counter->ends, 1);
    EXPECT_NEAR(car->Position().x, 20, 1e-3);

    f->Restart();  // back to the start, and the end is reported again next time
    // The script is disabled, but the offset of (-1, 0) it last set remains, so the start is at z
    // = 1 and no longer raised by 0.5.
    ExpectNear(car->Position(), {0, 0, 1}, 1e-4f);
    EXPECT_FALSE(f->AtEnd());
    for (int i = 0; i < 300; ++i) w.Frame(1 / 60.f);
    EXPECT_EQ(counter->ends, 2);
}

TEST(SplineFollower, SplineLocalToAMovedLevel) {
    World w;
    Object* level = w.CreateObject("level");
    level->SetPosition({100, 0, 50});
    level->SetEuler({0, 90, 0});
    Object* car = w.CreateObject("car");
    auto* f = car->AddComponent<SplineFollower>();
    f->spline = std::make_shared<Spline>(std::vector<Vec3>{{0, 0, 0}, {0, 0, 10}});
    f->space = level;
    f->Restart(4);
    // Local (0, 0, 4) turned by 90 degrees of yaw becomes (4, 0, 0), then the level's position is
    // added: x = 104, z = 50.
    ExpectNear(car->Position(), {104, 0, 50}, 1e-4f);  // the level's +z is world +x
    ExpectNear(car->Forward(), kRight, 1e-4f);
}

TEST(SplineFollower, CopiesOnBodiesSweepTheirOwnBodyAndReportToTheirOwnObject) {
    World w;
    Object* proto = w.CreateObject("Sweeper");
    // Keeps the prototype from moving itself, so the checks on it below show whether a copy acted
    // on the wrong object.
    proto->SetActive(false);
    proto->AddComponent<BoxCollider>(Vec3(1));
    proto->AddComponent<Rigidbody>()->SetKinematic(true);
    proto->AddComponent<EndCounter>();
    auto* f = proto->AddComponent<SplineFollower>();
    f->spline = std::make_shared<Spline>(std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    f->followSpeed = 5;
    f->endReachedMessage = "AtEnd";
    auto t = Template::FromObject(proto);

    Object* a = t->Instantiate(w);
    Object* b = t->Instantiate(w);
    // Set on one copy only: the other must keep its speed of 5, so settings are not shared between
    // copies.
    b->GetComponent<SplineFollower>()->followSpeed = 0;  // waits at the start
    for (int i = 0; i < 5; ++i) w.Frame(0.02f);
    // Five steps of 0.02 s at speed 5 make 0.5 units.
    EXPECT_NEAR(a->Position().z, 0.5f, 1e-3f);
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->Velocity().z, 5, 1e-2f);  // swept: it pushes balls
    EXPECT_NEAR(b->Position().z, 0, 1e-6f);
    EXPECT_EQ(proto->Position(), Vec3(0));
    // Time enough for 10 units, which takes the moving copy past the end. Its report must reach
    // its own counter, not that of the waiting copy or the prototype.
    for (int i = 0; i < 100; ++i) w.Frame(0.02f);
    EXPECT_EQ(a->GetComponent<EndCounter>()->ends, 1);
    EXPECT_EQ(b->GetComponent<EndCounter>()->ends, 0);
    EXPECT_EQ(proto->GetComponent<EndCounter>()->ends, 0);
}
