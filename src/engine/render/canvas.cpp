/*
 * Turns rectangles, sprites, panels and text into textured, tinted triangles gathered in one
 * batch. Drawing selects a texture with Use and then appends vertices with Quad or Triangle, so
 * Use has to come before the vertices it applies to. Panels pass through as sliced images, and
 * text becomes glyph quads placed by LayoutText. Segments index the shared vertex list in call
 * order, which keeps later shapes on top. Partial fills come from FillPolygon, whose y-up square
 * is flipped on the way to the canvas.
 */
#include "render/canvas.h"

#include <algorithm>
#include <cmath>

namespace eng::gfx {

namespace {
constexpr float kPi = 3.14159265358979f;

float Radians(float d) { return d * kPi / 180.0f; }

// Distance from p inside the unit square to its edge along unit direction d.
float ExitDistance(const vec2& p, const vec2& d) {
    // Near-zero components are skipped because a pivot may lie on an edge: at 180 degrees the
    // float sine is about -9e-8, and dividing by it would give distance 0 and collapse the point
    // onto the pivot.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1.0f - p.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -p.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1.0f - p.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -p.y / d.y);
    return t < 1e8f ? std::max(t, 0.0f) : 0.0f;
}
}  // namespace

uint32_t PackColor(const color& c) {
    // Clamping comes first so out-of-range values can't spill into a neighbouring byte; 0.5 scales
    // to 127.5 and rounds to 128.
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void UnlitBatch::Use(const Texture* texture, BlendMode blend) {
    if (!segments.empty()) {
        UnlitSegment& last = segments.back();
        if (last.texture == texture && last.blend == blend) return;
        // Nothing was added to the last segment yet, so it is retargeted instead of leaving an
        // empty one behind.
        if (last.count == 0) {
            last.texture = texture;
            last.blend = blend;
            return;
        }
    }
    segments.push_back({texture, blend, vertices.size(), 0});
}

void UnlitBatch::Triangle(const UnlitVertex& a, const UnlitVertex& b, const UnlitVertex& c) {
    // Triangles added before the first Use still need a segment to count them, here one without a
    // texture.
    if (segments.empty()) segments.push_back({nullptr, BlendMode::Alpha, vertices.size(), 0});
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    segments.back().count += 3;
}

void UnlitBatch::Quad(const UnlitVertex& a, const UnlitVertex& b, const UnlitVertex& c, const UnlitVertex& d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Linear fills are one rectangle. Radial fills are a fan of triangles from a pivot to the square's
// edge, turning from a start angle through `amount` of the full sweep.
std::vector<vec2> FillPolygon(FillMethod method, int origin, float amount, bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    std::vector<vec2> tris;
    if (amount <= 0.0f) return tris;
    auto quad = [&](float x0, float y0, float x1, float y1) {
        tris.insert(tris.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
    };
    switch (method) {
        case FillMethod::Horizontal:
            if (origin == 1)
                quad(1.0f - amount, 0, 1, 1);
            else
                quad(0, 0, amount, 1);
            return tris;
        case FillMethod::Vertical:
            if (origin == 1)
                quad(0, 1.0f - amount, 1, 1);
            else
                quad(0, 0, 1, amount);
            return tris;
        default: break;
    }
    vec2 pivot{0.5f, 0.5f};
    float start = 0.0f, sweep = 360.0f;
    const float sign = clockwise ? -1.0f : 1.0f;  // y up: clockwise turns the angle down
    // The origin indexes the four-entry tables below, so it must stay within 0 to 3.
    origin = std::clamp(origin, 0, 3);
    if (method == FillMethod::Radial360) {
        static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};
        start = kStart[origin];
    } else {
        float inward = 0.0f;
        if (method == FillMethod::Radial90) {
            static constexpr vec2 kPivot[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            static constexpr float kInward[] = {45.0f, -45.0f, -135.0f, 135.0f};
            pivot = kPivot[origin];
            inward = kInward[origin];
            sweep = 90.0f;
        } else {
            static constexpr vec2 kPivot[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static constexpr float kInward[] = {90.0f, 0.0f, -90.0f, 180.0f};
            pivot = kPivot[origin];
            inward = kInward[origin];
            sweep = 180.0f;
        }
        // The sweep is centred on the inward direction, so starting half a sweep back keeps it
        // inside the square. Radial90 from origin 0, clockwise: 45 + 90 * 0.5 = 90, so the fill
        // starts pointing up and turns down to 0.
        start = inward - sign * sweep * 0.5f;
    }
    const float covered = sweep * amount;
    // Break the fan where the boundary turns a corner, so the shape is exact.
    std::vector<float> steps{0.0f, covered};
    // Each corner's angle is measured from the start in the turning direction. Radial360, origin
    // 0, clockwise, amount 0.5 starts at -90 and covers 180: the corners lie at 45, 315, 225 and
    // 135, so the steps become 0, 45, 135, 180 and give three triangles.
    for (const vec2 corner : {vec2{0, 0}, vec2{1, 0}, vec2{1, 1}, vec2{0, 1}}) {
        const vec2 d = corner - pivot;
        // A Radial90 pivot is itself a corner, which has no direction to measure.
        if (glm::dot(d, d) < 1e-8f) continue;
        float delta = (std::atan2(d.y, d.x) * 180.0f / kPi - start) * sign;
        // fmod keeps the sign of its input, so the second pass brings negative angles into range:
        // -225 becomes 135.
        delta = std::fmod(std::fmod(delta, 360.0f) + 360.0f, 360.0f);
        if (delta > 1e-3f && delta < covered - 1e-3f) steps.push_back(delta);
    }
    std::sort(steps.begin(), steps.end());
    auto edgePoint = [&](float along) {
        const float a = Radians(start + sign * along);
        const vec2 d{std::cos(a), std::sin(a)};
        return pivot + d * ExitDistance(pivot, d);
    };
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        if (steps[i + 1] - steps[i] < 1e-4f) continue;
        tris.insert(tris.end(), {pivot, edgePoint(steps[i]), edgePoint(steps[i + 1])});
    }
    return tris;
}

const Texture* Canvas2D::TextureOf(const Sprite& s) const { return s.texture ? s.texture : _resources->white; }

void Canvas2D::DrawRect(const vec4& rect, const color& tint) {
    ImageStyle style;
    style.tint = tint;
    DrawImage(rect, style);
}

void Canvas2D::DrawImage(const vec4& rect, const ImageStyle& style) {
    if (style.tint.a <= 0.0f || rect.z <= 0.0f || rect.w <= 0.0f) return;
    switch (style.type) {
        case ImageType::Sliced:
            // Without borders there is nothing to slice, so the sprite is stretched as a simple
            // image.
            if (style.sprite.border != vec4(0.0f)) {
                Sliced(rect, style);
                return;
            }
            break;
        case ImageType::Filled: Filled(rect, style); return;
        case ImageType::Simple: break;
    }
    _batch.Use(TextureOf(style.sprite), BlendMode::Alpha);
    const uint32_t c = PackColor(style.tint);
    const vec4& uv = style.sprite.uv;
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.z, y1 = rect.y + rect.w;
    _batch.Quad({{x0, y0, 0}, {uv.x, uv.y}, c}, {{x1, y0, 0}, {uv.z, uv.y}, c}, {{x1, y1, 0}, {uv.z, uv.w}, c},
                {{x0, y1, 0}, {uv.x, uv.w}, c});
}

void Canvas2D::Sliced(const vec4& rect, const ImageStyle& style) {
    const Sprite& s = style.sprite;
    const Texture* tex = TextureOf(s);
    _batch.Use(tex, BlendMode::Alpha);
    const uint32_t c = PackColor(style.tint);
    const float texW = float(tex->width()), texH = float(tex->height());
    // Converts border texels to canvas units; the floor avoids dividing by zero. A 20 texel border
    // at 2 pixels per unit becomes 10 units.
    const float unit = 1.0f / std::max(s.pixelsPerUnit * style.pixelsPerUnitMultiplier, 1e-4f);
    // Borders in canvas units: left, bottom, right, top; shrunk together when the rect is small.
    float l = s.border.x * unit, b = s.border.y * unit, r = s.border.z * unit, t = s.border.w * unit;
    // Opposite borders that don't fit shrink in proportion, separately per axis: 30 + 30 in a
    // width of 40 scales by 2/3 to 20 + 20, leaving no middle column.
    const float fitX = l + r > rect.z ? rect.z / (l + r) : 1.0f;
    const float fitY = t + b > rect.w ? rect.w / (t + b) : 1.0f;
    l *= fitX;
    r *= fitX;
    t *= fitY;
    b *= fitY;
    const float xs[4] = {rect.x, rect.x + l, rect.x + rect.z - r, rect.x + rect.z};
    const float ys[4] = {rect.y, rect.y + t, rect.y + rect.w - b, rect.y + rect.w};
    // Texture cuts use the unshrunk border, so a shrunk corner is squeezed, not cropped. Rows run
    // downwards, which is why the top border (w) comes first in vs.
    const float us[4] = {s.uv.x, s.uv.x + s.border.x / texW, s.uv.z - s.border.z / texW, s.uv.z};
    const float vs[4] = {s.uv.y, s.uv.y + s.border.w / texH, s.uv.w - s.border.y / texH, s.uv.w};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !style.fillCenter) continue;
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
            _batch.Quad({{xs[i], ys[j], 0}, {us[i], vs[j]}, c}, {{xs[i + 1], ys[j], 0}, {us[i + 1], vs[j]}, c},
                        {{xs[i + 1], ys[j + 1], 0}, {us[i + 1], vs[j + 1]}, c},
                        {{xs[i], ys[j + 1], 0}, {us[i], vs[j + 1]}, c});
        }
}

void Canvas2D::Filled(const vec4& rect, const ImageStyle& style) {
    const std::vector<vec2> tris =
        FillPolygon(style.fillMethod, style.fillOrigin, style.fillAmount, style.fillClockwise);
    // Leaving before Use keeps an empty fill from touching the batch.
    if (tris.empty()) return;
    _batch.Use(TextureOf(style.sprite), BlendMode::Alpha);
    const uint32_t c = PackColor(style.tint);
    const vec4& uv = style.sprite.uv;
    auto vertex = [&](const vec2& n) {
        // Unit square is y up; the canvas and the image rows are y down.
        return UnlitVertex{{rect.x + n.x * rect.z, rect.y + (1.0f - n.y) * rect.w, 0},
                           {uv.x + n.x * (uv.z - uv.x), uv.y + (1.0f - n.y) * (uv.w - uv.y)},
                           c};
    };
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        _batch.Triangle(vertex(tris[i]), vertex(tris[i + 1]), vertex(tris[i + 2]));
}

void Canvas2D::DrawPanel(const vec4& rect, const color& tint, float radius) {
    if (!_resources->panel || radius <= 0.0f) {
        DrawRect(rect, tint);
        return;
    }
    ImageStyle style;
    style.type = ImageType::Sliced;
    style.tint = tint;
    style.sprite.texture = _resources->panel;
    const float border = _resources->panelBorder;
    style.sprite.border = vec4(border);
    // Chosen so that Sliced turns the border into `radius`: a 16 texel border with radius 8 gives
    // 2 pixels per unit, and 16 / 2 = 8.
    style.sprite.pixelsPerUnit = border / radius;
    DrawImage(rect, style);
}

vec2 Canvas2D::DrawText(std::string_view utf8, const vec4& rect, const TextStyle& style) {
    return DrawRuns({Run{utf8, style.tint, style.bold, false}}, rect, style);
}

vec2 Canvas2D::DrawRuns(const std::vector<Run>& runs, const vec4& rect, const TextStyle& style) {
    std::vector<TextSpan> spans;
    for (const Run& r : runs) {
        Font* font = r.bold && _resources->bold ? _resources->bold : _resources->regular;
        if (font && !r.text.empty()) spans.push_back({r.text, font, r.tint, r.italic});
    }
    if (spans.empty()) return {0, 0};
    std::vector<PlacedGlyph> glyphs;
    const vec2 size = LayoutText(spans, rect, style, _pixelScale, glyphs);
    for (const PlacedGlyph& g : glyphs) {
        // Transparent glyphs are skipped after layout, so they still take up space and count in
        // the returned size.
        if (g.tint.a <= 0.0f) continue;
        _batch.Use(g.atlas, BlendMode::Alpha);
        const uint32_t c = PackColor(g.tint);
        // The slant shifts the top corners while the bottom ones stay: 0.2 on a glyph 10 high
        // moves its top 2 units right.
        const float lean = g.slant * (g.max.y - g.min.y);
        _batch.Quad({{g.min.x + lean, g.min.y, 0}, {g.uv.x, g.uv.y}, c},
                    {{g.max.x + lean, g.min.y, 0}, {g.uv.z, g.uv.y}, c}, {{g.max.x, g.max.y, 0}, {g.uv.z, g.uv.w}, c},
                    {{g.min.x, g.max.y, 0}, {g.uv.x, g.uv.w}, c});
    }
    return size;
}

void Canvas2D::DrawFan(const vec4& rect, const std::vector<vec2>& fan, const ImageStyle& style) {
    if (fan.size() < 3 || style.tint.a <= 0.0f) return;
    _batch.Use(TextureOf(style.sprite), BlendMode::Alpha);
    const uint32_t c = PackColor(style.tint);
    const vec4& uv = style.sprite.uv;
    // Fan points are already y down like the canvas, so unlike in Filled there is no flip.
    auto vertex = [&](const vec2& n) {
        return UnlitVertex{{rect.x + n.x * rect.z, rect.y + n.y * rect.w, 0},
                           {uv.x + n.x * (uv.z - uv.x), uv.y + n.y * (uv.w - uv.y)},
                           c};
    };
    // The triangles share fan[0], so n points give n - 2 of them, and the whole outline has to be
    // visible from that first point.
    for (size_t i = 1; i + 1 < fan.size(); ++i) _batch.Triangle(vertex(fan[0]), vertex(fan[i]), vertex(fan[i + 1]));
}

}  // namespace eng::gfx
