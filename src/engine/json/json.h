// Saved documents as JSON: compact text, members in declaration order, enums as integers,
// 32-bit floats as the shortest text that reads back to the same float, date-times as ISO 8601.
//
// A record takes part by listing its members in order:
//
//     struct MergeObjectSave {
//         int tier = 0;
//         MergeFamily famillyType = MergeFamily::None;
//         template <class V> void Reflect(V& v) { v("tier", tier); v("famillyType", famillyType); }
//     };
//
// `v.ReadOnly("Count", value)` writes a member that reading ignores (a derived value). A free
// `template <class V> void Reflect(V& v, T& t)` found by argument lookup works as well.
//
// Supported members: bool, every integer type, float, double, enums, std::string, DateTime,
// records, std::vector, and std::map / std::unordered_map with string keys (written as an object
// with its keys sorted, so the same content always gives the same text), and JsonPiece<T>, a
// value that may fail to read on its own without failing the document.
//
// Reading never throws. Members the record lacks are ignored, members the text lacks keep the
// value they had, and on any error the target is left untouched and the error names the member.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/clock.h"

namespace eng {

// The text rules, for callers that build JSON by hand (the save tool, event output).
void AppendJsonString(std::string& out, std::string_view text);  // invalid UTF-8 becomes U+FFFD
void AppendJsonInt(std::string& out, int64_t value);
void AppendJsonUnsigned(std::string& out, uint64_t value);
// The shortest digits that read back to the same value: plain decimals for magnitudes from 1e-6
// to below 1e21, with ".0" on whole values ("100.0"), otherwise an exponent ("1e-7", "3.4e38").
// NaN and infinities are written as 0.0 with a warning.
void AppendJsonFloat(std::string& out, float value);
void AppendJsonDouble(std::string& out, double value);

// A value whose reading may fail on its own: the document around it still reads, and the piece
// keeps what was wrong with it (its path is relative to the piece). Written as the bare value.
// For documents in which one bad item should cost that item only (the cells of a grid).
template <class T>
struct JsonPiece {
    T value{};
    bool read = true;   // false: the text held something else, `value` is the default
    std::string error;  // why not, when !read
};

namespace json_detail {

template <class T>
struct IsPiece : std::false_type {};
template <class T>
struct IsPiece<JsonPiece<T>> : std::true_type {};

template <class T, class V>
concept HasMemberReflect = requires(T& t, V& v) {
    t.Reflect(v);
};
template <class T, class V>
concept HasFreeReflect = requires(T& t, V& v) {
    Reflect(v, t);
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T, class H, class E, class A>
struct IsStringMap<std::unordered_map<std::string, T, H, E, A>> : std::true_type {};

template <class T>
struct IsUnorderedMap : std::false_type {};
template <class T, class H, class E, class A>
struct IsUnorderedMap<std::unordered_map<std::string, T, H, E, A>> : std::true_type {};

template <class>
inline constexpr bool kUnsupported = false;

// One parsed value of a document; opaque here so the parser stays out of this header.
struct Node;

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    // False, with the parser's message in *error, when the text is not JSON.
    bool Parse(std::string_view text, std::string* error);
    const Node& Root() const;

private:
    std::string _text;         // a copy of the text: strings and numbers point into it
    std::vector<Node> _nodes;  // every value, a container's items before it, the root last
};

// Where reading failed and why; the path is built while the failure unwinds.
struct ReadContext {
    std::string path;
    std::string message;

    bool Fail(std::string text) {
        message = std::move(text);
        return false;
    }
    void PrependMember(std::string_view name);
    void PrependIndex(size_t index);
    void PrependKey(std::string_view key);
    std::string Text() const;
};

bool ExpectObject(const Node& node, ReadContext& ctx);
bool ExpectArray(const Node& node, ReadContext& ctx);
size_t Size(const Node& node);
const Node& Item(const Node& node, size_t index);
std::string_view Key(const Node& node, size_t index);
// The member of that name (the last one if the text repeats it), or null.
const Node* Member(const Node& node, std::string_view name);

bool ReadSigned(const Node& node, int64_t min, int64_t max, int64_t& out, ReadContext& ctx);
bool ReadUnsigned(const Node& node, uint64_t max, uint64_t& out, ReadContext& ctx);
bool ReadFloat(const Node& node, float& out, ReadContext& ctx);
bool ReadDouble(const Node& node, double& out, ReadContext& ctx);
bool ReadBool(const Node& node, bool& out, ReadContext& ctx);
bool ReadString(const Node& node, std::string& out, ReadContext& ctx);
bool ReadDateTime(const Node& node, DateTime& out, ReadContext& ctx);

}  // namespace json_detail

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : _out(out) {}

    template <class T>
    void operator()(std::string_view name, const T& value) {
        if (!_first) _out += ',';
        _first = false;
        AppendJsonString(_out, name);
        _out += ':';
        Write(value);
    }
    template <class T>
    void ReadOnly(std::string_view name, const T& value) {
        (*this)(name, value);
    }

