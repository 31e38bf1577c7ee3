// The fields of the spline follower, for data files and template copies.
#include "engine/EngineComponents.h"
#include "engine/path/SplineFollower.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"

namespace engine {

namespace {

using nlohmann::json;

// "spline": "Road3" (added by the game), or {"points": [[x, y, z], ...], "kind": "Centripetal",
// "closed": false} with at least two points.
void ReadSpline(SplineFollower& f, const json& v, const FieldReader& r) {
    // An unknown name is logged and leaves f.spline as it was, so a bad entry never clears a
    // spline already set.
    if (v.is_string()) {
        if (auto s = Assets<const Spline>::Find(v.get<std::string>()))
            f.spline = s;
        else
            r.ctx.Error(r.obj.name + ": SplineFollower 'spline': no spline named '" + v.get<std::string>() +
                        "'");
        return;
    }
    const char* what = "a spline's name or {\"points\": [[x, y, z], ...]} with two points or more";
    if (!v.is_object()) return r.Bad("spline", what);
    FieldReader s(r.obj, v, r.ctx, "SplineFollower spline");
    std::vector<Vec3> points;
    // A missing "points", or one that is not an array, leaves the list empty and is turned away by
    // the size check below. One malformed point rejects the whole list rather than being skipped,
    // since dropping it would quietly change the shape of the path.
    if (const json* p = s.Get("points"); p && p->is_array())
        for (const json& pt : *p) {
            if (!pt.is_array() || pt.size() != 3 || !pt[0].is_number() || !pt[1].is_number() ||
                !pt[2].is_number())
                return r.Bad("spline", what);
            points.push_back({pt[0].get<float>(), pt[1].get<float>(), pt[2].get<float>()});
        }
    if (points.size() < 2) return r.Bad("spline", what);
    Spline::Kind kind = Spline::Kind::Centripetal;
    // An unknown kind is reported but does not stop the read: the curve is still built, as
    // Centripetal.
    if (const json* k = s.Get("kind")) {
        if (*k == "Uniform")
            kind = Spline::Kind::Uniform;
        else if (*k == "Chordal")
            kind = Spline::Kind::Chordal;
        else if (*k != "Centripetal")
            s.Bad("kind", "one of Centripetal, Uniform, Chordal");
    }
    bool closed = false;
    s.Read("closed", closed);
    // The follower is only touched here, after every check that returns early, so a rejected
    // object leaves its previous spline in place.
    f.spline = std::make_shared<const Spline>(std::move(points), kind, closed);
}

}  // namespace

const FieldList* SplineFollower::Fields() const {
    using F = SplineFollower;
    // Built on the first call and shared by every follower; being static, it outlives the call and
    // its address can be handed out.
    static const auto fields =
        FieldSet<F>()
            .Custom("spline", ReadSpline)
            .Value("followSpeed", &F::followSpeed)
            .Value("motionOffset", &F::motionOffset)
            .Enum("wrap", &F::wrap,
                  {{"Stop", Wrap::Stop}, {"Loop", Wrap::Loop}, {"PingPong", Wrap::PingPong}})
            .Value("applyRotation", &F::applyRotation)
            .Path("space", &F::space)
            .Value("endReachedMessage", &F::endReachedMessage);
    return &fields;
}

void RegisterPathComponents() {
    // The name is the same string that SplineFollower::TypeName() returns.
    ComponentRegistry::Register<SplineFollower>("SplineFollower");
}

}  // namespace engine
