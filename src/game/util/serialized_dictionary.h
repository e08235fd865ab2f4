// A dictionary designers fill in: it travels through designer data as two parallel lists,
// {"keyData": [...], "valueData": [...]}, and is rebuilt from them after loading.
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/json.h"

namespace menagerie {

namespace serialized_dictionary_detail {
// Logs the mismatch of a designer dictionary whose lists differ in length.
void WarnLengthMismatch(size_t keys, size_t values);
}  // namespace serialized_dictionary_detail

template <class K, class V>
class SerializedDictionary : public std::map<K, V> {
public:
    SerializedDictionary() = default;

    // Before saving: the lists are refilled from the pairs, in the dictionary's order.
    void OnBeforeSerialize() {
        keyData.clear();
        valueData.clear();
        for (const auto& [key, value] : *this) {
            keyData.push_back(key);
            valueData.push_back(value);
        }
    }

    // After loading: the pairs are rebuilt from the lists, index by index while both lists
    // have an element; a later equal key replaces an earlier one.
    void OnAfterDeserialize() {
        this->clear();
        if (keyData.size() != valueData.size())
            serialized_dictionary_detail::WarnLengthMismatch(keyData.size(), valueData.size());
        const size_t n = std::min(keyData.size(), valueData.size());
        for (size_t i = 0; i < n; ++i) this->insert_or_assign(keyData[i], valueData[i]);
    }

    // The engine's JSON visitor: reading rebuilds the pairs, writing refreshes the lists first.
    // So `eng::FromJson(text, dictionary, &error)` loads it, and a loader holding a parsed value
    // can read it with `eng::JsonReader::Read(node, dictionary, context)`.
    template <class Visitor>
    void Reflect(Visitor& v) {
        constexpr bool reading = std::is_same_v<Visitor, eng::JsonReader>;
        if constexpr (!reading) OnBeforeSerialize();
        v("keyData", keyData);
        v("valueData", valueData);
        if constexpr (reading) {
            if (!v.Failed()) OnAfterDeserialize();
        }
    }

private:
    std::vector<K> keyData;
    std::vector<V> valueData;
};

}  // namespace menagerie
