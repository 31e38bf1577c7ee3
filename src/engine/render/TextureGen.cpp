/*
 * Computes RGBA8 pictures on the CPU, one texel at a time. Make allocates the texture and Put
 * stores a colour. Emoji features are signed distances, negative inside: min joins shapes, max
 * keeps what both cover, Cover turns the result into antialiased coverage and Over blends a colour
 * by it, so later calls paint on top of earlier ones. WhenDrawn puts such work off until
 * Texture::EnsurePixels asks for the pixels.
 */
#include "engine/render/TextureGen.h"

#include <algorithm>
#include <cmath>

namespace engine::texgen {

namespace {

constexpr float kPi = 3.14159265358979f;

uint8_t Byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

void Put(Texture& t, int x, int y, Color c) {
    uint8_t* p = t.Pixel(x, y);
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
    p[3] = Byte(c.a);
}

// A width or height below 1 becomes 1. Resize zeroes the pixels, so a generator whose loops run
// over a `size` of 0 leaves that texel transparent black.
TexturePtr Make(const char* name, int w, int h) {
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->Resize(std::max(w, 1), std::max(h, 1));
    return t;
}

// Coverage of a shape from its signed distance (negative inside), antialiased over `aa`.
float Cover(float d, float aa) {
    // Full from d = -aa/2 inwards, half on the outline at d = 0, none from d = aa/2 outwards; `aa`
    // must be above zero.
    return std::clamp(0.5f - d / aa, 0.f, 1.f);
}

// The alpha of `over` acts as a weight: alpha 0.5 at full coverage mixes the two colours half and
// half.
Color Over(Color under, Color over, float cover) {
    return Lerp(under, Color{over.r, over.g, over.b, 1}, cover * over.a);
}

float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
// Measures in a unit circle and scales back by the smaller radius: zero on the outline, exact
// along the shorter axis, too small along the longer one, so edges there come out softer.
float Ellipse(Vec2 p, Vec2 c, Vec2 r) {
    Vec2 q = (p - c) / r;
    return (glm::length(q) - 1) * std::min(r.x, r.y);
}
// Distance to an arc (part of a circle around c with radius r, between angles a0..a1, radians) of width w.
float Arc(Vec2 p, Vec2 c, float r, float a0, float a1, float w) {
    Vec2 d = p - c;
    // atan2 yields -pi..pi, so a0..a1 must lie in that range with a0 below a1; an arc across the
    // -x direction can't be given.
    float a = std::atan2(d.y, d.x);
    if (a >= a0 && a <= a1) return std::abs(glm::length(d) - r) - w;
    Vec2 e0 = c + r * Vec2(std::cos(a0), std::sin(a0)), e1 = c + r * Vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - w;
}
// `half` reaches to the outer edge: the box shrinks by `round` and the distance is then reduced by
// as much, which rounds the corners without growing the shape.
float Box(Vec2 p, Vec2 c, Vec2 half, float round) {
    Vec2 q = glm::abs(p - c) - half + Vec2(round);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - round;
}
float HeartShape(Vec2 p, Vec2 c, float s) {
    // Two circles over a square turned by 45 degrees.
    Vec2 q = (p - c) / s;
    float a = Circle(q, {-0.25f, 0.1f}, 0.3f);
    float b = Circle(q, {0.25f, 0.1f}, 0.3f);
    // Turns by 45 degrees (0.7071 is 1/sqrt 2) around (0, -0.1), where both terms are zero, so one
    // corner points down as the heart's tip.
    Vec2 rq{(q.x - q.y - 0.1f) * 0.7071f, (q.x + q.y + 0.1f) * 0.7071f};
    float sq = Box(rq, {0, 0}, {0.3f, 0.3f}, 0.05f);
    return std::min({a, b, sq}) * s;
}

}  // namespace

TexturePtr Solid(Color c, int size) {
    auto t = Make("Solid", size, size);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) Put(*t, x, y, c);
    return t;
}

TexturePtr Stripes(Color a, Color b, int count, bool horizontal, int size) {
    auto t = Make("Stripes", size, size);
    count = std::max(count, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With size 256 and count 8 a band is 16 texels wide, so x = 20 falls in band 1 and
            // gets b. The number of bands is even, so a and b also alternate where the texture
            // repeats.
            int band = (horizontal ? y : x) * count * 2 / size;
            Put(*t, x, y, band % 2 ? b : a);
        }
    return t;
}

TexturePtr Checker(Color a, Color b, int cells, int size) {
    auto t = Make("Checker", size, size);
    cells = std::max(cells, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With 256 texels and 8 cells, x = 40, y = 0 gives cx 1, cy 0, an odd sum and colour
            // b. An odd `cells` puts equal colours side by side at the repeat.
            int cx = x * cells / size, cy = y * cells / size;
            Put(*t, x, y, ((cx + cy) % 2) ? b : a);
        }
    return t;
}

