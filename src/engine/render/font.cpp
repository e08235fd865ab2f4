/*
 * Loads a TrueType font, bakes its glyphs into one atlas per pixel height, and lays out text as
 * positioned glyph quads. LayoutText decodes UTF-8, breaks it into lines and then places the
 * glyphs, reaching Bake through Glyph and Atlas for metrics and texture; the first request for a
 * height does the rasterising. Metrics come in baked pixels and are converted back to logical
 * units, so one layout must use the same pixel height throughout.
 */
#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace eng::gfx {

struct Font::Info {
    stbtt_fontinfo font;
};

namespace {

// These bounds limit the atlas size and allow at most 195 atlases per font.
constexpr int kMinPixelHeight = 6;
constexpr int kMaxPixelHeight = 200;

// Glyph relies on '?' being in this set, since it stands in for every codepoint left out.
std::vector<int> BakedCodepoints() {
    std::vector<int> cps;
    for (int c = 0x20; c <= 0x7e; ++c) cps.push_back(c);
    for (int c = 0xa0; c <= 0x17f; ++c) cps.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2026, 0x20ac, 0x2122, 0x2190, 0x2192,
                  0x2605, 0x2713, 0x2764, 0xfffd})
        cps.push_back(c);
    return cps;
}

}  // namespace

// A malformed sequence yields U+FFFD and decoding resumes at the very next byte, so bad input
// can't swallow valid text after it: bytes E2 82 41 give U+FFFD, U+FFFD, 'A'.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            cp = c & 0x1f;
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            cp = c & 0x0f;
            extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        bool ok = i + size_t(extra) < s.size();
        // Each continuation byte adds six bits: E2 82 AC goes 2, 130, 8364, which is U+20AC.
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // kMinimum is indexed by the number of extra bytes; C0 80 decodes to 0, below 0x80, and is
        // rejected as overlong.
        if (!ok || cp < kMinimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font \"" + path + "\"";
        return nullptr;
    }
    auto f = std::unique_ptr<Font>(new Font());
    f->_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->_info = std::make_unique<Info>();
    // stb_truetype keeps pointing into _file instead of copying it, so the bytes must stay
    // unchanged for the font's lifetime.
    if (f->_file.empty() ||
        !stbtt_InitFont(&f->_info->font, f->_file.data(), stbtt_GetFontOffsetForIndex(f->_file.data(), 0))) {
        error = "\"" + path + "\" is not a TrueType font";
        return nullptr;
    }
    return f;
}

// Defined here because destroying _info needs the complete Info type.
Font::~Font() = default;

Font::Atlas_& Font::Bake(int pixelHeight) {
    // Clamping before the lookup makes out-of-range heights share the atlas of the nearest limit.
    pixelHeight = std::clamp(pixelHeight, kMinPixelHeight, kMaxPixelHeight);
    if (auto it = _atlases.find(pixelHeight); it != _atlases.end()) return it->second;
    static const std::vector<int> codepoints = BakedCodepoints();
    std::vector<stbtt_packedchar> packed(codepoints.size());
    stbtt_pack_range range{};
    range.font_size = float(pixelHeight);
    range.array_of_unicode_codepoints = const_cast<int*>(codepoints.data());
    range.num_chars = int(codepoints.size());
    range.chardata_for_range = packed.data();

    // Grow the atlas until every glyph fits.
    int w = 256, h = 256;
    std::vector<unsigned char> alpha;
    for (;;) {
        alpha.assign(size_t(w) * h, 0);
        stbtt_pack_context pc;
        bool fitted = false;
        // One texel of padding keeps filtering from picking up a neighbouring glyph.
        if (stbtt_PackBegin(&pc, alpha.data(), w, h, 0, 1, nullptr)) {
            stbtt_PackSetOversampling(&pc, 1, 1);
            fitted = stbtt_PackFontRanges(&pc, _file.data(), 0, &range, 1) != 0;
            stbtt_PackEnd(&pc);
        }
        // Sizes go 256x256, 512x256, 512x512 and so on; growth stops once the width reaches 4096.
        if (fitted || w >= 4096) break;
        if (w == h)
            w *= 2;
        else
            h *= 2;
    }
    // Colour is white everywhere and coverage sits in alpha, so filtering at glyph edges doesn't
    // blend in dark texels.
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];

    Atlas_ atlas;
    atlas.texture = Texture::FromPixels(w, h, rgba.data(), true, false);
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        GlyphQuad g;
        // Offsets are relative to the pen on the baseline, with y down, so parts above the
        // baseline are negative.
        g.min = {p.xoff, p.yoff};
        g.max = {p.xoff2, p.yoff2};
        g.uv = {float(p.x0) / w, float(p.y0) / h, float(p.x1) / w, float(p.y1) / h};
        g.advance = p.xadvance;
        atlas.glyphs[char32_t(codepoints[i])] = g;
    }
    return _atlases.emplace(pixelHeight, std::move(atlas)).first->second;
}

const GlyphQuad& Font::Glyph(char32_t codepoint, int pixelHeight) {
    Atlas_& a = Bake(pixelHeight);
    if (auto it = a.glyphs.find(codepoint); it != a.glyphs.end()) return it->second;
    return a.glyphs.at(U'?');
}

const Texture* Font::Atlas(int pixelHeight) { return Bake(pixelHeight).texture.get(); }

// The height isn't clamped here, so pass one from PixelHeightFor to match the baked glyphs.
float Font::Kerning(char32_t a, char32_t b, int pixelHeight) const {
    const float scale = stbtt_ScaleForPixelHeight(&_info->font, float(pixelHeight));
    return scale * float(stbtt_GetCodepointKernAdvance(&_info->font, int(a), int(b)));
}

