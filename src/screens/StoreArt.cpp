/*
 * Paints the store and VIP item pictures in software from the game's own models. Render queues a
 * job per picture; Jobs::Run gathers the parts of each on the calling thread, then lets a few
 * threads rasterise them into RGBA pictures keyed by sprite name. Gathering flattens a model's
 * JSON tree into world-placed meshes with a settled look; drawing projects and depth-tests them,
 * averages the samples down and may add an ink outline. Content is registered before jobs are
 * queued, because a road picture looks up its sky colour at queueing time. Install hands Render to
 * the sprite atlas as a callback.
 */
#include "screens/StoreArt.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "actors/SweeperContent.h"
#include "core/ContentLooks.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Assets.h"
#include "level/LevelContent.h"

using engine::Color;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

namespace storeart {

namespace {

// How a part is painted.
struct Look {
    // Multiplied with the texture sample when there is a texture, used as it is otherwise.
    Color color{1, 1, 1, 1};
    engine::TexturePtr texture;
    // Multiplies the mesh's uv before sampling, so 2 repeats the texture twice across the same
    // surface.
    Vec2 scale{1, 1};
    bool unlit = false;
};

// One mesh ready to draw. It holds its own matrix and look and shares the mesh, so the JSON it was
// read from may be gone by the time it is drawn.
struct Part {
    engine::MeshPtr mesh;
    Mat4 world{1};
    Look look;
    std::string path;  // of its node in the model
};

// Decides per node of a model: whether it is drawn (given its path and own active flag), and the
// look of a part whose material has this name (nullopt: the material's own).
struct Choice {
    // Must be set: Collect calls it without a check. Returning false drops the node together with
    // its whole subtree.
    std::function<bool(const std::string& path, bool active)> visit;
    // May be left empty. It is asked only about materials given as a plain name, not about
    // material objects with overrides.
    std::function<std::optional<Look>(const std::string& material)> recolour;
};

// Turns a "material" entry into a look: a name, or an object with an optional "base" name plus
// overrides. An entry that is neither gives plain white. Returning nullopt means the part is not
// drawn, which is how unknown names and see-through materials drop out.
std::optional<Look> MaterialLook(const json& m) {
    Look look;
    std::string base;
    if (m.is_string()) base = m.get<std::string>();
    if (m.is_object() && m.contains("base") && m["base"].is_string()) base = m["base"].get<std::string>();
    if (!base.empty()) {
        engine::MaterialPtr mat = engine::Assets<engine::Material>::Find(base);
        if (!mat) return std::nullopt;
        look.color = mat->color;
        look.texture = mat->mainTexture;
        look.scale = mat->textureScale;
        look.unlit = mat->unlit;
        // Checked before the object's overrides, so an opaque "color" on top of a blended base
        // does not bring the part back.
        if (mat->IsBlended()) return std::nullopt;  // beams, glows, invisible volumes
    }
    if (m.is_object()) {
        look.color = content::ColorOr(m, "color", look.color);
        // The rasteriser writes solid pixels and has no blending, so a see-through colour leaves
        // the part out instead of showing it as a solid block.
        if (look.color.a < 0.99f) return std::nullopt;
        look.unlit = m.value("unlit", look.unlit);
    }
    return look;
}

// Anything but an array of exactly three numbers gives `def` whole; a partly valid vector is not
// mixed with it.
Vec3 ReadVec(const json& n, const char* key, Vec3 def) {
    auto it = n.find(key);
    if (it == n.end() || !it->is_array() || it->size() != 3) return def;
    for (const auto& v : *it)
        if (!v.is_number()) return def;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Walks the tree depth first and appends the drawable parts to `out`. The path leaves out the
// root's own name: the root is "", its child "Bests" is "Bests", and a child of that is
// "Bests/Best3". Sweeper's path tests rely on this form.
void Collect(const json& node, const Mat4& parent, const std::string& path, const Choice& choice,
             std::vector<Part>& out) {
    if (!node.is_object()) return;
    if (!choice.visit(path, node.value("active", true))) return;
    // Scale is applied first, then rotation, then translation, and the parent's matrix last, so a
    // child's position is measured in its parent's turned and scaled space.
    Mat4 m = parent * glm::translate(Mat4(1), ReadVec(node, "position", Vec3(0))) *
             glm::mat4_cast(engine::EulerToQuat(ReadVec(node, "euler", Vec3(0)))) *
             glm::scale(Mat4(1), ReadVec(node, "scale", Vec3(1)));
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
        for (const json& c : *comps) {
            if (!c.is_object() || c.value("type", "") != "MeshRenderer" || !c.contains("mesh")) continue;
            if (!c["mesh"].is_string()) continue;
            engine::MeshPtr mesh = engine::Assets<engine::Mesh>::Find(c["mesh"].get<std::string>());
            const json mat = c.value("material", json());
            std::optional<Look> look;
            if (mat.is_string() && choice.recolour) look = choice.recolour(mat.get<std::string>());
            // Reached when there is no recolour rule, when the rule passed on this name, or when
            // the material is an object.
            if (!look) look = MaterialLook(mat);
            if (mesh && look) out.push_back({mesh, m, *look, path});
        }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (const json& k : *kids) {
            const std::string name = k.is_object() ? k.value("name", "") : "";
            Collect(k, m, path.empty() ? name : path + "/" + name, choice, out);
        }
}

// Parsing runs without exceptions. A missing or broken file is logged and comes back as a
// non-object, which Collect ignores, so the picture merely lacks that model.
json ReadModel(const std::string& path) {
    auto text = engine::Resources::LoadText(path, {".json"});
    json j = text ? json::parse(*text, nullptr, false) : json();
    if (!j.is_object()) engine::LogWarn("store pictures: '" + path + "' is missing or malformed");
    return j;
}

// The camera of a picture: a view rotation, and a perspective distance (0: orthographic).
struct View {
    // Degrees. Yaw turns the model about the vertical axis first, then pitch tips the result about
    // the picture's horizontal axis.
    float yaw = 0, pitch = 0;
    float perspective = 0;
    Vec3 eye{0};        // perspective only: the camera's place
    // The default leaves 7% free on either side along the longer extent, where the outline can
    // grow: 14 pixels of a 200 pixel picture against an outline of 3.
    float fit = 0.86f;  // share of the picture the model's bounds fill
    Color background{0, 0, 0, 0};
    bool outline = true;
    bool silhouette = false;
};

// The oversized canvas. A depth still at 1e30 marks a sample nothing was drawn on, which Draw
// later uses to tell the model from the background.
struct Raster {
    int w, h;
    std::vector<float> depth;
    std::vector<Color> color;
    Raster(int w_, int h_, Color bg)
        : w(w_), h(h_), depth(size_t(w_ * h_), 1e30f), color(size_t(w_ * h_), bg) {}
};

// Nearest-texel lookup with wrap-around: u = -0.25 becomes 0.75, which is column 48 of 64. The
// texture's alpha is ignored. A texture with too little pixel data reads as white, leaving the
// look's own colour unchanged.
Color Sample(const engine::Texture& t, Vec2 uv) {
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < size_t(t.width * t.height * 4)) return {1, 1, 1, 1};
    float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
    // The clamp catches a product that rounds up to the full width, which would index one texel
    // past the row.
    int x = std::clamp(int(u * float(t.width)), 0, t.width - 1);
    int y = std::clamp(int(v * float(t.height)), 0, t.height - 1);
    const uint8_t* p = &t.rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
}

struct Projected {
    Vec3 p;  // x, y in picture pixels (y down), z depth
    Vec2 uv;
    float light = 1;
};

// Fills one triangle with a depth test. The weights are divided by the signed area, so both
// windings give positive weights inside; back faces are not culled and the depth test sorts them
// out.
void DrawTriangle(Raster& r, const Projected v[3], const Look& look) {
    const float area =
        (v[1].p.x - v[0].p.x) * (v[2].p.y - v[0].p.y) - (v[2].p.x - v[0].p.x) * (v[1].p.y - v[0].p.y);
    // An edge-on or collapsed triangle covers nothing, and dividing by its area would give useless
    // weights.
    if (std::abs(area) < 1e-6f) return;
    const float inv = 1 / area;
    // The box is cut to the canvas here, so the loops below need no bounds check for triangles
    // that reach outside it.
    const int x0 = std::max(0, int(std::floor(std::min({v[0].p.x, v[1].p.x, v[2].p.x}))));
    const int x1 = std::min(r.w - 1, int(std::ceil(std::max({v[0].p.x, v[1].p.x, v[2].p.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({v[0].p.y, v[1].p.y, v[2].p.y}))));
    const int y1 = std::min(r.h - 1, int(std::ceil(std::max({v[0].p.y, v[1].p.y, v[2].p.y}))));
    // Barycentric weights are linear in x: step them along each row.
    const float d0x = (v[1].p.y - v[2].p.y) * inv, d1x = (v[2].p.y - v[0].p.y) * inv;
    for (int y = y0; y <= y1; ++y) {
        // Samples are taken at pixel centres, hence the half. The weights are worked out afresh on
        // each row, so rounding from the stepping does not build up from row to row.
        const float py = float(y) + 0.5f, px = float(x0) + 0.5f;
        float w0 = ((v[1].p.x - px) * (v[2].p.y - py) - (v[2].p.x - px) * (v[1].p.y - py)) * inv;
        float w1 = ((v[2].p.x - px) * (v[0].p.y - py) - (v[0].p.x - px) * (v[2].p.y - py)) * inv;
        for (int x = x0; x <= x1; ++x, w0 += d0x, w1 += d1x) {
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * v[0].p.z + w1 * v[1].p.z + w2 * v[2].p.z;
            const size_t i = size_t(y * r.w + x);
            // Equal depth keeps what is there, so of two coincident surfaces the part collected
            // first shows.
            if (z >= r.depth[i]) continue;
            r.depth[i] = z;
            Color c = look.color;
            if (look.texture) {
                Vec2 uv = (w0 * v[0].uv + w1 * v[1].uv + w2 * v[2].uv) * look.scale;
                Color t = Sample(*look.texture, uv);
                c = {c.r * t.r, c.g * t.g, c.b * t.b, 1};
            }
            const float k = look.unlit ? 1.f : w0 * v[0].light + w1 * v[1].light + w2 * v[2].light;
            // Light reaches 1.10 at full exposure, so channels are capped at 1 to keep the later
            // conversion to bytes from overflowing.
            r.color[i] = {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), 1};
        }
    }
}

// Draws the parts into a `size` picture, supersampled `ss` times a side.
engine::RgbaPicture Blank(int size) {
    // Zeroed bytes, so the picture is fully transparent.
    engine::RgbaPicture out;
    out.w = out.h = size;
    out.rgba.assign(size_t(size * size * 4), 0);
    return out;
}

// Renders at twice the size, then averages blocks of 2 × 2 samples. With no parts the bounds stay
// inverted, but the extent is floored at 0.001 and nothing is drawn, so the result is just the
// background.
engine::RgbaPicture Draw(const std::vector<Part>& parts, const View& view, int size) {
    constexpr int ss = 2;
    const int big = size * ss;
    const Mat4 rot = glm::rotate(Mat4(1), glm::radians(-view.pitch), Vec3(1, 0, 0)) *
                     glm::rotate(Mat4(1), glm::radians(view.yaw), Vec3(0, 1, 0));
    auto toView = [&](const Vec3& w) {
        Vec3 p = Vec3(rot * glm::vec4(w - view.eye, 1));
        if (view.perspective > 0) {
            // The floor keeps a point at or behind the eye from dividing by zero or flipping over.
            // Triangles with such a corner are dropped further down.
            const float d = std::max(0.05f, p.z);
            p = {p.x * view.perspective / d, p.y * view.perspective / d, p.z};
        }
        return p;
    };
    // Fit the picture to the drawn parts' corners (the camera's near side for a view down the road).
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Part& part : parts) {
        const engine::Bounds& b = part.mesh->bounds;
        for (int c = 0; c < 8; ++c) {
            Vec3 corner(c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z);
            Vec3 p = toView(Vec3(part.world * glm::vec4(corner, 1)));
            if (view.perspective > 0 && p.z <= 0.05f) continue;
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        }
    }
    // A perspective view ignores the bounds and always shows x/z and y/z from -1 to 1. With fit 1
    // and size 256 the canvas is 512 and the scale 256, so a point at x/z = 0.5 lands on canvas
    // column 384, picture column 192.
    if (view.perspective > 0) lo = Vec2(-1), hi = Vec2(1);
    const Vec2 extent = glm::max(hi - lo, Vec2(1e-3f));
    const float scale = view.fit * float(big) / std::max(extent.x, extent.y);
    const Vec2 mid = (lo + hi) * 0.5f;
    Raster r(big, big, view.background);
    const Vec3 toLight = glm::normalize(Vec3(-0.45f, 0.8f, -0.55f));
    for (const Part& part : parts) {
        // Detail enough for a picture: the scenery's small props take the coarsest level, the
        // models a middle one.
        const engine::Mesh* lod = part.mesh.get();
        if (part.mesh->LodsCurrent()) {
            const auto& levels = part.mesh->lods;
            lod = view.perspective > 0 ? levels.back().get() : levels[levels.size() / 2].get();
        }
        const engine::Mesh& mesh = *lod;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
        // such as the long flat road slabs. The normals end up in view space, so the light stays
        // fixed to the camera and not to the model.
        const Mat4 normalM = glm::transpose(glm::inverse(rot * part.world));
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            Projected v[3];
            Vec3 viewPos[3];
            bool behind = false;
            for (int k = 0; k < 3; ++k) {
                const engine::Vertex& vx = mesh.vertices[mesh.indices[t + size_t(k)]];
                Vec3 w = Vec3(part.world * glm::vec4(vx.position, 1));
                viewPos[k] = Vec3(rot * glm::vec4(w - view.eye, 1));
                Vec3 p = toView(w);
                // There is no clipping against the near plane: one corner closer than 0.05 drops
                // the whole triangle. Large triangles therefore have to start in front of the eye.
                behind |= view.perspective > 0 && viewPos[k].z <= 0.05f;
                // Centres the framed area on the canvas. The y difference is reversed because
                // picture rows run downwards.
                v[k].p = {(p.x - mid.x) * scale + float(big) / 2, (mid.y - p.y) * scale + float(big) / 2,
                          p.z};
                v[k].uv = vx.uv;
                Vec3 n = glm::normalize(Vec3(normalM * glm::vec4(vx.normal, 0)));
                // A zero-length normal turns into NaN when normalised. It is replaced by one
                // facing the camera, which gives a light of about 0.87.
                if (!std::isfinite(n.x)) n = Vec3(0, 0, -1);
                v[k].light = 0.62f + 0.48f * std::max(0.f, glm::dot(n, toLight));
            }
            if (behind) continue;
            DrawTriangle(r, v, part.look);
        }
    }
    // Down to the picture: coverage becomes alpha, then an ink outline around what was drawn.
    engine::RgbaPicture out;
    out.w = out.h = size;
    out.rgba.assign(size_t(size * size * 4), 0);
    std::vector<float> alpha(size_t(size * size), 0.f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color sum{0, 0, 0, 0};
            float cover = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const size_t i = size_t((y * ss + sy) * big + x * ss + sx);
                    const bool hit = r.depth[i] < 1e29f;
                    const Color c = r.color[i];
                    // Drawn samples weigh 1 and background samples their own alpha. On a clear
                    // background, edge pixels thus keep the model's colour instead of darkening:
                    // two hits of four give that pair's average colour and alpha 0.5, stored as
                    // 128. On an opaque sky all four samples count.
                    const float a = hit ? 1.f : c.a;
                    sum = {sum.r + c.r * a, sum.g + c.g * a, sum.b + c.b * a, 0};
                    cover += a;
                }
            const size_t o = size_t(y * size + x);
            alpha[o] = cover / float(ss * ss);
            uint8_t* d = &out.rgba[o * 4];
            if (cover > 0) {
                Color c{sum.r / cover, sum.g / cover, sum.b / cover, 1};
                // Swaps the colour but not the coverage, so the figure keeps its smooth edges.
                if (view.silhouette) c = {0.16f, 0.19f, 0.36f, 1};
                d[0] = uint8_t(c.r * 255 + 0.5f);
                d[1] = uint8_t(c.g * 255 + 0.5f);
                d[2] = uint8_t(c.b * 255 + 0.5f);
            }
            d[3] = uint8_t(alpha[o] * 255 + 0.5f);
        }
    if (view.outline) {
        // The coverage grown by R pixels (a square, in two passes), under the picture in ink.
        constexpr int R = 3;
        const std::array<float, 3> ink{0x24, 0x30, 0x63};
        // One pass along `step` (1: rows, size: columns) of a max filter of radius R.
        auto grow = [&](const std::vector<float>& in, int step) {
            std::vector<float> res(in.size(), 0.f);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const int at = step == 1 ? x : y;
                    float m = 0;
                    for (int k = std::max(0, at - R); k <= std::min(size - 1, at + R); ++k)
                        m = std::max(m, in[size_t(step == 1 ? y * size + k : k * size + x)]);
                    res[size_t(y * size + x)] = m;
                }
            return res;
        };
        const std::vector<float> grown = grow(grow(alpha, 1), size);
        for (size_t i = 0; i < alpha.size(); ++i) {
            uint8_t* d = &out.rgba[i * 4];
            const float a = alpha[i], g = grown[i];
            // Equal coverage means no neighbour within reach is more solid, so the pixel stays as
            // it is. That leaves the interior untouched.
            if (g <= a) continue;
            // Ink fills the share the model does not cover. Where alpha is 0 the pixel becomes
            // pure ink; at 0.5 beside a solid area it becomes half model, half ink, and opaque.
            for (int k = 0; k < 3; ++k) d[k] = uint8_t(float(d[k]) * a + ink[size_t(k)] * (1 - a) + 0.5f);
            d[3] = uint8_t(g * 255 + 0.5f);
        }
    }
    return out;
}