TexturePtr OceanWaves(Color deep, Color light, int size) {
    auto t = Make("OceanWaves", size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = float(x) / float(size) * 2 * kPi, v = float(y) / float(size) * 2 * kPi;
            // Integer frequencies keep the pattern tileable.
            float w = std::sin(4 * v + 1.5f * std::sin(2 * u)) * 0.5f + 0.5f;
            // The 8th power narrows the wave to thin crests: 0.8 becomes about 0.17. The clamp
            // comes first because an even power would turn the troughs into crests as well.
            float crest =
                std::pow(std::clamp(std::sin(4 * v + 1.5f * std::sin(2 * u) + 0.6f), 0.f, 1.f), 8.f);
            float ripple = 0.08f * std::sin(3 * u + 2 * v) * std::sin(5 * v - u);
            Color c = Lerp(deep, light, std::clamp(0.25f * w + ripple + 0.1f, 0.f, 1.f));
            c = Lerp(c, Color{1, 1, 1, 1}, crest * 0.55f);
            c.a = 1;
            Put(*t, x, y, c);
        }
    return t;
}

namespace {

// The features of face `kind` (0..kEmojiFaceCount-1) over colour `c` at face point `p` (seen from +x:
// right is +z, up is +y); `aa` is about a texel in face units.
Color PaintFace(int kind, Vec2 p, Color c, float aa) {
    const Color dark = Color::Bytes(70, 40, 20), red = Color::Bytes(230, 50, 70), white{1, 1, 1, 1};
    const Color tongue = Color::Bytes(255, 110, 130), blue = Color::Bytes(80, 170, 255);
    auto eye = [&](float ex) { return Ellipse(p, {ex, 0.22f}, {0.085f, 0.13f}); };
    // Negative angles are the lower half of the circle, so this arc from -144 to -36 degrees dips
    // to y = -0.34 in the middle.
    auto mouthSmile = [&](float w) { return Arc(p, {0, 0.08f}, 0.42f, -kPi * 0.8f, -kPi * 0.2f, w); };
    switch (kind) {
        case 0:  // smile
            c = Over(c, dark, Cover(std::min({eye(-0.25f), eye(0.25f), mouthSmile(0.04f)}), aa));
            break;
        case 1: {  // big grin
            float mouth = std::max(Circle(p, {0, -0.05f}, 0.38f), p.y + 0.05f);
            c = Over(c, dark, Cover(std::min({eye(-0.25f), eye(0.25f), mouth}), aa));
            // The mouth inset by 0.03 and kept above y = -0.12, which leaves a strip from -0.12 to
            // -0.08.
            float teeth = std::max(mouth + 0.03f, -(p.y + 0.12f));
            c = Over(c, white, Cover(teeth, aa));
            c = Over(c, tongue, Cover(std::max(Circle(p, {0, -0.42f}, 0.2f), mouth + 0.02f), aa));
            break;
        }
        case 2: {  // wink
            float wink = Arc(p, {0.25f, 0.15f}, 0.1f, 0.3f, kPi - 0.3f, 0.035f);
            c = Over(c, dark, Cover(std::min({eye(-0.25f), wink, mouthSmile(0.04f)}), aa));
            break;
        }
        case 3: {  // heart eyes
            float hearts =
                std::min(HeartShape(p, {-0.26f, 0.2f}, 0.28f), HeartShape(p, {0.26f, 0.2f}, 0.28f));
            c = Over(c, red, Cover(hearts, aa));
            c = Over(c, dark, Cover(mouthSmile(0.04f), aa));
            break;
        }
        case 4: {  // surprised
            c = Over(c, dark,
                     Cover(std::min({eye(-0.25f), eye(0.25f), Ellipse(p, {0, -0.25f}, {0.13f, 0.17f})}), aa));
            break;
        }
        case 5: {  // sunglasses
            float lens = std::min(Box(p, {-0.24f, 0.2f}, {0.19f, 0.12f}, 0.07f),
                                  Box(p, {0.24f, 0.2f}, {0.19f, 0.12f}, 0.07f));
            float bridge = Box(p, {0, 0.26f}, {0.12f, 0.025f}, 0.01f);
            c = Over(c, dark, Cover(std::min({lens, bridge, mouthSmile(0.035f)}), aa));
            // Half-transparent glint on the left lens; it has to follow the dark pass, or the lens
            // would cover it.
            c = Over(c, Color{1, 1, 1, 0.5f}, Cover(Box(p, {-0.3f, 0.25f}, {0.05f, 0.02f}, 0.02f), aa));
            break;
        }
        case 6: {  // tongue out
            float mouth = Arc(p, {0, 0.0f}, 0.32f, -kPi * 0.78f, -kPi * 0.22f, 0.035f);
            c = Over(c, dark, Cover(std::min({eye(-0.25f), eye(0.25f), mouth}), aa));
            float tg = std::max(Ellipse(p, {0.08f, -0.38f}, {0.13f, 0.16f}), p.y + 0.28f);
            c = Over(c, tongue, Cover(tg, aa));
            break;
        }
        default: {  // laughing with tears
            float eyes = std::min(Arc(p, {-0.25f, 0.15f}, 0.1f, 0.3f, kPi - 0.3f, 0.035f),
                                  Arc(p, {0.25f, 0.15f}, 0.1f, 0.3f, kPi - 0.3f, 0.035f));
            float mouth = std::max(Circle(p, {0, -0.02f}, 0.36f), p.y + 0.02f);
            c = Over(c, dark, Cover(std::min(eyes, mouth), aa));
            c = Over(c, tongue, Cover(std::max(Circle(p, {0, -0.38f}, 0.18f), mouth + 0.02f), aa));
            float tears = std::min(Ellipse(p, {-0.45f, 0.02f}, {0.06f, 0.1f}),
                                   Ellipse(p, {0.45f, 0.02f}, {0.06f, 0.1f}));
            c = Over(c, blue, Cover(tears, aa));
            break;
        }
    }
    // Cheek blush on the happy faces.
    if (kind == 0 || kind == 2 || kind == 3)
        c = Over(
            c, Color{1, 0.45f, 0.45f, 0.35f},
            Cover(std::min(Circle(p, {-0.42f, -0.05f}, 0.09f), Circle(p, {0.42f, -0.05f}, 0.09f)), aa * 4));
    return c;
}

}  // namespace

