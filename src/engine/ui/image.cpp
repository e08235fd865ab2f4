#include "ui/image.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "scene/game_object.h"

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Direction of a radial origin from the centre, y down.
vec2 RadialOrigin(int origin) {
    switch (origin) {
        case fill_origin::kRadialRight: return {1.0f, 0.0f};
        case fill_origin::kRadialTop: return {0.0f, -1.0f};
        case fill_origin::kRadialLeft: return {-1.0f, 0.0f};
        default: return {0.0f, 1.0f};
    }
}

// Turning by a positive angle in y-down coordinates with the usual formula turns clockwise on
// the screen.
vec2 TurnClockwise(vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Clockwise angle on the screen from `from` to `to`, in [0, 2 pi).
float ClockwiseAngle(vec2 from, vec2 to) {
    float a = std::atan2(from.x * to.y - from.y * to.x, glm::dot(from, to));
    if (a < 0.0f) a += kTwoPi;
    return a;
}

// Where a ray from the centre in direction d leaves the unit square.
vec2 OnSquare(vec2 d) {
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    return vec2(0.5f) + d * (0.5f / m);
}

}  // namespace

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) {
        Log::Warningf("Image : fill amount is not a number on {}; kept {}", gameObject().Path(), _fillAmount);
        return;
    }
    _fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

bool Image::IsFilledAt(vec2 n) const {
    if (type != ImageType::Filled) return true;
    const float f = _fillAmount;
    if (f <= 0.0f) return false;
    switch (fillMethod) {
        case FillMethod::Horizontal: return fillOrigin == fill_origin::kRight ? n.x >= 1.0f - f : n.x <= f;
        case FillMethod::Vertical:
            // y runs down: the bottom origin fills upwards from y = 1.
            return fillOrigin == fill_origin::kTop ? n.y <= f : n.y >= 1.0f - f;
        case FillMethod::Radial360: {
            if (f >= 1.0f) return true;
            const vec2 v = n - vec2(0.5f);
            if (v == vec2(0.0f)) return true;
            const vec2 o = RadialOrigin(fillOrigin);
            const float cw = ClockwiseAngle(o, v);
            const float sweep = fillClockwise ? cw : (cw == 0.0f ? 0.0f : kTwoPi - cw);
            return sweep <= f * kTwoPi;
        }
    }
    return true;
}

std::vector<vec2> Image::FillPolygon() const {
    const float f = type == ImageType::Filled ? _fillAmount : 1.0f;
    if (f <= 0.0f) return {};
    if (type != ImageType::Filled || (fillMethod != FillMethod::Radial360 && f >= 1.0f))
        return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            const float x0 = fillOrigin == fill_origin::kRight ? 1.0f - f : 0.0f, x1 = x0 + f;
            return {{x0, 0}, {x1, 0}, {x1, 1}, {x0, 1}};
        }
        case FillMethod::Vertical: {
            const float y0 = fillOrigin == fill_origin::kTop ? 0.0f : 1.0f - f, y1 = y0 + f;
            return {{0, y0}, {1, y0}, {1, y1}, {0, y1}};
        }
        case FillMethod::Radial360: break;
    }
    // A fan from the centre: the start of the sweep, every corner it passes, its end.
    const vec2 o = RadialOrigin(fillOrigin);
    const float sweep = f * kTwoPi;
    auto swept = [&](vec2 dir) {
        const float cw = ClockwiseAngle(o, dir);
        return fillClockwise ? cw : (cw == 0.0f ? 0.0f : kTwoPi - cw);
    };
    std::vector<std::pair<float, vec2>> corners;
    for (const vec2 c : {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)}) {
        const float a = swept(c - vec2(0.5f));
        if (a > 0.0f && a < sweep) corners.emplace_back(a, c);
    }
    std::sort(corners.begin(), corners.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    std::vector<vec2> out{vec2(0.5f), OnSquare(o)};
    for (const auto& [a, c] : corners) out.push_back(c);
    out.push_back(OnSquare(TurnClockwise(o, fillClockwise ? sweep : -sweep)));
    return out;
}

}  // namespace eng