Look Plain(Color c) {
    Look l;
    l.color = c;
    return l;
}

// The sweeper of the basic model as store item `id` (0 to 26) paints it.
std::vector<Part> Sweeper(const json& model, int id) {
    // Palette entry 9 is the starting colour. Id 8 keeps it, as does an id from 18 up when the
    // palette is too short for its own entry.
    Look body = Plain(Global::sweeperColors[9]);
    auto textured = [&](int entry) {
        engine::MaterialPtr skin = engine::Assets<engine::Material>::Find("SweeperSkin");
        body.texture = engine::Assets<engine::Texture>::Find("SweeperSkin" + std::to_string(entry));
        body.color = skin ? skin->color : Color(1, 1, 1, 1);
        body.scale = skin ? skin->textureScale : Vec2(1);
    };
    if (id >= 0 && id <= 7) textured(id);
    // Ids 9 to 17 take palette entries 0 to 8, and ids 18 to 26 take entries 10 to 18, so entry 9
    // is passed over by both ranges.
    if (id >= 9 && id <= 17) body.color = Global::sweeperColors[size_t(id - 9)];
    if (id >= 18 && id <= 26 && size_t(id - 8) < Global::sweeperColors.size())
        body.color = Global::sweeperColors[size_t(id - 8)];
    // Has to follow the palette step: it replaces the colour as well as setting the texture, which
    // would otherwise be tinted by entry 14.
    if (id == 22) textured(8);
    const std::string best = id >= 18 ? "Bests/Best" + std::to_string(id - 18) : "";
    Choice c;
    c.visit = [best](const std::string& path, bool active) {
        if (path.rfind("PowerUps", 0) == 0 || path.rfind("Effects", 0) == 0 || path.rfind("SizeUp", 0) == 0 ||
            path.rfind("Ramp", 0) == 0)
            return false;
        // The container is entered even when inactive, since refusing it would cut off the chosen
        // decoration below it.
        if (path == "Bests") return true;
        // The chosen decoration and all below it show whatever their active flags say. Its
        // siblings fall through to their own flags.
        if (!best.empty() && (path == best || path.rfind(best + "/", 0) == 0)) return true;
        return active;
    };
    c.recolour = [body](const std::string& m) -> std::optional<Look> {
        if (m == "SweeperNormal" || m == "SweeperSkin") return body;
        return std::nullopt;
    };
    std::vector<Part> parts;
    Collect(model, Mat4(1), "", c, parts);
    // The decoration is small on the real model; the picture shows it larger so it reads at a glance.
    for (Part& p : parts)
        if (!best.empty() && p.path.rfind(best + "/", 0) == 0)
            p.world = p.world * glm::scale(Mat4(1), Vec3(1.9f));
    return parts;
}