    template <class T>
    void Write(const T& value) {
        using namespace json_detail;
        if constexpr (IsPiece<T>::value) {
            Write(value.value);
        } else if constexpr (std::is_same_v<T, bool>) {
            _out += value ? "true" : "false";
        } else if constexpr (std::is_enum_v<T>) {
            Write(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            AppendJsonInt(_out, value);
        } else if constexpr (std::is_integral_v<T>) {
            AppendJsonUnsigned(_out, value);
        } else if constexpr (std::is_same_v<T, float>) {
            AppendJsonFloat(_out, value);
        } else if constexpr (std::is_same_v<T, double>) {
            AppendJsonDouble(_out, value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            AppendJsonString(_out, value);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            AppendJsonString(_out, value.ToIso8601());
        } else if constexpr (IsVector<T>::value) {
            _out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) _out += ',';
                first = false;
                Write(item);
            }
            _out += ']';
        } else if constexpr (IsUnorderedMap<T>::value) {
            std::vector<const typename T::value_type*> sorted;
            sorted.reserve(value.size());
            for (const auto& entry : value) sorted.push_back(&entry);
            std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
            WriteObject([&](JsonWriter& w) {
                for (const auto* entry : sorted) w(entry->first, entry->second);
            });
        } else if constexpr (IsStringMap<T>::value) {
            WriteObject([&](JsonWriter& w) {
                for (const auto& [key, item] : value) w(key, item);
            });
        } else if constexpr (HasMemberReflect<T, JsonWriter>) {
            // Reflect is one non-const member for reading and writing; writing only reads.
            WriteObject([&](JsonWriter& w) { const_cast<T&>(value).Reflect(w); });
        } else if constexpr (HasFreeReflect<T, JsonWriter>) {
            WriteObject([&](JsonWriter& w) { Reflect(w, const_cast<T&>(value)); });
        } else {
            static_assert(kUnsupported<T>, "this type cannot be written as JSON: give it a Reflect member");
        }
    }

private:
    template <class F>
    void WriteObject(F&& members) {
        _out += '{';
        JsonWriter inner(_out);
        members(inner);
        _out += '}';
    }

    std::string& _out;
    bool _first = true;
};

class JsonReader {
public:
    JsonReader(const json_detail::Node& object, json_detail::ReadContext& ctx) : _object(object), _ctx(ctx) {}

    template <class T>
    void operator()(std::string_view name, T& value) {
        if (_failed) return;
        const json_detail::Node* member = json_detail::Member(_object, name);
        if (!member) return;
        if (!Read(*member, value, _ctx)) {
            _ctx.PrependMember(name);
            _failed = true;
        }
    }
    template <class T>
    void ReadOnly(std::string_view, const T&) {}

    bool Failed() const { return _failed; }

    template <class T>
    static bool Read(const json_detail::Node& node, T& value, json_detail::ReadContext& ctx) {
        using namespace json_detail;
        if constexpr (IsPiece<T>::value) {
            (void)ctx;  // a piece's failure is its own, never the document's
            ReadContext own;
            T piece;
            if (!Read(node, piece.value, own)) {
                piece.value = {};
                piece.read = false;
                piece.error = own.Text();
            }
            value = std::move(piece);
            return true;
        } else if constexpr (std::is_same_v<T, bool>) {
            return ReadBool(node, value, ctx);
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> raw{};
            if (!Read(node, raw, ctx)) return false;
            value = static_cast<T>(raw);
            return true;
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            int64_t v = 0;
            if (!ReadSigned(node, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v, ctx)) return false;
            value = static_cast<T>(v);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            uint64_t v = 0;
            if (!ReadUnsigned(node, std::numeric_limits<T>::max(), v, ctx)) return false;
            value = static_cast<T>(v);
            return true;
        } else if constexpr (std::is_same_v<T, float>) {
            return ReadFloat(node, value, ctx);
        } else if constexpr (std::is_same_v<T, double>) {
            return ReadDouble(node, value, ctx);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return ReadString(node, value, ctx);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            return ReadDateTime(node, value, ctx);
        } else if constexpr (IsVector<T>::value) {
            if (!ExpectArray(node, ctx)) return false;
            T result;
            const size_t n = Size(node);
            result.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                typename T::value_type item{};
                if (!Read(Item(node, i), item, ctx)) {
                    ctx.PrependIndex(i);
                    return false;
                }
                result.push_back(std::move(item));
            }
            value = std::move(result);
            return true;
        } else if constexpr (IsStringMap<T>::value) {
            if (!ExpectObject(node, ctx)) return false;
            T result;
            const size_t n = Size(node);
            for (size_t i = 0; i < n; ++i) {
                typename T::mapped_type item{};
                if (!Read(Item(node, i), item, ctx)) {
                    ctx.PrependKey(Key(node, i));
                    return false;
                }
                result.insert_or_assign(std::string(Key(node, i)), std::move(item));
            }
            value = std::move(result);
            return true;
        } else if constexpr (HasMemberReflect<T, JsonReader>) {
            if (!ExpectObject(node, ctx)) return false;
            JsonReader inner(node, ctx);
            value.Reflect(inner);
            return !inner.Failed();
        } else if constexpr (HasFreeReflect<T, JsonReader>) {
            if (!ExpectObject(node, ctx)) return false;
            JsonReader inner(node, ctx);
            Reflect(inner, value);
            return !inner.Failed();
        } else {
            static_assert(kUnsupported<T>, "this type cannot be read from JSON: give it a Reflect member");
        }
    }

private:
    const json_detail::Node& _object;
    json_detail::ReadContext& _ctx;
    bool _failed = false;
};

template <class T>
void AppendJson(std::string& out, const T& value) {
    JsonWriter(out).Write(value);
}

template <class T>
std::string ToJson(const T& value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

// Reads `text` into `out`. On failure returns false, leaves `out` as it was and, when `error` is
// given, says what was wrong and where ("matrixSave.listArrays[1].Count: expected ...").
template <class T>
bool FromJson(std::string_view text, T& out, std::string* error = nullptr) {
    json_detail::Document document;
    if (!document.Parse(text, error)) return false;
    json_detail::ReadContext ctx;
    T result = out;
    if (!JsonReader::Read(document.Root(), result, ctx)) {
        if (error) *error = ctx.Text();
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace eng
