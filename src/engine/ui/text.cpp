/*
 * Cuts a label's string into runs of one colour and style. ParseRichText scans once, collecting
 * plain characters and closing the current run whenever a recognised tag comes up; the colour
 * helpers decide whether a colour tag is recognised. Text::runs caches the result and rebuilds it
 * when an input differs, and plainText joins the cached runs.
 */
#include "ui/text.h"

#include <cctype>
#include <charconv>

namespace eng {

namespace {

bool ParseHexColor(std::string_view hex, color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    uint32_t v = 0;
    // from_chars stops at the first character that is not a hex digit, so the end pointer is
    // checked too: 12G456 parses as 12 and is refused.
    const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + hex.size()) return false;
    // Six digits get an opaque alpha byte: FF8000 becomes FF8000FF, read out as 1, 0.502, 0, 1.
    if (hex.size() == 6) v = (v << 8) | 0xFFu;
    out = {static_cast<float>((v >> 24) & 0xFF) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
           static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
    return true;
}

bool NamedColor(std::string_view name, color& out) {
    struct Named {
        std::string_view name;
        color value;
    };
    static const Named kNames[] = {
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}},     {"purple", {0.63f, 0.13f, 0.94f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Named& n : kNames)
        if (n.name == name) {
            out = n.value;
            return true;
        }
    return false;
}

// The colour of a "color=..." tag body.
bool TagColor(std::string_view value, color& out) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#') return ParseHexColor(value.substr(1), out);
    return NamedColor(value, out);
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const color& base, bool bold, bool italic) {
    std::vector<TextRun> runs;
    std::vector<color> colors{base};
    int boldDepth = bold ? 1 : 0, italicDepth = italic ? 1 : 0;
    std::string pending;
    // Must run before the colours or depths change, as pending text belongs to the style in force
    // until then. An equal neighbour is extended, so an empty bold pair between two letters still
    // leaves one run.
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run{std::move(pending), colors.back(), boldDepth > 0, italicDepth > 0};
        if (!runs.empty() && runs.back().tint == run.tint && runs.back().bold == run.bold &&
            runs.back().italic == run.italic)
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
        // A moved-from string has unspecified contents; clearing makes it empty for the next run.
        pending.clear();
    };

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                color c;
                if (tag.starts_with("color=") && TagColor(tag.substr(6), c)) {
                    flush();
                    // Scaled by the label's alpha, not by an outer colour tag's: tag alpha 0.5 on
                    // a label at 0.5 gives 0.25.
                    c.a *= base.a;
                    colors.push_back(c);
                } else if (tag == "/color") {
                    flush();
                    // The label's own colour stays at the bottom of the stack, so back() is valid
                    // even after surplus closing tags.
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag == "b" || tag == "/b") {
                    flush();
                    boldDepth += tag == "b" ? 1 : (boldDepth > 0 ? -1 : 0);
                } else if (tag == "i" || tag == "/i") {
                    flush();
                    italicDepth += tag == "i" ? 1 : (italicDepth > 0 ? -1 : 0);
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the bracket itself is taken from an unknown tag, so a known tag that starts further
        // inside it is still found.
        pending += text[i++];
    }
    flush();
    return runs;
}

const std::vector<TextRun>& Text::runs() const {
    // richText and fontStyle are public fields with no setter to drop the cache, so the inputs are
    // compared on each call. A later rebuild changes the vector the caller holds a reference to.
    if (!_runsValid || _runsText != _text || !(_runsColor == color()) || _runsRich != richText ||
        _runsStyle != fontStyle) {
        const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
        const bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
        if (richText) {
            _runs = ParseRichText(_text, color(), bold, italic);
        } else {
            _runs.clear();
            if (!_text.empty()) _runs.push_back({_text, color(), bold, italic});
        }
        _runsText = _text;
        _runsColor = color();
        _runsRich = richText;
        _runsStyle = fontStyle;
        _runsValid = true;
    }
    return _runs;
}

std::string Text::plainText() const {
    std::string out;
    for (const TextRun& r : runs()) out += r.text;
    return out;
}

}  // namespace eng
