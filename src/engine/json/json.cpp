#include "json/json.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "core/log.h"

namespace eng {

namespace {

// The shortest digits that read back to the same value, laid out the way JavaScript prints
// numbers: plain decimals for exponents -6 to 20 (whole values get ".0" so they read as
// numbers with a fraction), an exponent outside that ("1e-7", "3.4e38").
template <class F>
void AppendNumber(std::string& out, F value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    if (exponent < -6 || exponent > 20) {
        out += mantissa;
        out += 'e';
        AppendJsonInt(out, exponent);
        return;
    }
    std::string digits(mantissa.substr(0, 1));
    if (mantissa.size() > 2) digits += mantissa.substr(2);
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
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
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n;
    uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) n = 2, cp = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef) n = 3, cp = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)))
        return 0;
    return n;
}

}  // namespace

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
                    out += "\xef\xbf\xbd";
                    replaced = true;
                }
        }
        run = ++i;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
    // A reader rejects invalid UTF-8, so writing it would make the document unreadable.
    if (replaced) Log::Warning("Json : a text that is not valid UTF-8 was written with replacement characters");
}

void AppendJsonInt(std::string& out, int64_t value) {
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
    AppendNumber(out, value);
}

namespace json_detail {

enum class NodeKind { Null, Bool, Integer, BigUnsigned, Float, String, Array, Object };

struct Node {
    NodeKind kind = NodeKind::Null;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t bigUnsigned = 0;  // integers above INT64_MAX
    double number = 0;
    std::string text;  // a string, or a float as written (floats are read from it, not from `number`)
    std::vector<Node> items;
    std::vector<std::string> keys;  // for objects, parallel to items
};

namespace {

// Deeper than any saved document; keeps hand-edited text from exhausting the stack.
constexpr size_t kMaxDepth = 256;

class DomBuilder {
public:
    using json = nlohmann::json;

    explicit DomBuilder(Node& root) : _root(root) {}

    bool null() { return Add(Node{}); }
    bool boolean(bool v) {
        Node n;
        n.kind = NodeKind::Bool;
        n.boolean = v;
        return Add(std::move(n));
    }
    bool number_integer(json::number_integer_t v) {
        Node n;
        n.kind = NodeKind::Integer;
        n.integer = v;
        return Add(std::move(n));
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Node n;
        if (v > static_cast<uint64_t>(INT64_MAX)) {
            n.kind = NodeKind::BigUnsigned;
            n.bigUnsigned = v;
        } else {
            n.kind = NodeKind::Integer;
            n.integer = static_cast<int64_t>(v);
        }
        return Add(std::move(n));
    }
    bool number_float(json::number_float_t v, const json::string_t& raw) {
        Node n;
        n.kind = NodeKind::Float;
        n.number = v;
        n.text = raw;
        return Add(std::move(n));
    }
    bool string(json::string_t& v) {
        Node n;
        n.kind = NodeKind::String;
        n.text = std::move(v);
        return Add(std::move(n));
    }
    bool binary(json::binary_t&) { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(NodeKind::Object); }
    bool key(json::string_t& k) {
        _stack.back()->keys.push_back(std::move(k));
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(NodeKind::Array); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        std::string_view what = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
        if (const size_t end = what.find("] "); what.starts_with("[json.exception") && end != std::string_view::npos)
            what.remove_prefix(end + 2);
        return Fail("not valid JSON: " + std::string(what));
    }

    const std::string& Error() const { return _error; }

private:
    bool Fail(std::string message) {
        if (_error.empty()) _error = std::move(message);
        return false;
    }

    // Places a value: as the root, or as the next item of the open container. Pointers on the
    // stack stay valid: only the innermost container grows, and it is never an item of itself.
    Node* Place(Node&& n) {
        if (_stack.empty()) {
            _root = std::move(n);
            return &_root;
        }
        Node& parent = *_stack.back();
        parent.items.push_back(std::move(n));
        return &parent.items.back();
    }
    bool Add(Node&& n) {
        Place(std::move(n));
        return true;
    }
    bool Open(NodeKind kind) {
        if (_stack.size() >= kMaxDepth) return Fail(fmt::format("not valid JSON: nested deeper than {} levels", kMaxDepth));
        Node n;
        n.kind = kind;
        _stack.push_back(Place(std::move(n)));
        return true;
    }
    bool Close() {
        _stack.pop_back();
        return true;
    }

