/*
 * Turns values into JSON text and JSON text into a flat array of nodes that typed read functions
 * query. The Append functions write straight into a caller's string. For reading, Document::Parse
 * copies the text and runs Parser over the copy, which decodes strings in place and stores
 * finished values with a container's items ahead of the container, so the root ends up last. Nodes
 * point into that copy, so they and the string views taken from them last only as long as the
 * Document and its current parse. The Read functions check a node's kind and range, write their
 * output only on success, and report failures through a ReadContext whose path is built from the
 * innermost name outwards.
 */
#include "json/json.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/log.h"

namespace eng {

namespace {

// The shortest digits that read back to the same value, laid out the way JavaScript prints
// numbers: plain decimals for exponents -6 to 20 (whole values get ".0" so they read as
// numbers with a fraction), an exponent outside that ("1e-7", "3.4e38").
template <class F>
void AppendNumber(std::string& out, F value) {
    // The shortest scientific form of a double takes at most 24 characters, so to_chars cannot run
    // out of room here and its error code is not checked.
    char buffer[64];
    // Scientific form gives one digit, an optional fraction and an exponent, so digits and
    // magnitude can be laid out separately below. 1234.5 arrives as "1.2345e+03".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' after the 'e' has to be stepped
    // over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    if (exponent < -6 || exponent > 20) {
        out += mantissa;
        out += 'e';
        AppendJsonInt(out, exponent);
        return;
    }
    std::string digits(mantissa.substr(0, 1));
    // Drops the decimal point and leaves bare digits: "1.2345" becomes "12345". A mantissa of one
    // character has no point to skip.
    if (mantissa.size() > 2) digits += mantissa.substr(2);
    if (exponent < 0) {
        out += "0.";
        // The leading digit stands at place -exponent after the point, so one zero fewer goes
        // before it: 1.2e-04 gives "0." then "000" then "12", which is 0.00012.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    // Count of digits before the decimal point. With exponent 3, "12345" splits into "1234" and
    // "5"; with exponent 2, the single digit "1" is padded to "100" and gets ".0". Zero arrives as
    // "0e+00" and comes out as "0.0".
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, whole);
        out += '.';
        out.append(digits, whole);
    }
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    // The cast matters: where char is signed, bytes from 0x80 up would be negative and fail the
    // range tests below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n;
    uint32_t cp;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII, and bytes
    // above 0xf4 would lie past U+10FFFF. Continuation bytes (0x80 to 0xbf) cannot start a
    // sequence and also end in 0.
    if (c >= 0xc2 && c <= 0xdf)
        n = 2, cp = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef)
        n = 3, cp = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // gives 0 instead of reading past it.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    // The lead byte alone does not rule out overlong three- and four-byte forms, UTF-16 surrogates
    // or values above U+10FFFF, so the decoded code point is tested. For example, e0 80 80 decodes
    // to 0, below 0x800, and is refused.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)))
        return 0;
    return n;
}

}  // namespace

// Appends the text as a quoted JSON string. Bytes that can stand as they are, including whole
// valid UTF-8 sequences, only move i forward; they are copied in one stretch when something needs
// escaping or the text ends.
void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    bool replaced = false;
    size_t run = 0;  // start of the stretch that needs no escaping
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const size_t n = Utf8Length(text, i)) {
                i += n;
                continue;
            }
        }
        // Flushes the pending stretch before the escape for text[i] is written, or the output
        // would be out of order. The stretch is empty when two escapes follow each other.
        out.append(text.data() + run, i - run);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else {
                    // U+FFFD encoded as UTF-8. Only bytes that Utf8Length refused get here, since
                    // valid sequences have already moved on.
                    out += "\xef\xbf\xbd";
                    replaced = true;
                }
        }
        // Moves on by a single byte even in a broken sequence, so a three-byte character cut to e2
        // 82 yields two replacement characters, and valid text right after it is still recognised.
        run = ++i;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
    // A reader rejects invalid UTF-8, so writing it would make the document unreadable.
    if (replaced) Log::Warning("Json : a text that is not valid UTF-8 was written with replacement characters");
}