std::vector<Part> Model(const json& model) {
    Choice c;
    c.visit = [](const std::string&, bool active) { return active; };
    std::vector<Part> parts;
    Collect(model, Mat4(1), "", c, parts);
    return parts;
}

// A heap of balls in ball skin `skin` (0: the level's usual mixed colours).
std::vector<Part> Balls(int skin) {
    // Without the sphere mesh the heap is empty and the picture comes out blank.
    engine::MeshPtr sphere = engine::Assets<engine::Mesh>::Find("Sphere");
    if (!sphere) return {};
    const Vec3 at[] = {{-1.05f, 0, 0},    {0, 0, 0},        {1.05f, 0, 0},
                       {-0.52f, 0.9f, 0}, {0.52f, 0.9f, 0}, {0, 1.8f, 0}};
    std::vector<Part> parts;
    for (size_t i = 0; i < std::size(at); ++i) {
        // An out-of-range skin also falls back to the mixed colours, which repeat if there are
        // fewer of them than balls.
        Color c = skin > 0 && size_t(skin) < Global::ballSkinColors.size()
                      ? Global::ballSkinColors[size_t(skin)]
                      : Global::ballColors[i % Global::ballColors.size()];
        parts.push_back({sphere, glm::translate(Mat4(1), at[i]), Plain(c), {}});
    }
    return parts;
}

