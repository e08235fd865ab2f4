// Flat drawing for interfaces: rectangles, images (simple, nine-sliced, filled), rounded panels
// and text, on a screen-space canvas (logical px, origin top left, y down) or on a world-space
// canvas (the same units, placed in the world by a matrix). Later calls draw over earlier ones.
#pragma once
#include <string_view>
#include <vector>

#include "core/math.h"
#include "render/font.h"
#include "render/texture.h"

namespace eng::gfx {

enum class BlendMode { Alpha, Additive };

struct UnlitVertex {
    vec3 position;
    vec2 uv;
    uint32_t rgba;  // packed 8-bit colour, red in the low byte
};

uint32_t PackColor(const color& c);

// A run of vertices drawn with one texture and blend.
struct UnlitSegment {
    const Texture* texture;
    BlendMode blend;
    size_t first, count;
};

struct UnlitBatch {
    std::vector<UnlitVertex> vertices;
    std::vector<UnlitSegment> segments;
    size_t gpuBase = 0;  // where the vertices start in the frame's buffer

    void Clear() {
        vertices.clear();
        segments.clear();
    }
    // Starts a new segment unless the last one has the same texture and blend.
    void Use(const Texture* texture, BlendMode blend);
    void Triangle(const UnlitVertex& a, const UnlitVertex& b, const UnlitVertex& c);
    void Quad(const UnlitVertex& a, const UnlitVertex& b, const UnlitVertex& c, const UnlitVertex& d);
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Fill origins by method, numbered as designers know them:
// Horizontal: 0 Left, 1 Right. Vertical: 0 Bottom, 1 Top.
// Radial90: 0 BottomLeft, 1 TopLeft, 2 TopRight, 3 BottomRight.
// Radial180: 0 Bottom, 1 Left, 2 Top, 3 Right. Radial360: 0 Bottom, 1 Right, 2 Top, 3 Left.

struct ImageStyle {
    Sprite sprite{};
    color tint = color::white();
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // [Limit: 0..1]
    bool fillClockwise = true;
    bool fillCenter = true;                // sliced only: draw the middle
    float pixelsPerUnitMultiplier = 1.0f;  // sliced only: scales the borders down
};

// Textures a canvas needs that the renderer owns.
struct CanvasResources {
    const Texture* white = nullptr;
    const Texture* panel = nullptr;  // rounded panel for DrawPanel
    float panelBorder = 0.0f;        // [Units: texels] corner size in `panel`
    Font* regular = nullptr;
    Font* bold = nullptr;
};

class Canvas2D {
public:
    Canvas2D(const CanvasResources* resources, float pixelScale) : _resources(resources), _pixelScale(pixelScale) {}

    // rect is (x, y, width, height).
    void DrawRect(const vec4& rect, const color& tint);
    void DrawImage(const vec4& rect, const ImageStyle& style);
    // A nine-sliced rounded rectangle; `radius` in canvas units.
    void DrawPanel(const vec4& rect, const color& tint, float radius);
    // Returns the size the text took.
    vec2 DrawText(std::string_view utf8, const vec4& rect, const TextStyle& style);
    // Rich text: spans with their own colour, weight and slant; `style` gives size and layout.
    struct Run {
        std::string_view text;
        color tint;
        bool bold = false;
        bool italic = false;
    };
    vec2 DrawRuns(const std::vector<Run>& runs, const vec4& rect, const TextStyle& style);
    // A filled polygon given as a triangle fan in the rect's unit square ((0, 0) top left),
    // textured like the image would be.
    void DrawFan(const vec4& rect, const std::vector<vec2>& fan, const ImageStyle& style);

    UnlitBatch& batch() { return _batch; }
    const UnlitBatch& batch() const { return _batch; }
    float pixelScale() const { return _pixelScale; }
    void SetPixelScale(float s) { _pixelScale = s; }
    void Clear() { _batch.Clear(); }

private:
    void Sliced(const vec4& rect, const ImageStyle& style);
    void Filled(const vec4& rect, const ImageStyle& style);
    const Texture* TextureOf(const Sprite& s) const;

    const CanvasResources* _resources;
    float _pixelScale;
    UnlitBatch _batch;
};

// The polygon a fill covers, in the image's unit square (x right, y up), as a triangle list.
// Exposed so the fill shapes can be checked without a GPU.
std::vector<vec2> FillPolygon(FillMethod method, int origin, float amount, bool clockwise);

}  // namespace eng::gfx
