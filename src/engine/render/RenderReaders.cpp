// The fields of the drawn components, for data files and template copies, and the engine's built-in
// named meshes.
#include <algorithm>

#include "engine/EngineComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"

namespace engine {

namespace {

using nlohmann::json;

// The fields that every drawn component shares; MeshRenderer, ParticleSystem and TextLabel3D each
// pull them in through Include. The set is a function-local static, built on the first call and
// kept until the program exits, so the pointer given to Include does not dangle.
const FieldSet<Renderer>& RendererFields() {
    static const auto fields = FieldSet<Renderer>()
                                   .Value("castShadows", &Renderer::castShadows)
                                   .Value("receiveShadows", &Renderer::receiveShadows)
                                   .Value("sortingOrder", &Renderer::sortingOrder);
    return fields;
}

// A named asset of type T, or a report naming what is missing.
template <class T>
std::shared_ptr<T> Named(const json& v, const FieldReader& r, const std::string& key, const char* kind) {
    // This test comes first because get<std::string>() below throws on a JSON value that is not a
    // string. A wrong type and an unknown name are reported differently, but both come back as
    // null.
    if (!v.is_string()) {
        r.Bad(key, (std::string("the name of a ") + kind).c_str());
        return nullptr;
    }
    auto asset = Assets<T>::Find(v.get<std::string>());
    if (!asset)
        r.ctx.Error(r.obj.name + ": " + r.type + " '" + key + "': no " + kind + " named '" +
                    v.get<std::string>() + "'");
    return asset;
}

// "material": "Road" (shared with everything else that names it), or an object that makes a material of
// its own: {"base": "Road", "color": "#FF8800", "texture": "Checker", "unlit": true, ...}.
MaterialPtr ReadMaterial(const json& v, const FieldReader& r) {
    // A plain name hands back the registered material itself, not a copy, so a later change to
    // that material shows on everything that uses it.
    if (v.is_string()) return Named<Material>(v, r, "material", "material");
    if (!v.is_object()) {
        r.Bad("material", "a material's name or an object of material fields");
        return nullptr;
    }
    // A second reader over the nested object. Its type text is the component's type with "
    // material" added, so an error about a field in here is told apart from one about the
    // component's own fields.
    FieldReader m(r.obj, v, r.ctx, r.type + " material");
    auto mat = std::make_shared<Material>();
    std::string text;
    // The base has to be applied before any other field, since the assignment overwrites the whole
    // material. It copies the values, so the registered base stays as it was: {"base": "Road",
    // "color": "#FF8800"} gives Road's settings with a new colour, and Road keeps its own. Here
    // `text` only tells whether a usable "base" is present; Named takes the name from the JSON
    // value again.
    if (m.Read("base", text))
        if (MaterialPtr base = Named<Material>(v["base"], m, "base", "material")) *mat = *base;
    m.Read("name", mat->name);
    m.Read("color", mat->color);
    if (const json* t = m.Get("texture")) mat->mainTexture = Named<Texture>(*t, m, "texture", "texture");
    m.Read("textureScale", mat->textureScale);
    m.Read("textureOffset", mat->textureOffset);
    m.Read("transparent", mat->transparent);
    m.Read("unlit", mat->unlit);
    m.Read("fog", mat->fog);
    m.Read("emission", mat->emission);
    // This list has to name every key read above. A field added to the reads but not here would be
    // applied and still reported as unknown.
    static const char* const known[] = {"base",          "name",        "color", "texture", "textureScale",
                                        "textureOffset", "transparent", "unlit", "fog",     "emission"};
    // A key outside the list, such as a misspelt "colour", is reported but does not stop the read:
    // the material is still returned with the fields that were understood.
    for (const auto& [key, value] : v.items())
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            r.ctx.Error(r.obj.name + ": " + m.type + " has no field '" + key + "'");
    return mat;
}

// Replaces the colours all or nothing. They are gathered in a local vector and moved into the
// system only after the last one has parsed, so if the third of four is bad the system keeps the
// colours it had. An empty array is refused too, so this reader never leaves the list empty.
void ReadColors(ParticleSystem& p, const json& v, const FieldReader& r) {
    if (!v.is_array() || v.empty()) return r.Bad("colors", "an array of colours");
    std::vector<Color> colors;
    for (const json& c : v) {
        Color col;
        if (!ParseColor(c, col)) return r.Bad("colors", "an array of colours");
        colors.push_back(col);
    }
    p.colors = std::move(colors);
}

}  // namespace

// Puts the generated shapes under the names that a "mesh" field can give. Each entry is a function
// that makes the mesh rather than a finished mesh. The names are part of the data format: renaming
// one makes Named report an error for files that still use the old name.
void RegisterBuiltinMeshes() {
    // Sizes as MeshGen documents them: a sphere of diameter 1, a cube of side 1, and so on.
    Assets<Mesh>::AddLazy("Sphere", [] { return meshgen::Sphere(); });
    Assets<Mesh>::AddLazy("IcoSphere", [] { return meshgen::IcoSphere(); });
    Assets<Mesh>::AddLazy("Cube", [] { return meshgen::Cube(); });
    Assets<Mesh>::AddLazy("RoundedBox", [] { return meshgen::RoundedBox(); });
    Assets<Mesh>::AddLazy("Cylinder", [] { return meshgen::Cylinder(); });
    Assets<Mesh>::AddLazy("Cone", [] { return meshgen::Cone(); });
    Assets<Mesh>::AddLazy("Pyramid", [] { return meshgen::Pyramid(); });
    Assets<Mesh>::AddLazy("Capsule", [] { return meshgen::Capsule(); });
    Assets<Mesh>::AddLazy("Plane", [] { return meshgen::Plane(); });
    Assets<Mesh>::AddLazy("Quad", [] { return meshgen::Quad(); });
    Assets<Mesh>::AddLazy("Torus", [] { return meshgen::Torus(); });
    Assets<Mesh>::AddLazy("Heart", [] { return meshgen::Heart(); });
    Assets<Mesh>::AddLazy("Star", [] { return meshgen::Star(); });
}

// The mesh and the material need custom readers because the file holds a name, or an object for
// the material, while the component holds a shared pointer that has to be looked up or built.
const FieldList* MeshRenderer::Fields() const {
    static const auto fields =
        FieldSet<MeshRenderer>()
            .Include(&RendererFields())
            .Custom("mesh",
                    [](MeshRenderer& m, const json& v, const FieldReader& r) {
                        // Assigned only when found, so a wrong name is reported and the renderer
                        // keeps the mesh it had, for example one copied from a template.
                        if (MeshPtr mesh = Named<Mesh>(v, r, "mesh", "mesh")) m.mesh = mesh;
                    })
            .Custom("material", [](MeshRenderer& m, const json& v, const FieldReader& r) {
                // Depending on the form in the file, this is the registered material or a new one
                // that belongs to this renderer alone; null again keeps the present one.
                if (MaterialPtr mat = ReadMaterial(v, r)) m.sharedMaterial = mat;
            });
    return &fields;
}

// The order of this list carries meaning. "preset" goes through ApplyPreset, which sets up the
// system, and the fields after it then override single values. A preset with "burstCount": 5
// therefore ends with a burst count of 5, so new fields that a preset touches belong below it.
const FieldList* ParticleSystem::Fields() const {
    using P = ParticleSystem;
    static const auto fields =
        FieldSet<P>()
            .Include(&RendererFields())
            // First, so the fields below adjust the preset.
            .Enum("preset", &P::ApplyPreset,
                  {{"Burst", Preset::Burst},
                   {"Confetti", Preset::Confetti},
                   {"Sparkle", Preset::Sparkle},
                   {"Trail", Preset::Trail}})
            .Value("playOnAwake", &P::playOnAwake)
            .Value("loop", &P::loop)
            .Value("duration", &P::duration)
            .Value("rateOverTime", &P::rateOverTime)
            .Value("rateOverDistance", &P::rateOverDistance)
            .Value("burstCount", &P::burstCount)
            .Value("lifetime", &P::lifetime)
            .Value("speed", &P::speed)
            .Value("size", &P::size)
            .Value("spinSpeed", &P::spinSpeed)
            .Custom("colors", ReadColors)
            .Value("endSize", &P::endSize)
            .Value("fadeOut", &P::fadeOut)
            .Value("gravity", &P::gravity)
            .Value("drag", &P::drag)
            .Value("coneAngle", &P::coneAngle)
            .Value("radius", &P::radius)
            .Value("worldSpace", &P::worldSpace)
            .Value("maxParticles", &P::maxParticles)
            .Enum("look", &P::look, {{"Soft", Look::Soft}, {"Flake", Look::Flake}, {"Star", Look::Star}})
            .Value("additive", &P::additive)
            .Custom("texture", [](P& p, const json& v, const FieldReader& r) {
                // A missing texture keeps the one already set, which may have come from the
                // preset.
                if (TexturePtr t = Named<Texture>(v, r, "texture", "texture")) p.texture = t;
            });
    return &fields;
}

// Two fields look alike but differ: "size" is the height in world units, while "pixelSize" goes to
// style.size and sets how finely the text is rasterised. A "pixelSize" of 2 is stored as 2, but
// RasterStyle raises it to 4. Members of the nested `style` are set by lambdas because a pointer
// to a member of the label cannot reach inside it. The style's own colour has no field, since
// RasterStyle replaces it with the label's colour.
const FieldList* TextLabel3D::Fields() const {
    using L = TextLabel3D;
    static const auto fields =
        FieldSet<L>()
            .Include(&RendererFields())
            .Value("text", &L::text)
            .Value("color", &L::color)
            .Value("size", &L::size)
            .Value("pivot", &L::pivot)
            .Value("billboard", &L::billboard)
            .Value("font", [](L& l, const std::string& font) { l.style.font = font; })
            .Value("pixelSize", [](L& l, float px) { l.style.size = px; })
            .Value("outline", [](L& l, float w) { l.style.outline = w; })
            .Value("outlineColor", [](L& l, const Color& c) { l.style.outlineColor = c; })
            .Enum("align", [](L& l, TextAlign a) { l.style.align = a; },
                  {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}})
            .Value("maxWidth", [](L& l, float w) { l.style.maxWidth = w; })
            .Value("lineSpacing", [](L& l, float s) { l.style.lineSpacing = s; })
            .Value("richText", [](L& l, bool rich) { l.style.richText = rich; });
    return &fields;
}

