// A stored document is outside input (a hand edit, a damaged save): reading must never throw,
// and a failed read must leave the target as it was.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json/json.h"

namespace {
struct Cell {
    int tier = 0;
    int famillyType = 0;
    bool locked = false;
    template <class V>
    void Reflect(V& v) {
        v("tier", tier);
        v("famillyType", famillyType);
        v("locked", locked);
    }
};
struct Doc {
    std::vector<std::vector<Cell>> rows;
    std::map<std::string, double> revenue;
    float scale = 1.0f;
    template <class V>
    void Reflect(V& v) {
        v("rows", rows);
        v("revenue", revenue);
        v("scale", scale);
        v.ReadOnly("Count", static_cast<int>(rows.size()));
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);  // libFuzzer's entry point
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Doc doc;
    doc.scale = 7.0f;
    std::string error;
    if (!eng::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), doc, &error)) {
        if (doc.scale != 7.0f || !doc.rows.empty()) __builtin_trap();
        return 0;
    }
    // What was read writes back and reads again to the same text.
    const std::string text = eng::ToJson(doc);
    Doc again;
    if (!eng::FromJson(text, again) || eng::ToJson(again) != text) __builtin_trap();
    return 0;
}