// The first stretch of a theme's scenery with a road down the middle, seen from the driver's seat.
std::vector<Part> Theme(const json& scenery, std::optional<Color> roadColor = {},
                        std::optional<Color> shoulderColor = {}) {
    Choice c;
    c.visit = [](const std::string&, bool active) { return active; };
    std::vector<Part> parts;
    Collect(scenery, Mat4(1), "", c, parts);
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const Part& p) {
                                   // Judged by the part's origin, not its extent: a wide piece
                                   // centred outside the stretch is dropped even if it reaches
                                   // into view.
                                   const Vec3 at(p.world[3]);
                                   return at.z > 70 || at.z < -5 || std::abs(at.x) > 30;
                               }),
                parts.end());
    if (engine::MeshPtr cube = engine::Assets<engine::Mesh>::Find("Cube")) {
        engine::MaterialPtr road = engine::Assets<engine::Material>::Find("Road");
        engine::MaterialPtr shoulder = engine::Assets<engine::Material>::Find("Shoulder");
        // With a cube one unit a side, a slab has its top at y 0 and runs from z -2 to 78. Its
        // near edge then lies in front of RoadView's eye at z -3, so Draw does not drop its large
        // triangles. The road ends at x ±2.7, where the shoulders begin.
        auto slab = [&](float x, float w, const engine::MaterialPtr& m, Color def) {
            parts.push_back(
                {cube,
                 glm::translate(Mat4(1), Vec3(x, -0.15f, 38)) * glm::scale(Mat4(1), Vec3(w, 0.3f, 80)),
                 Plain(m ? m->color : def),
                 {}});
        };
        // A colour passed in wins over the named material, and that wins over the default palette
        // entry.
        if (roadColor) road = engine::MakeMaterial(*roadColor);
        if (shoulderColor) shoulder = engine::MakeMaterial(*shoulderColor);
        slab(0, 5.4f, road, Global::roadColors[0]);
        slab(-3.0f, 0.6f, shoulder, Global::shoulderColors[0]);
        slab(3.0f, 0.6f, shoulder, Global::shoulderColors[0]);
    }
    return parts;
}