float Font::Ascent(int pixelHeight) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_info->font, &ascent, &descent, &gap);
    return stbtt_ScaleForPixelHeight(&_info->font, float(pixelHeight)) * float(ascent);
}

// Size 16 at scale 1.5 bakes at 24 px; size 2 at scale 1 is raised to the minimum of 6.
int Font::PixelHeightFor(float size, float pixelScale) {
    return std::clamp(int(std::lround(size * std::max(pixelScale, 0.01f))), kMinPixelHeight, kMaxPixelHeight);
}

vec2 Font::Layout(std::string_view text, const vec4& rect, const TextStyle& style, float pixelScale,
                  std::vector<PlacedGlyph>& out) {
    return LayoutText({TextSpan{text, this, style.tint, false}}, rect, style, pixelScale, out);
}

// Glyphs are appended to `out` without clearing it. The returned width is that of the widest line
// and may exceed the rect when a word is too long to wrap.
vec2 LayoutText(const std::vector<TextSpan>& spans, const vec4& rect, const TextStyle& style, float pixelScale,
                std::vector<PlacedGlyph>& out) {
    const float scale = std::max(pixelScale, 0.01f);
    const int pixelHeight = Font::PixelHeightFor(style.size, scale);
    // Baked px back to logical px (exact when the size was not clamped).
    const float toLogical = style.size / float(pixelHeight);

    struct Char {
        char32_t cp;
        Font* font;
        color tint;
        bool italic;
    };
    std::vector<Char> cps;
    for (const TextSpan& span : spans) {
        if (!span.font) continue;
        for (char32_t c : DecodeUtf8(span.text)) cps.push_back({c, span.font, span.tint, span.italic});
    }
    if (cps.empty()) return {0, 0};
    auto advanceOf = [&](size_t i) { return cps[i].font->Glyph(cps[i].cp, pixelHeight).advance * toLogical; };
    auto kern = [&](size_t i, size_t lineBegin) {
        // Kerning needs a neighbour on the same line and from the same font; the first test also
        // guards cps[i - 1] at index 0.
        if (i <= lineBegin || cps[i - 1].font != cps[i].font) return 0.0f;
        return cps[i].font->Kerning(cps[i - 1].cp, cps[i].cp, pixelHeight) * toLogical;
    };

    // Break into lines: explicit newlines, then at spaces when a line would overflow.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    const float maxWidth = rect.z;
    size_t lineBegin = 0, lastSpace = SIZE_MAX;
    float width = 0.0f, widthAtSpace = 0.0f;
    // The extra pass at the end flushes the last line, so text ending in a newline gets an empty
    // final line that counts in the height.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i].cp == U'\n') {
            lines.push_back({lineBegin, i, width});
            lineBegin = i + 1;
            width = 0.0f;
            lastSpace = SIZE_MAX;
            continue;
        }
        const float adv = advanceOf(i) + kern(i, lineBegin);
        if (cps[i].cp == U' ') {
            lastSpace = i;
            widthAtSpace = width;
        }
        // With characters 10 wide and a limit of 45, "aa bb" overflows at the last b (50): the
        // first line ends before the space with width 20, and "bb" starts the next. A word with no
        // earlier space on its line runs over the edge.
        if (style.wrap && maxWidth > 0.0f && width + adv > maxWidth && lastSpace != SIZE_MAX && cps[i].cp != U' ') {
            lines.push_back({lineBegin, lastSpace, widthAtSpace});
            lineBegin = lastSpace + 1;
            lastSpace = SIZE_MAX;
            width = 0.0f;
            // Characters already passed since the space are measured again, now without kerning
            // against it.
            for (size_t k = lineBegin; k <= i; ++k) width += advanceOf(k) + kern(k, lineBegin);
            continue;
        }
        width += adv;
    }

    const float lineHeight = style.size * 1.17f * style.lineSpacing;  // DejaVu's ascent + descent
    const float totalHeight = lineHeight * float(lines.size());
    float y = rect.y;
    if (style.verticalAlign == TextVerticalAlign::Middle)
        y += (rect.w - totalHeight) * 0.5f;
    else if (style.verticalAlign == TextVerticalAlign::Bottom)
        y += rect.w - totalHeight;
    // The first character's font sets the baseline offset for every line, so mixed fonts line up.
    const float ascent = cps.front().font->Ascent(pixelHeight) * toLogical;
    float widest = 0.0f;
    auto snap = [&](float v) { return std::round(v * scale) / scale; };  // whole device pixels
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
        float x = rect.x;
        if (style.align == TextAlign::Center)
            x += (rect.z - line.width) * 0.5f;
        else if (style.align == TextAlign::Right)
            x += rect.z - line.width;
        x = snap(x);
        const float baseline = snap(y + ascent);
        for (size_t i = line.begin; i < line.end; ++i) {
            x += kern(i, line.begin);
            const GlyphQuad& g = cps[i].font->Glyph(cps[i].cp, pixelHeight);
            if (g.max.x > g.min.x) {
                // The drawn position is snapped but x keeps its fraction, so rounding errors don't
                // build up along the line.
                const float gx = snap(x);
                out.push_back({{gx + g.min.x * toLogical, baseline + g.min.y * toLogical},
                               {gx + g.max.x * toLogical, baseline + g.max.y * toLogical},
                               g.uv,
                               cps[i].font->Atlas(pixelHeight),
                               cps[i].tint,
                               cps[i].italic ? 0.2f : 0.0f});
            }
            x += g.advance * toLogical;
        }
        y += lineHeight;
    }
    return {widest, totalHeight};
}

}  // namespace eng::gfx
