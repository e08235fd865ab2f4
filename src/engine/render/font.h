// Text from a TrueType font (DejaVu Sans by default). Glyphs are baked into an atlas per pixel
// height on first use, so text is drawn at the display's real resolution and stays crisp at any
// DPI. Text is UTF-8; Latin-1 and Latin Extended-A (French, Spanish, German...) and the common
// punctuation are baked.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/math.h"
#include "render/texture.h"

namespace eng::gfx {

// Decodes UTF-8; bad bytes become U+FFFD instead of stopping the text.
std::vector<char32_t> DecodeUtf8(std::string_view text);

struct GlyphQuad {
    vec2 min, max;  // [Units: px of the baked size] relative to the pen on the baseline, y down
    vec4 uv;        // u0, v0, u1, v1
    float advance;  // [Units: px of the baked size]
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 24.0f;  // [Units: logical px] line height of the font
    color tint = color::white();
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    bool wrap = true;  // break lines at spaces to fit the rectangle's width
    bool bold = false;
    float lineSpacing = 1.0f;  // [Limit: > 0] multiple of the size
};

// One laid-out glyph: where it goes in logical px and which atlas it reads.
struct PlacedGlyph {
    vec2 min, max;
    vec4 uv;
    const Texture* atlas;
    color tint = color::white();
    float slant = 0.0f;  // italic: how far the top leans right, in px per px of height
};

class Font;

// A piece of a text with its own face and colour (rich text).
struct TextSpan {
    std::string_view text;
    Font* font = nullptr;
    color tint = color::white();
    bool italic = false;
};

// Lays out the spans as one text in `rect` (x, y, width, height in logical px), wrapping across
// them; `pixelScale` is device pixels per logical px. Returns the size the text takes.
vec2 LayoutText(const std::vector<TextSpan>& spans, const vec4& rect, const TextStyle& style, float pixelScale,
                std::vector<PlacedGlyph>& out);

class Font {
public:
    // Null, with `error` naming the file, when the font cannot be read.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    ~Font();

    // The glyph of `codepoint` at `pixelHeight` (baked on first use); '?' for an unknown one.
    const GlyphQuad& Glyph(char32_t codepoint, int pixelHeight);
    const Texture* Atlas(int pixelHeight);
    float Kerning(char32_t a, char32_t b, int pixelHeight) const;
    // Ascent at `pixelHeight`, in the baked size's px.
    float Ascent(int pixelHeight) const;

    // Lays out `text` in `rect` (x, y, width, height in logical px); `pixelScale` is device
    // pixels per logical px. Returns the size the text takes.
    vec2 Layout(std::string_view text, const vec4& rect, const TextStyle& style, float pixelScale,
                std::vector<PlacedGlyph>& out);

    size_t bakedSizes() const { return _atlases.size(); }
    // Pixel height that `size` logical px at `pixelScale` is baked at.
    static int PixelHeightFor(float size, float pixelScale);

private:
    struct Atlas_ {
        std::unique_ptr<Texture> texture;
        std::unordered_map<char32_t, GlyphQuad> glyphs;
    };
    Atlas_& Bake(int pixelHeight);

    std::vector<unsigned char> _file;
    struct Info;
    std::unique_ptr<Info> _info;
    std::map<int, Atlas_> _atlases;
};

}  // namespace eng::gfx