Color Sky(int theme);

// The camera of a theme's picture: low over the road's start, looking down it under the theme's sky.
View RoadView(int theme) {
    View road;
    road.perspective = 1.0f;
    road.eye = {0, 3.4f, -3};
    road.pitch = 15;
    road.fit = 1;
    road.outline = false;
    road.background = Sky(theme);
    return road;
}

// The pictures to draw: the parts are gathered in order (the named assets are looked up on the calling
// thread), then drawn on a few threads, each picture on its own. A run that shows no picture gets
// blank ones of the same sizes, so the screens are laid out alike, and reads no model for them.
class Jobs {
  public:
    using Gather = std::function<std::vector<Part>()>;
    // Nothing is read here: `gather` waits for Run, so whatever it captures by reference must live
    // until then.
    void Add(std::string name, Gather gather, const View& view, int size) {
        jobs_.push_back({std::move(name), std::move(gather), {}, view, size});
    }
    std::map<std::string, engine::RgbaPicture> Run() {
        std::vector<engine::RgbaPicture> done(jobs_.size());
        // Hands out job indices. Each thread takes the next free one and writes only that slot of
        // `done`, which already has its full size, so no lock is needed.
        std::atomic<size_t> next{0};
        const bool unseen = engine::SpriteAtlas::PicturesUnseen();
        if (!unseen)
            for (Job& job : jobs_) job.parts = job.gather();
        auto work = [&] {
            for (size_t i; (i = next++) < jobs_.size();)
                done[i] = unseen ? Blank(jobs_[i].size) : Draw(jobs_[i].parts, jobs_[i].view, jobs_[i].size);
        };
        // hardware_concurrency may report 0, which the clamp turns into 1. The calling thread
        // draws too, so n - 1 threads are started.
        const unsigned n = unseen ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
        work();
        // All drawing must be over before the results are moved out below.
        for (auto& t : threads) t.join();
        std::map<std::string, engine::RgbaPicture> out;
        for (size_t i = 0; i < jobs_.size(); ++i) out[jobs_[i].name] = std::move(done[i]);
        return out;
    }