TexturePtr EmojiFace(int number, int width, int height) {
    auto t = Make("EmojiFace", width, height);
    // 1 to 8 map to 0 to 7 and 9 starts over at 0; numbers below 1 count as 1.
    int kind = ((std::max(number, 1) - 1) % kEmojiFaceCount);
    const Color yellow = Color::Bytes(255, 204, 51), rim = Color::Bytes(245, 170, 30);
    float aa = 2.5f / float(height);  // about a texel in face units
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The sphere direction of this texel (same mapping as meshgen::Sphere).
            float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            float theta = kPi * v, phi = 2 * kPi * (u - 0.5f);
            // The middle of the picture (u = v = 0.5) gives +x, the centre of the face; the left
            // and right edges meet at the back, -x.
            Vec3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            Color c = Lerp(yellow, rim, std::clamp((-d.x) * 0.5f, 0.f, 1.f) * 0.6f);
            // PaintFace gets only z and y, so without this test the features would show on the
            // back of the ball too.
            if (d.x > 0.15f) c = PaintFace(kind, {d.z, d.y}, c, aa);
            c.a = 1;
            Put(*t, x, y, c);
        }
    t->repeat = true;
    return t;
}

TexturePtr Placeholder(int size) {
    auto t = Checker(Color::Bytes(255, 0, 255), Color::Bytes(20, 20, 20), 8, size);
    t->name = "Placeholder";
    t->smooth = false;
    return t;
}

TexturePtr SoftDisc(int size, float hardness) {
    auto t = Make("SoftDisc", size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec2 p{(float(x) + 0.5f) / float(size) * 2 - 1, (float(y) + 0.5f) / float(size) * 2 - 1};
            float r = glm::length(p);
            // The cap keeps 1 - inner at 0.05 or more, so the fade below never divides by zero.
            float inner = std::clamp(hardness, 0.f, 0.95f);
            float a = r >= 1 ? 0.f : (r <= inner ? 1.f : 1 - (r - inner) / (1 - inner));
            a = a * a * (3 - 2 * a);  // smooth falloff
            Put(*t, x, y, {1, 1, 1, a});
        }
    t->repeat = false;
    return t;
}

TexturePtr Twinkle(int size) {
    auto t = Make("Twinkle", size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec2 p{(float(x) + 0.5f) / float(size) * 2 - 1, (float(y) + 0.5f) / float(size) * 2 - 1};
            float r = glm::length(p);
            // Each product is one ray, gone at 1/12 to either side and fading towards the rim
            // along its length. Near the centre the two add up to almost 2, hence the clamp below.
            float rays = std::max(0.f, 1 - std::abs(p.x) * 12) * std::max(0.f, 1 - std::abs(p.y)) +
                         std::max(0.f, 1 - std::abs(p.y) * 12) * std::max(0.f, 1 - std::abs(p.x));
            float glow = std::max(0.f, 1 - r) * std::max(0.f, 1 - r);
            float a = std::clamp(rays + glow * 0.8f, 0.f, 1.f);
            Put(*t, x, y, {1, 1, 1, a});
        }
    t->repeat = false;
    return t;
}

TexturePtr WhenDrawn(int w, int h, std::function<TexturePtr()> make) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    // EnsurePixels takes this function out before calling it, so `make` runs once for this
    // texture; if it returns null, the texture keeps its size and has no pixels.
    t->drawPixels = [make = std::move(make)](Texture& into) {
        TexturePtr made = make();
        if (!made) return;
        into.name = made->name;
        into.width = made->width;
        into.height = made->height;
        // Moves the pixels out of what `make` returned, so that must be a texture nobody else
        // still reads.
        into.rgba = std::move(made->rgba);
        into.repeat = made->repeat;
        into.smooth = made->smooth;
        ++into.version;
    };
    return t;
}

}  // namespace engine::texgen