void AppendJsonInt(std::string& out, int64_t value) {
    // The longest 64-bit values, signed or unsigned, take 20 characters including the sign, so 24
    // is enough and to_chars cannot fail.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendJsonUnsigned(std::string& out, uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendJsonFloat(std::string& out, float value) {
    // JSON has no spelling for NaN or infinity, and AppendNumber relies on finding an 'e' in the
    // text, so such values must be stopped here.
    if (!std::isfinite(value)) {
        Log::Warningf("Json : a float that is {} was written as 0.0", value);
        out += "0.0";
        return;
    }
    AppendNumber(out, value);
}

void AppendJsonDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        Log::Warningf("Json : a double that is {} was written as 0.0", value);
        out += "0.0";
        return;
    }
    // Must be called with the original type: AppendNumber picks the shortest digits for F, so a
    // float widened to double would print as many more digits (0.1f as 0.10000000149011612).
    AppendNumber(out, value);
}

namespace json_detail {

enum class NodeKind : uint8_t { Null, Bool, Integer, BigUnsigned, Float, String, Array, Object };

// One value in the document's flat array. A container's items lie side by side earlier in the
// same array, `first` places away, so reading an item is one addition; members carry their names.
struct Node {
    NodeKind kind = NodeKind::Null;
    bool boolean = false;
    uint32_t length = 0;  // items of a container, bytes of a string or of a number's text
    // Which member is live depends on kind: Integer, BigUnsigned, Float, or a container for first.
    // Null, Bool and String leave the initial integer unused.
    union {
        int64_t integer = 0;
        uint64_t bigUnsigned;  // integers above INT64_MAX
        double number;
        ptrdiff_t first;  // containers: offset from this node to its first item
    };
    const char* text = nullptr;  // a string with its escapes decoded, or a number as written
    const char* key = nullptr;   // the member name, for an object's items
    uint32_t keyLength = 0;

    std::string_view Text() const { return {text, length}; }
    std::string_view KeyText() const { return {key, keyLength}; }
    // The offset counts from this node's own address, so it holds when the vector reallocates as a
    // whole, but a Node copied elsewhere on its own would point at the wrong items.
    const Node* Items() const { return this + first; }
    bool IsContainer() const { return kind == NodeKind::Array || kind == NodeKind::Object; }
};

namespace {

// Deeper than any saved document; keeps hand-edited text from exhausting the stack.
constexpr size_t kMaxDepth = 256;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at p, or -1. Stops at the first non-digit, so it never reads past a NUL.
int32_t Hex4(const char* p) {
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexValue(p[i]);
        if (digit < 0) return -1;
        // Four digits give at most 0xffff, so a valid result is not negative and -1 stays free to
        // mean failure.
        value = value * 16 + digit;
    }
    return value;
}

// Writes one to four bytes and returns the new end; the caller must have room. U+00E9 takes the
// two-byte branch: 0xc0 | 3 and 0xa9, giving c3 a9.
char* AppendUtf8(char* out, uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xc0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xe0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        *out++ = static_cast<char>(0xf0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    }
    return out;
}

// Whether a number that from_chars finds out of range is too large rather than too small: the
// power of ten of its first significant digit, with the exponent, is positive.
bool TooLarge(std::string_view text) {
    // Splits the number into mantissa and exponent by hand, because from_chars reports the same
    // error for overflow and underflow.
    const std::string_view mantissa = text.substr(0, std::min(text.find_first_of("eE"), text.size()));
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t significant = mantissa.find_first_of("123456789");
    // A mantissa of zeros is zero whatever its exponent, so it is not too large.
    if (significant == std::string_view::npos) return false;
    // Power of ten of the first nonzero digit: "123.4" gives 2 and "0.001" gives -3. A leading
    // minus sign shifts both positions equally and cancels out.
    const int64_t lead = significant < point ? static_cast<int64_t>(point - significant) - 1
                                             : -static_cast<int64_t>(significant - point);
    int64_t exponent = 0;
    size_t i = mantissa.size() + 1;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // The cap keeps a very long exponent from overflowing int64_t. It is far above any lead
    // possible in a text limited to 4 GiB, so clamping does not change the sign of the sum.
    for (; i < text.size(); ++i) exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), int64_t{1} << 40);
    return lead + (negative ? -exponent : exponent) > 0;
}