  private:
    struct Job {
        std::string name;
        Gather gather;
        std::vector<Part> parts;
        View view;
        int size;
    };
    std::vector<Job> jobs_;
};

// Picks a night or day sky from the brightness of the theme's ground material. The fallback ground
// comes to about 0.67, well above the 0.35 limit, so a theme without that material gets the light
// blue sky.
Color Sky(int theme) {
    engine::MaterialPtr g = engine::Assets<engine::Material>::Find("T" + std::to_string(theme) + "G");
    const Color ground = g ? g->color : Color(0.5f, 0.8f, 0.4f, 1);
    const float lum = 0.3f * ground.r + 0.59f * ground.g + 0.11f * ground.b;
    return lum < 0.35f ? Color(0.12f, 0.1f, 0.28f, 1) : Color(0.56f, 0.83f, 1.f, 1);
}

void RenderVip(Jobs& out, const View& model, int size);

}  // namespace

std::string ItemSprite(int id) {
    return "store_item_" + std::to_string(id);
}

// Uses the item's own picture if the atlas has it, else the fallback, with one warning per sprite
// name however often a screen asks. If the fallback is empty or absent too, the lookup under the
// item's own name decides the result.
engine::SpritePtr ItemPicture(int id, const std::string& fallback) {
    const engine::SpriteAtlas& atlas = engine::SpriteAtlas::Default();
    const std::string name = ItemSprite(id);
    if (atlas.Has(name) || fallback.empty() || !atlas.Has(fallback)) return atlas.Find(name);
    static std::vector<std::string> reported;
    if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
        reported.push_back(name);
        engine::LogWarn("store pictures: no drawn picture '" + name + "'; showing '" + fallback + "'");
    }
    return atlas.Find(fallback);
}