    Node& _root;
    std::vector<Node*> _stack;
    std::string _error;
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
    if (!path.empty() && path.front() != '[') segment += '.';
    path.insert(0, segment);
}

}  // namespace

Document::Document() : _root(std::make_unique<Node>()) {}
Document::~Document() = default;

bool Document::Parse(std::string_view text, std::string* error) {
    try {
        DomBuilder builder(*_root);
        if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return true;
        if (error) *error = builder.Error().empty() ? std::string("not valid JSON") : builder.Error();
    } catch (const std::exception& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
    }
    *_root = Node{};
    return false;
}

const Node& Document::Root() const { return *_root; }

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
size_t Size(const Node& node) { return node.items.size(); }
const Node& Item(const Node& node, size_t index) { return node.items[index]; }
std::string_view Key(const Node& node, size_t index) { return node.keys[index]; }

const Node* Member(const Node& node, std::string_view name) {
    for (size_t i = node.keys.size(); i-- > 0;)
        if (node.keys[i] == name) return &node.items[i];
    return nullptr;
}

bool ReadSigned(const Node& node, int64_t min, int64_t max, int64_t& out, ReadContext& ctx) {
    int64_t v = 0;
    switch (node.kind) {
        case NodeKind::Integer: v = node.integer; break;
        case NodeKind::BigUnsigned: return ctx.Fail(fmt::format("{} is out of range [{}, {}]", node.bigUnsigned, min, max));
        case NodeKind::Float:
            // "3.0" is a whole number however it was written.
            if (std::trunc(node.number) != node.number || std::fabs(node.number) >= 9.2e18)
                return ctx.Fail(fmt::format("expected an integer, found {}", node.text));
            v = static_cast<int64_t>(node.number);
            break;
        default: return WrongKind(node, "an integer", ctx);
    }
    if (v < min || v > max) return ctx.Fail(fmt::format("{} is out of range [{}, {}]", v, min, max));
    out = v;
    return true;
}

bool ReadUnsigned(const Node& node, uint64_t max, uint64_t& out, ReadContext& ctx) {
    uint64_t v = 0;
    switch (node.kind) {
        case NodeKind::Integer:
            if (node.integer < 0) return ctx.Fail(fmt::format("{} is out of range [0, {}]", node.integer, max));
            v = static_cast<uint64_t>(node.integer);
            break;
        case NodeKind::BigUnsigned: v = node.bigUnsigned; break;
        case NodeKind::Float:
            if (std::trunc(node.number) != node.number || node.number < 0 || node.number >= 1.8e19)
                return ctx.Fail(fmt::format("expected an integer, found {}", node.text));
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
            const char* end = node.text.data() + node.text.size();
            const auto result = std::from_chars(node.text.data(), end, v);
            if (result.ec == std::errc() && result.ptr == end) {
                out = v;
                return true;
            }
            if (std::isfinite(node.number) && std::fabs(node.number) <= FLT_MAX) {  // underflow: tiny is fine
                out = static_cast<float>(node.number);
                return true;
            }
            return ctx.Fail(fmt::format("{} is out of range for a 32-bit float", node.text));
        }
        default: return WrongKind(node, "a number", ctx);
    }
}

bool ReadDouble(const Node& node, double& out, ReadContext& ctx) {
    switch (node.kind) {
        case NodeKind::Integer: out = static_cast<double>(node.integer); return true;
        case NodeKind::BigUnsigned: out = static_cast<double>(node.bigUnsigned); return true;
        case NodeKind::Float:
            if (!std::isfinite(node.number)) return ctx.Fail(fmt::format("{} is out of range for a number", node.text));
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
    out = node.text;
    return true;
}

bool ReadDateTime(const Node& node, DateTime& out, ReadContext& ctx) {
    if (node.kind != NodeKind::String) return WrongKind(node, "a date-time string", ctx);
    const auto parsed = DateTime::ParseIso8601(node.text);
    if (!parsed) return ctx.Fail(fmt::format("expected an ISO 8601 date-time, found {}", Quoted(node.text)));
    out = *parsed;
    return true;
}

}  // namespace json_detail

}  // namespace eng
