/*
 * Turns images and labels into textured quads in the local space of their RectTransform and hands
 * them to a UiBatch. Emit reads the rect, combines the colours through Tint and computes corners
 * and texture coordinates; without a rect or with zero alpha it adds no quad. Images cut their
 * quad by type, mostly through AddPart. Labels first settle a font size, then rasterize the text
 * into a texture that is kept between frames and redone when the text or its style changes.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Corners of a local rect in draw-list order (top-left, top-right, bottom-right, bottom-left).
void RectCorners(const RectF& r, Vec2 out[4]) {
    out[0] = {r.x, r.y + r.height};
    out[1] = {r.x + r.width, r.y + r.height};
    out[2] = {r.x + r.width, r.y};
    out[3] = {r.x, r.y};
}

// Adds the part of `r` between fractions f0 and f1 (0..1 of the rect, y up).
void AddPart(UiBatch& b, const RectF& r, Vec2 f0, Vec2 f1, const Sprite* s, const Color& c,
             const TexturePtr& tex) {
    // The same fractions cut both the rect and the picture, so a part is cropped and not squeezed.
    // In a rect 200 wide, fractions 0.25 to 1 start 50 in and are 150 wide.
    RectF part{r.x + f0.x * r.width, r.y + f0.y * r.height, (f1.x - f0.x) * r.width,
               (f1.y - f0.y) * r.height};
    if (part.width <= 0 || part.height <= 0) return;
    Vec2 pos[4];
    RectCorners(part, pos);
    Vec2 uv[4] = {{f0.x, f1.y}, {f1.x, f1.y}, {f1.x, f0.y}, {f0.x, f0.y}};
    // Fractions run upwards while v runs down the texture, so v is flipped when there is no sprite
    // to do the mapping.
    for (auto& u : uv) u = s ? s->Uv(u) : Vec2(u.x, 1 - u.y);
    b.Add(pos, uv, c, tex);
}

}  // namespace

bool Graphic::Hit(Vec3 world) const {
    RectTransform* rt = Rect();
    // The whole rect counts, including parts of an image that are transparent or left unfilled.
    return rt && rt->ContainsWorld(world);
}

Color Graphic::Tint(const UiBatch& batch) const {
    Color c = Mul(color, stateTint);
    // Group alpha multiplies in last: a colour alpha of 0.5 in a group at 0.5 gives 0.25.
    c.a *= batch.Alpha();
    return c;
}

// --- Image ---

void Image::SetSprite(const std::string& name) {
    sprite = SpriteAtlas::Default().Find(name);
}

void Image::SetNativeSize() {
    RectTransform* rt = Rect();
    if (rt && sprite) rt->SetSize(sprite->NativeSize());
}

RectF Image::AspectRect(const RectF& r) const {
    if (!preserveAspect || !sprite || r.width <= 0 || r.height <= 0) return r;
    Vec2 native = sprite->NativeSize();
    // A zero native side would make the ratios below divide by zero.
    if (native.x <= 0 || native.y <= 0) return r;
    RectTransform* rt = Rect();
    Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    float spriteRatio = native.x / native.y, rectRatio = r.width / r.height;
    RectF out = r;
    // The side that would be too long is shortened and the spare space is split by the pivot. A
    // 200x100 sprite in a 100x100 rect becomes 50 high; with pivot.y 0.5 it moves up 25, with 0 it
    // stays at the bottom.
    if (spriteRatio > rectRatio) {
        out.height = r.width / spriteRatio;
        out.y += (r.height - out.height) * pivot.y;
    } else {
        out.width = r.height * spriteRatio;
        out.x += (r.width - out.width) * pivot.x;
    }
    return out;
}

void Image::Emit(UiBatch& b) {
    RectTransform* rt = Rect();
    if (!rt) return;
    RectF r = rt->Rect();
    Color c = Tint(b);
    if (c.a <= 0) return;
    switch (type) {
        case Type::Simple:
            EmitSimple(b, AspectRect(r), c);
            break;
        case Type::Sliced:
            // Takes the full rect: preserveAspect has no effect on sliced images, whose middle
            // parts are meant to stretch.
            EmitSliced(b, r, c);
            break;
        case Type::Filled:
            EmitFilled(b, AspectRect(r), c);
            break;
    }
}

void Image::EmitSimple(UiBatch& b, const RectF& r, const Color& c) {
    AddPart(b, r, {0, 0}, {1, 1}, sprite.get(), c, sprite ? sprite->texture : nullptr);
}

void Image::EmitSliced(UiBatch& b, const RectF& r, const Color& c) {
    if (!sprite || sprite->border == Vec4(0)) return EmitSimple(b, r, c);
    const Sprite& s = *sprite;
    // Insets in canvas units, shrunk together when the rect is smaller than the two sides.
    Vec4 u = s.border / s.pixelsPerUnit;  // left, bottom, right, top
    // Each axis shrinks on its own. Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 each,
    // which leaves the middle column empty, to be skipped below.
    float sx = u.x + u.z > r.width ? r.width / (u.x + u.z) : 1.f;
    float sy = u.y + u.w > r.height ? r.height / (u.y + u.w) : 1.f;
    float xs[4] = {r.x, r.x + u.x * sx, r.x + r.width - u.z * sx, r.x + r.width};
    float ys[4] = {r.y, r.y + u.y * sy, r.y + r.height - u.w * sy, r.y + r.height};
    // Texture cuts come from the unshrunk border, so a shrunken corner still shows its whole
    // picture. A border of 10 on a sprite 40 wide cuts at 0.25.
    float fx[4] = {0, s.border.x / s.rect.w, 1 - s.border.z / s.rect.w, 1};
    float fy[4] = {0, s.border.y / s.rect.h, 1 - s.border.w / s.rect.h, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            Vec2 pos[4] = {{xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}, {xs[i], ys[j]}};
            Vec2 uv[4] = {s.Uv({fx[i], fy[j + 1]}), s.Uv({fx[i + 1], fy[j + 1]}), s.Uv({fx[i + 1], fy[j]}),
                          s.Uv({fx[i], fy[j]})};
            b.Add(pos, uv, c, s.texture);
        }
}

void Image::EmitFilled(UiBatch& b, const RectF& r, const Color& c) {
    float a = Clamp(fillAmount, 0.f, 1.f);
    if (a <= 0) return;
    if (a >= 1) return EmitSimple(b, r, c);
    const Sprite* s = sprite.get();
    TexturePtr tex = s ? s->texture : nullptr;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // Origin 1 keeps the far end: a fill of 0.3 draws fractions 0.7 to 1. Any other value
            // draws 0 to 0.3.
            if (fillOrigin == 1)
                AddPart(b, r, {1 - a, 0}, {1, 1}, s, c, tex);
            else
                AddPart(b, r, {0, 0}, {a, 1}, s, c, tex);
            return;
        case FillMethod::Vertical:
            if (fillOrigin == 1)
                AddPart(b, r, {0, 1 - a}, {1, 1}, s, c, tex);
            else
                AddPart(b, r, {0, 0}, {1, a}, s, c, tex);
            return;
        case FillMethod::Radial360:
            break;
    }
    // A wedge from the centre, cut at the square's corners so each piece is one triangle.
    static const float startDeg[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    // Clamped because fillOrigin is a plain int that indexes the table.
    float cur = startDeg[std::clamp(fillOrigin, 0, 3)];
    float dir = fillClockwise ? -1.f : 1.f;
    float remaining = a * 360.f;
    // Finds where a ray from the centre at this angle meets the edge of the unit square: 0 degrees
    // gives (1, 0.5), 45 degrees gives (1, 1).
    auto boundary = [](float deg) {
        float rad = deg * kPi / 180.f;
        Vec2 d(std::cos(rad), std::sin(rad));
        float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
        return Vec2(0.5f) + d * t;
    };
    auto toLocal = [&](Vec2 f) { return Vec2(r.x + f.x * r.width, r.y + f.y * r.height); };
    auto toUv = [&](Vec2 f) { return s ? s->Uv(f) : Vec2(f.x, 1 - f.y); };
    // Each pass draws up to the next corner. A quarter fill clockwise from the bottom takes two:
    // -90 to -135, then -135 to -180. A fill below 1 needs at most five, and the guard bounds the
    // loop against rounding.
    for (int guard = 0; remaining > 1e-4f && guard < 8; ++guard) {
        // Corners fall on whole values of k. The small epsilon below treats an angle just short of
        // a corner as being on it, which avoids a sliver step.
        float k = (cur - 45.f) / 90.f;
        float next =
            dir > 0 ? (std::floor(k + 1e-4f) + 1) * 90.f + 45.f : (std::ceil(k - 1e-4f) - 1) * 90.f + 45.f;
        float step = std::min(std::abs(next - cur), remaining);
        Vec2 f0 = Vec2(0.5f), f1 = boundary(cur), f2 = boundary(cur + dir * step);
        // Add takes four corners, so the triangle repeats its last one.
        Vec2 pos[4] = {toLocal(f0), toLocal(f1), toLocal(f2), toLocal(f2)};
        Vec2 uv[4] = {toUv(f0), toUv(f1), toUv(f2), toUv(f2)};
        b.Add(pos, uv, c, tex);
        cur += dir * step;
        remaining -= step;
    }
}

// --- Label ---

TextStyle Label::StyleAt(float size, float px, const RectF& r) const {
    TextStyle s;
    s.font = font;
    s.size = size * px;
    s.color = Color(color.r, color.g, color.b, 1);  // alpha is applied when drawing, so fades are cheap
    s.outline = outline * px;
    s.outlineColor = outlineColor;
    // TextAnchor lists three columns per row, so % 3 gives the column and / 3 the row: MiddleLeft
    // is 3, column 0 of row 1.
    int column = int(alignment) % 3;
    s.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    // 0 stands for no wrapping, so a wrapped label in a rect of no width gets 1 instead.
    s.maxWidth = wrap ? std::max(1.f, r.width * px) : 0;
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    s.unitScale = px;
    return s;
}

Vec2 Label::PreferredSize() const {
    RectF none;
    TextStyle s = StyleAt(fontSize, 1, none);
    // The empty rect would otherwise give a wrap width of 1 and break the text into slivers.
    s.maxWidth = 0;
    TextMetrics m = MeasureText(text, s);
    return {m.width, m.height};
}

void Label::Emit(UiBatch& b) {
    RectTransform* rt = Rect();
    if (!rt) return;
    if (text.empty()) {
        drawn_.reset();
        drawnText_.clear();
        overflows_ = false;
        return;
    }
    RectF r = rt->Rect();
    // Kept above zero because the texture size is divided by it below.
    float px = std::max(1e-3f, b.PixelScale());
    float size = fontSize;
    if (autoSize) {
        // The search measures the text many times, so its result stays in shownSize_ and oneLine_
        // while these inputs are unchanged.
        if (fitText_ != text || fitRect_ != r.Size() || fitScale_ != px || fitMin_ != minSize ||
            fitMax_ != maxSize) {
            fitText_ = text;
            fitRect_ = r.Size();
            fitScale_ = px;
            fitMin_ = minSize;
            fitMax_ = maxSize;
            // hi is never below lo, even when maxSize is less than minSize: 10.8 and 5 give 10 and
            // 10.
            int lo = int(std::floor(std::max(1.f, minSize))),
                hi = int(std::floor(std::max(float(lo), maxSize)));
            auto fits = [&](int sz, bool breakLines) {
                TextStyle s = StyleAt(float(sz), px, r);
                if (!breakLines) s.maxWidth = 0;
                TextMetrics m = MeasureText(text, s);
                return m.width <= r.width * px + 0.5f && m.height <= r.height * px + 0.5f;
            };
            auto largest = [&](bool breakLines) {
                int a = lo, z = hi;
                while (a < z) {
                    // Rounds up so that a = mid makes progress; between 10 and 11, rounding down
                    // would pick 10 forever. If no size fits, the result is lo, untested.
                    int mid = (a + z + 1) / 2;
                    if (fits(mid, breakLines))
                        a = mid;
                    else
                        z = mid - 1;
                }
                return a;
            };
            int best = largest(wrap);
            oneLine_ = false;
            if (wrap && oneLineFrom > 0) {
                int single = largest(false);
                // With oneLineFrom 0.7 and a wrapped size of 40, one line wins from size 28 up.
                // The extra fits call is needed because largest may return a size that does not
                // fit.
                if (float(single) >= oneLineFrom * float(best) && fits(single, false)) {
                    best = single;
                    oneLine_ = true;
                }
            }
            shownSize_ = float(best);
        }
        size = shownSize_;
    } else {
        shownSize_ = fontSize;
        oneLine_ = false;
    }
    TextStyle style = StyleAt(size, px, r);
    // A size chosen for one line is drawn on one line: wrapping it could still break it by a pixel.
    if (oneLine_) style.maxWidth = 0;
    if (!drawn_ || style != drawnStyle_ || text != drawnText_) {
        drawn_ = RasterizeText(text, style);
        drawnStyle_ = style;
        drawnText_ = text;
    }
    if (!drawn_) return;
    float w = float(drawn_->width) / px, h = float(drawn_->height) / px;
    // Squeezes no further than needed: 300 wide text in a 200 rect becomes 200 at condense 0.5,
    // but 240 at 0.8 and still spills over.
    if (w > r.width && condense < 1) w = std::max(w * std::max(condense, 0.1f), r.width);
    overflows_ = w * px > r.width * px + 1.5f || h * px > r.height * px + 1.5f;
    Color c = Tint(b);
    // The label's own colour is already in the texture, so the quad carries just the state tint
    // and the combined alpha; using c's colour would apply it twice.
    c = Color(stateTint.r, stateTint.g, stateTint.b, c.a);
    if (c.a <= 0) return;
    int column = int(alignment) % 3, row = int(alignment) / 3;
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
    float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) / 2 : r.y;
    Vec2 pos[4];
    RectCorners({x, y, w, h}, pos);
    Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    b.Add(pos, uv, c, drawn_, true);
}

}  // namespace engine