std::string VipSprite(int id) {
    return "vip_item_" + std::to_string(id);
}

std::map<std::string, engine::RgbaPicture> Render(int size) {
    SweeperContent::Register();
    LevelContent::Register();
    Jobs out;
    std::optional<json> sweeperModel;  // read for the first picture that needs it
    // Shared by the 27 sweeper jobs so the model is parsed once. It refers to a local of Render,
    // which holds because Run calls the gatherers before Render returns, and on this thread.
    auto sweeper = [&sweeperModel]() -> const json& {
        if (!sweeperModel) sweeperModel = ReadModel("Sweepers/Sweeper0");
        return *sweeperModel;
    };
    View model;
    model.yaw = 150;
    model.pitch = 30;
    for (int id = 0; id <= 26; ++id)
        out.Add(
            ItemSprite(id), [sweeper, id] { return Sweeper(sweeper(), id); }, model, size);
    // Ids 27 to 35 are themes 0 to 8.
    for (int t = 0; t < 9; ++t)
        out.Add(
            ItemSprite(27 + t), [t] { return Theme(ReadModel("Themes/" + std::to_string(t))); }, RoadView(t),
            size);
    static const char* const heroes[] = {"Cow", "Pig", "Monkey", "Lion", "Zebra", "Rabbit"};
    View figure = model;
    figure.yaw = 200;
    figure.pitch = 12;
    for (int h = 0; h < 9; ++h) {
        View v = figure;
        // Ids 36 to 41 show the six named heroes. Ids 42 to 44 have no model of their own here and
        // borrow the third one's shape as a dark silhouette.
        v.silhouette = h >= 6;
        out.Add(
            ItemSprite(36 + h),
            [h] { return Model(ReadModel(std::string("Heroes/") + heroes[h < 6 ? h : 2])); }, v, size);
    }
    View balls;
    balls.yaw = 0;
    balls.pitch = 0;
    balls.fit = 0.8f;
    for (int s = 0; s < 9; ++s)
        out.Add(
            ItemSprite(45 + s), [s] { return Balls(s); }, balls, size);
    RenderVip(out, model, size);
    return out.Run();
}