// Bytes a string holds as they are: not a quote, a backslash, a control character or UTF-8.
constexpr auto kPlainInString = [] {
    std::array<bool, 256> plain{};
    // The terminating NUL stays false like the other control bytes, which is what stops the string
    // scans at the end of the buffer.
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

char* SkipSpace(char* p) {
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    return p;
}

// Recursive descent over a NUL-terminated copy of the text. Strings are decoded in place (a
// decoded string is never longer than its escaped form), so every value points into that copy.
// The NUL after the end stops every scan without a bounds check; `_end` tells it from a NUL
// inside the text. The cursor travels by value: kept in a register, not reloaded after each
// byte written through a char pointer.
class Parser {
public:
    Parser(char* begin, char* end, std::vector<Node>& nodes) : _begin(begin), _end(end), _nodes(nodes) {
        _open.reserve(64);
    }

    bool Run(std::string* error) {
        char* p = _begin;
        // A byte order mark is allowed before the document.
        if (_end - p >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0) p += 3;
        p = SkipSpace(p);
        if ((p = Value(p, 0))) {
            p = SkipSpace(p);
            // A NUL also ends the document (what follows it is ignored): text handed over with
            // its terminator or padded with NULs still reads.
            if (*p == '\0') {
                // The root is the one value left in _open, as its descendants were placed when
                // their containers closed. Placing it last is what lets Document::Root return the
                // last node.
                Place(_open.data(), _open.data() + 1);
                return true;
            }
            Fail(p, "expected the end of the document");
        }
        if (error) *error = Message();
        return false;
    }

private:
    // Always null, so a failing step can `return Fail(...)`.
    char* Fail(const char* at, std::string what, bool showFound = true) {
        _errorAt = at;
        _error = std::move(what);
        _showFound = showFound;
        return nullptr;
    }

    std::string Message() const {
        // Tested first because Container sets _deep without calling Fail, so there is no error
        // position to describe.
        if (_deep) return fmt::format("not valid JSON: nested deeper than {} levels", kMaxDepth);
        size_t line = 1;
        const char* lineStart = _begin;
        for (const char* c = _begin; c < _errorAt; ++c)
            if (*c == '\n') ++line, lineStart = c + 1;
        std::string found;
        if (_showFound) {
            const unsigned char c = static_cast<unsigned char>(*_errorAt);
            // Compares the position and not the byte, so a NUL inside the text is reported as byte
            // 0x00 and not as the end.
            if (_errorAt == _end)
                found = ", found the end of the text";
            else if (c >= 0x20 && c < 0x7f)
                found = fmt::format(", found '{}'", static_cast<char>(c));
            else
                found = fmt::format(", found byte 0x{:02x}", c);
        }
        return fmt::format("not valid JSON: line {}, column {}: {}{}", line, _errorAt - lineStart + 1, _error, found);
    }

    // Each step takes the cursor and returns it past what it read, or null on failure.

    // One value, pushed onto _open.
    char* Value(char* p, size_t depth) {
        switch (*p) {
            case '{': return Container(p, depth, NodeKind::Object);
            case '[': return Container(p, depth, NodeKind::Array);
            case '"': {
                const char* text = nullptr;
                uint32_t length = 0;
                if (!(p = String(p, text, length))) return nullptr;
                Node& n = _open.emplace_back();
                n.kind = NodeKind::String;
                n.text = text;
                n.length = length;
                return p;
            }
            case 't': return Literal(p, "true", NodeKind::Bool, true);
            case 'f': return Literal(p, "false", NodeKind::Bool, false);
            case 'n': return Literal(p, "null", NodeKind::Null, false);
            default:
                if (*p == '-' || IsDigit(*p)) return Number(p);
                return Fail(p, "expected a value");
        }
    }

    // Stops at the first character that differs, so the error points there. What follows the word
    // is left to the caller: in "truex" the 'x' is refused where a comma, a bracket or the end is
    // expected.
    char* Literal(char* p, const char* word, NodeKind kind, bool value) {
        for (const char* w = word; *w; ++w, ++p)
            if (*p != *w) return Fail(p, fmt::format("expected {}", word));
        Node& n = _open.emplace_back();
        n.kind = kind;
        n.boolean = value;
        return p;
    }

    char* Container(char* p, size_t depth, NodeKind kind) {
        // The root is at depth 0, so 256 nested containers are accepted and the 257th fails.
        if (depth >= kMaxDepth) {
            _deep = true;
            return nullptr;
        }
        const bool object = kind == NodeKind::Object;
        const char close = object ? '}' : ']';
        // Entries from base up are this container's own items; those below belong to enclosing
        // containers still being read.
        const size_t base = _open.size();
        p = SkipSpace(p + 1);
        if (*p != close) {
            for (;;) {
                const char* key = nullptr;
                uint32_t keyLength = 0;
                if (object) {
                    if (*p != '"') return Fail(p, "expected a member name in double quotes");
                    if (!(p = String(p, key, keyLength))) return nullptr;
                    p = SkipSpace(p);
                    if (*p != ':') return Fail(p, "expected ':' after the member name");
                    p = SkipSpace(p + 1);
                }
                if (!(p = Value(p, depth + 1))) return nullptr;
                // The name is set after the value because the node does not exist until Value has
                // pushed it. Array items get a null key of length 0.
                _open.back().key = key;
                _open.back().keyLength = keyLength;
                p = SkipSpace(p);
                if (*p == ',') {
                    // After a comma the loop demands another item, so a trailing comma fails:
                    // "[1,]" reaches Value with ']' and "{...,}" fails the quote test.
                    p = SkipSpace(p + 1);
                    continue;
                }
                if (*p == close) break;
                return Fail(p, object ? "expected ',' or '}' after a member" : "expected ',' or ']' after an item");
            }
        }
        const auto length = static_cast<uint32_t>(_open.size() - base);
        const auto first = static_cast<ptrdiff_t>(_nodes.size());  // made relative when placed
        // Items are placed together only when the container closes, which keeps them adjacent even
        // when some are containers. For [1,[2]] the array becomes 2, 1, inner, outer: inner at
        // index 2 has first 0 - 2 = -2, and outer at index 3 has first 1 - 3 = -2.
        Place(_open.data() + base, _open.data() + _open.size());
        // Drops the placed items so that the container's own node takes their place as one item of
        // its parent.
        _open.resize(base);
        Node& n = _open.emplace_back();
        n.kind = kind;
        n.length = length;
        n.first = first;
        return p + 1;
    }

    // Moves finished values to the document, turning their item positions into offsets.
    void Place(const Node* from, const Node* to) {
        const size_t start = _nodes.size();
        _nodes.insert(_nodes.end(), from, to);
        for (size_t i = start; i < _nodes.size(); ++i)
            if (_nodes[i].IsContainer()) _nodes[i].first -= static_cast<ptrdiff_t>(i);
    }

    // A string from its opening quote, decoded in place.
    char* String(char* p, const char*& text, uint32_t& length) {
        // Kept for the error message: an unclosed string is reported at its opening quote, not at
        // the end of the text.
        const char* quote = p;
        char* start = ++p;
        while (kPlainInString[static_cast<unsigned char>(*p)]) ++p;
        char* out = p;  // where decoded bytes go: behind p once an escape is read
        for (;;) {
            const unsigned char c = static_cast<unsigned char>(*p);
            // The same test as the skip above, but now copying, because after an escape the
            // decoded bytes lag behind p.
            if (kPlainInString[c]) {
                *out++ = *p++;
            } else if (c == '"') {
                break;
            } else if (c == '\\') {
                if (!(p = Escape(p, out))) return nullptr;
            } else if (c >= 0x80) {
                // The sequence is checked against the end of the whole text, so a character cut
                // off at the end is refused.
                const size_t n = Utf8Length(std::string_view(_begin, static_cast<size_t>(_end - _begin)),
                                            static_cast<size_t>(p - _begin));
                if (n == 0) return Fail(p, "a string is not valid UTF-8");
                // memmove and not memcpy: out can trail p by a single byte, after an escape such
                // as \n, so source and target may overlap.
                std::memmove(out, p, n);
                out += n;
                p += n;
            } else if (p == _end) {
                return Fail(quote, "this string is not closed", false);
            } else {
                return Fail(p, "a control character in a string must be written as an escape");
            }
        }
        text = start;
        length = static_cast<uint32_t>(out - start);
        return p + 1;
    }

    // The escape at p, written at out.
    char* Escape(char* p, char*& out) {
        char decoded;
        switch (p[1]) {
            case '"': decoded = '"'; break;
            case '\\': decoded = '\\'; break;
            case '/': decoded = '/'; break;
            case 'b': decoded = '\b'; break;
            case 'f': decoded = '\f'; break;
            case 'n': decoded = '\n'; break;
            case 'r': decoded = '\r'; break;
            case 't': decoded = '\t'; break;
            case 'u': {
                int32_t cp = Hex4(p + 2);
                if (cp < 0) return Fail(p, "\\u needs four hex digits", false);
                size_t used = 6;
                if (cp >= 0xdc00 && cp <= 0xdfff)
                    return Fail(p, "a low surrogate (\\uDC00 to \\uDFFF) must follow a high one", false);
                if (cp >= 0xd800 && cp <= 0xdbff) {
                    // p[6] is readable because Hex4 found four digits before it, and the && and
                    // Hex4 each stop at a NUL, so a truncated pair is not read past the
                    // terminator.
                    const int32_t low = p[6] == '\\' && p[7] == 'u' ? Hex4(p + 8) : -1;
                    if (low < 0xdc00 || low > 0xdfff)
                        return Fail(p, "a high surrogate (\\uD800 to \\uDBFF) must be followed by a low one", false);
                    cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                    used = 12;
                }
                out = AppendUtf8(out, static_cast<uint32_t>(cp));
                return p + used;
            }
            default:
                // A backslash as the last character of the text is an unclosed string and not an
                // unknown escape.
                if (p + 1 == _end) return Fail(p + 1, "this string is not closed", false);
                return Fail(p, "not a known escape", false);
        }
        *out++ = decoded;
        return p + 2;
    }

    // Checks the JSON grammar by hand and builds the integer on the way; from_chars is used only
    // for what ends up as Float.
    char* Number(char* p) {
        char* start = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        uint64_t magnitude = 0;
        bool tooLong = false;  // beyond 64 bits
        // A leading zero stands alone, so in "01" the number ends after the 0 and the caller
        // refuses the '1'.
        if (*p == '0') {
            ++p;
        } else if (IsDigit(*p)) {
            for (; IsDigit(*p); ++p) {
                const unsigned digit = static_cast<unsigned>(*p - '0');
                // Tests whether magnitude * 10 + digit would exceed UINT64_MAX without computing
                // it. The flag stays set, and magnitude is not used once it is.
                if (magnitude > (UINT64_MAX - digit) / 10)
                    tooLong = true;
                else
                    magnitude = magnitude * 10 + digit;
            }
        } else {
            return Fail(p, "expected a digit in a number");
        }
        bool whole = true;
        if (*p == '.') {
            ++p;
            if (!IsDigit(*p)) return Fail(p, "expected a digit after the decimal point");
            while (IsDigit(*p)) ++p;
            // A fraction or exponent makes the node a Float even when its value is whole, as in
            // "3.0"; ReadSigned and ReadUnsigned accept those later.
            whole = false;
        }
        if (*p == 'e' || *p == 'E') {
            ++p;
            if (*p == '+' || *p == '-') ++p;
            if (!IsDigit(*p)) return Fail(p, "expected a digit in the exponent");
            while (IsDigit(*p)) ++p;
            whole = false;
        }
        Node& n = _open.emplace_back();
        n.text = start;
        n.length = static_cast<uint32_t>(p - start);
        constexpr uint64_t kInt64Magnitude = uint64_t{1} << 63;
        if (whole && !tooLong) {
            if (!negative && magnitude > static_cast<uint64_t>(INT64_MAX)) {
                n.kind = NodeKind::BigUnsigned;
                n.bigUnsigned = magnitude;
                return p;
            }
            // A negative magnitude may reach 2^63, one more than a positive one, so that INT64_MIN
            // is an Integer. Anything lower, such as -9223372036854775809, becomes a Float.
            if (!negative || magnitude <= kInt64Magnitude) {
                n.kind = NodeKind::Integer;
                // Negating while still unsigned avoids signed overflow at INT64_MIN.
                n.integer = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
                return p;
            }
        }
        // Fractions, exponents and integers beyond 64 bits.
        n.kind = NodeKind::Float;
        // On out of range from_chars leaves n.number unset, so overflow must fail and underflow
        // must store a value: 1e400 is an error, while -1e-400 reads as -0.0.
        if (std::from_chars(start, p, n.number).ec == std::errc::result_out_of_range) {
            if (TooLarge(n.Text())) return Fail(start, fmt::format("{} is out of range for a number", n.Text()), false);
            n.number = negative ? -0.0 : 0.0;
        }
        return p;
    }

    char* const _begin;
    const char* const _end;
    std::vector<Node>& _nodes;
    std::vector<Node> _open;  // values whose container is still open, innermost last
    const char* _errorAt = nullptr;
    std::string _error;
    // False when the message already says what is wrong and naming the character at the error
    // position would add nothing.
    bool _showFound = true;
    bool _deep = false;
};

const char* Describe(NodeKind kind) {
    switch (kind) {
        case NodeKind::Null: return "null";
        case NodeKind::Bool: return "a boolean";
        case NodeKind::Integer:
        case NodeKind::BigUnsigned: return "an integer";
        case NodeKind::Float: return "a number with a fraction or exponent";
        case NodeKind::String: return "a string";
        case NodeKind::Array: return "an array";
        case NodeKind::Object: return "an object";
    }
    return "?";
}

// Returns false through ctx.Fail, so a reader can return it directly.
bool WrongKind(const Node& node, const char* expected, ReadContext& ctx) {
    return ctx.Fail(fmt::format("expected {}, found {}", expected, Describe(node.kind)));
}

std::string Quoted(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// Joins a path segment before what is already there: "a" + "b" -> "a.b", "a" + "[1]" -> "a[1]".
void Prepend(std::string& path, std::string segment) {
    // Failures unwind from the inside out, so each caller adds its segment in front: "Count", then
    // "[1].Count", then "listArrays[1].Count". A path that starts with a bracket takes no dot
    // before it.
    if (!path.empty() && path.front() != '[') segment += '.';
    path.insert(0, segment);
}

}  // namespace

// Defined here and not in the header, where Node is incomplete and a vector of it could not be
// destroyed.
Document::Document() = default;
Document::~Document() = default;

bool Document::Parse(std::string_view text, std::string* error) {
    // Old nodes point into _text, which is about to be replaced, so they go first; a failed parse
    // then leaves Root returning null.
    _nodes.clear();
    try {
        // Node lengths are 32-bit, so a larger text could hold a string or container whose length
        // does not fit.
        if (text.size() > UINT32_MAX) {
            if (error) *error = "not valid JSON: larger than 4 GiB";
            return false;
        }
        _text.assign(text);
        // A starting guess of one value per eight bytes, capped so that a large text does not
        // reserve a large array up front; the vector still grows past it. 80 bytes reserve 11
        // nodes.
        _nodes.reserve(std::min<size_t>(text.size() / 8 + 1, 4096));
        Parser parser(_text.data(), _text.data() + _text.size(), _nodes);
        if (parser.Run(error)) return true;
    } catch (const std::exception& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
    }
    // Containers closed before the error have already been placed, so the partial result has to be
    // removed.
    _nodes.clear();
    return false;
}

const Node& Document::Root() const {
    // Lets callers use Root without a check: with no parsed document they get a null value, which
    // typed readers refuse as the wrong kind.
    static const Node kNull{};
    return _nodes.empty() ? kNull : _nodes.back();
}

void ReadContext::PrependMember(std::string_view name) { Prepend(path, std::string(name)); }
void ReadContext::PrependIndex(size_t index) { Prepend(path, fmt::format("[{}]", index)); }
void ReadContext::PrependKey(std::string_view key) { Prepend(path, "[" + Quoted(key) + "]"); }
std::string ReadContext::Text() const { return (path.empty() ? std::string("document") : path) + ": " + message; }

bool ExpectObject(const Node& node, ReadContext& ctx) {
    return node.kind == NodeKind::Object || WrongKind(node, "an object", ctx);
}
bool ExpectArray(const Node& node, ReadContext& ctx) {
    return node.kind == NodeKind::Array || WrongKind(node, "an array", ctx);
}
size_t Size(const Node& node) { return node.IsContainer() ? node.length : 0; }
// Unchecked: node must be a container and index below Size(node). The same holds for Key.
const Node& Item(const Node& node, size_t index) { return node.Items()[index]; }
std::string_view Key(const Node& node, size_t index) { return node.Items()[index].KeyText(); }

const Node* Member(const Node& node, std::string_view name) {
    if (node.kind != NodeKind::Object) return nullptr;
    const Node* items = node.Items();
    // Searching from the end makes the last duplicate win. Each lookup is linear in the number of
    // members.
    for (size_t i = node.length; i-- > 0;)
        if (items[i].KeyText() == name) return &items[i];
    return nullptr;
}

bool ReadSigned(const Node& node, int64_t min, int64_t max, int64_t& out, ReadContext& ctx) {
    int64_t v = 0;
    switch (node.kind) {
        case NodeKind::Integer: v = node.integer; break;
        case NodeKind::BigUnsigned:
            // BigUnsigned holds only values above INT64_MAX, so none can fit a signed target
            // whatever max is.
            return ctx.Fail(fmt::format("{} is out of range [{}, {}]", node.bigUnsigned, min, max));
        case NodeKind::Float:
            // "3.0" is a whole number however it was written.
            if (std::trunc(node.number) != node.number || std::fabs(node.number) >= 9.2e18)
                return ctx.Fail(fmt::format("expected an integer, found {}", node.Text()));
            // The 9.2e18 limit lies just under 2^63, so the cast is defined; converting a larger
            // double would be undefined behaviour.
            v = static_cast<int64_t>(node.number);
            break;
        default: return WrongKind(node, "an integer", ctx);
    }
    // The narrowing check for the caller's type: with an int8_t target, 300 fails against [-128,
    // 127].
    if (v < min || v > max) return ctx.Fail(fmt::format("{} is out of range [{}, {}]", v, min, max));
    out = v;
    return true;
}

bool ReadUnsigned(const Node& node, uint64_t max, uint64_t& out, ReadContext& ctx) {
    uint64_t v = 0;
    switch (node.kind) {
        case NodeKind::Integer:
            // Must come before the cast, which would turn -1 into a huge positive value.
            if (node.integer < 0) return ctx.Fail(fmt::format("{} is out of range [0, {}]", node.integer, max));
            v = static_cast<uint64_t>(node.integer);
            break;
        case NodeKind::BigUnsigned: v = node.bigUnsigned; break;
        case NodeKind::Float:
            if (std::trunc(node.number) != node.number || node.number < 0 || node.number >= 1.8e19)
                return ctx.Fail(fmt::format("expected an integer, found {}", node.Text()));
            // 1.8e19 is just under 2^64, which keeps this cast defined. "-0.0" passes the test for
            // negatives and reads as 0.
            v = static_cast<uint64_t>(node.number);
            break;
        default: return WrongKind(node, "an integer", ctx);
    }
    if (v > max) return ctx.Fail(fmt::format("{} is out of range [0, {}]", v, max));
    out = v;
    return true;
}

bool ReadFloat(const Node& node, float& out, ReadContext& ctx) {
    switch (node.kind) {
        case NodeKind::Integer: out = static_cast<float>(node.integer); return true;
        case NodeKind::BigUnsigned: out = static_cast<float>(node.bigUnsigned); return true;
        case NodeKind::Float: {
            // From the text itself: going through double first could round twice.
            float v = 0;
            const char* end = node.text + node.length;
            const auto result = std::from_chars(node.text, end, v);
            if (result.ec == std::errc() && result.ptr == end) {
                out = v;
                return true;
            }
            if (std::isfinite(node.number) && std::fabs(node.number) <= FLT_MAX) {  // underflow: tiny is fine
                // Reached when the float parse reports out of range but the double is small
                // enough: 1e-50 becomes 0, while 1e39 exceeds FLT_MAX and fails below.
                out = static_cast<float>(node.number);
                return true;
            }
            return ctx.Fail(fmt::format("{} is out of range for a 32-bit float", node.Text()));
        }
        default: return WrongKind(node, "a number", ctx);
    }
}

bool ReadDouble(const Node& node, double& out, ReadContext& ctx) {
    switch (node.kind) {
        case NodeKind::Integer: out = static_cast<double>(node.integer); return true;
        case NodeKind::BigUnsigned: out = static_cast<double>(node.bigUnsigned); return true;
        case NodeKind::Float:
            if (!std::isfinite(node.number))
                return ctx.Fail(fmt::format("{} is out of range for a number", node.Text()));
            out = node.number;
            return true;
        default: return WrongKind(node, "a number", ctx);
    }
}

bool ReadBool(const Node& node, bool& out, ReadContext& ctx) {
    if (node.kind != NodeKind::Bool) return WrongKind(node, "true or false", ctx);
    out = node.boolean;
    return true;
}

bool ReadString(const Node& node, std::string& out, ReadContext& ctx) {
    if (node.kind != NodeKind::String) return WrongKind(node, "a string", ctx);
    out.assign(node.text, node.length);
    return true;
}

bool ReadDateTime(const Node& node, DateTime& out, ReadContext& ctx) {
    if (node.kind != NodeKind::String) return WrongKind(node, "a date-time string", ctx);
    const auto parsed = DateTime::ParseIso8601(node.Text());
    // The offending text is quoted through AppendJsonString, so control characters in it appear as
    // escapes in the message.
    if (!parsed) return ctx.Fail(fmt::format("expected an ISO 8601 date-time, found {}", Quoted(node.Text())));
    out = *parsed;
    return true;
}

}  // namespace json_detail

}  // namespace eng
