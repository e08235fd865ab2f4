// A text label. With richText, <color=#RRGGBB> (or #RRGGBBAA, or a colour name), </color>,
// <b>, </b>, <i> and </i> style parts of it; any other tag shows as written.
#pragma once
#include <string>
#include <vector>

#include "ui/graphic.h"

namespace eng {

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle : uint8_t { Normal, Bold, Italic, BoldAndItalic };

// A piece of text of one colour and style.
struct TextRun {
    std::string text;
    color tint;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

class Text : public Graphic {
public:
    std::string font = "DejaVuSans";  // a TrueType font under assets/fonts
    float fontSize = 36.0f;           // [Units: canvas units] [Limit: > 0]
    TextAnchor alignment = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    bool wordWrap = true;
    float lineSpacing = 1.0f;  // multiple of the font's line height

    GraphicKind kind() const override { return GraphicKind::Text; }

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    // The text cut into runs, tags removed. A colour tag sets red, green and blue (and alpha,
    // times the label's alpha); untagged text has the label's colour.
    const std::vector<TextRun>& runs() const;
    // The characters shown, without tags.
    std::string plainText() const;

private:
    std::string _text;
    // Cache of runs() and what it was built from.
    mutable std::vector<TextRun> _runs;
    mutable std::string _runsText;
    mutable eng::color _runsColor;
    mutable bool _runsRich = false;
    mutable FontStyle _runsStyle = FontStyle::Normal;
    mutable bool _runsValid = false;
};

// Parses rich text the way a Text shows it.
std::vector<TextRun> ParseRichText(std::string_view text, const color& base, bool bold, bool italic);

}  // namespace eng