namespace {

void RenderVip(Jobs& out, const View& model, int size) {
    // Sweeper models: the basic model 0, then models 3 to 10.
    for (int id = 0; id <= 8; ++id) {
        // Id 1 maps to model 3 and id 8 to model 10. All are painted as item 8: the plain starting
        // colour, with no skin texture or added decoration.
        const int m = id == 0 ? 0 : id + 2;
        out.Add(
            VipSprite(id), [m] { return Sweeper(ReadModel("Sweepers/Sweeper" + std::to_string(m)), 8); },
            model, size);
    }
    // Themes: the basic one, then the VIP themes 9 to 11 with their own road and shoulder colours.
    for (int id = 18; id <= 21; ++id) {
        // Ids 19 to 21 give themes 9 to 11 and entries 0 to 2 of the VIP colour lists. Id 18
        // leaves both colours unset, so Theme uses the named road materials.
        const int theme = id == 18 ? 0 : id - 10;
        std::optional<Color> r, sh;
        if (id > 18) {
            r = Global::vipRoadColors[size_t(id - 19)];
            sh = Global::vipShoulderColors[size_t(id - 19)];
        }
        out.Add(
            VipSprite(id),
            [theme, r, sh] { return Theme(ReadModel("Themes/" + std::to_string(theme)), r, sh); },
            RoadView(theme), size);
    }
}

}  // namespace

void Install() {
    // Passes a function, not finished pictures, so the drawing happens when the atlas calls it.
    engine::SpriteAtlas::SetDrawnPictures([] { return Render(); });
}

}  // namespace storeart