// The fields are read independently of the light type, so "range" and "spotAngle" are accepted for
// a directional light as well. The type decides whether RenderScene::MainLight can pick this
// light: it takes directional ones only.
const FieldList* Light::Fields() const {
    static const auto fields =
        FieldSet<Light>()
            .Enum("lightType", &Light::type,
                  {{"Directional", Type::Directional}, {"Spot", Type::Spot}, {"Point", Type::Point}})
            .Value("color", &Light::color)
            .Value("intensity", &Light::intensity)
            .Value("range", &Light::range)
            .Value("spotAngle", &Light::spotAngle);
    return &fields;
}

// What a data file can set on a camera. The choice of main camera does not come from here:
// RenderScene::MainCamera goes by the object's tag and the order of registration, not by "depth".
// The culling mask used by the visibility pass is not in the list either, so it has to be set from
// code.
const FieldList* Camera::Fields() const {
    static const auto fields = FieldSet<Camera>()
                                   .Value("fieldOfView", &Camera::fieldOfView)
                                   .Value("nearClipPlane", &Camera::nearClipPlane)
                                   .Value("farClipPlane", &Camera::farClipPlane)
                                   .Value("backgroundColor", &Camera::backgroundColor)
                                   .Value("depth", &Camera::depth);
    return &fields;
}

// Has to run before any data that names these components or the built-in meshes is read, because a
// mesh name that is not registered yet is reported as an error. The strings are the names the
// component types are registered under.
void RegisterRenderComponents() {
    RegisterBuiltinMeshes();
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<TextLabel3D>("TextLabel3D");
}

}  // namespace engine
