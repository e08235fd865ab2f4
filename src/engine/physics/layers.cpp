/*
 * Keeps the process-wide table of physics layers: 32 named slots, a bit matrix saying which layers
 * meet, and the list of tags. The table starts from built-in defaults and can be replaced by JSON,
 * which is parsed into a separate table and moved in only when the whole text is valid. Lookups
 * read the live table directly. Changing a pair, loading and resetting also raise a version
 * number, so that code holding derived data can tell that it is out of date.
 */
#include "physics/layers.h"

#include <array>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/log.h"

namespace eng {

namespace {

struct LayerTable {
    std::array<std::string, PhysicsLayers::kLayerCount> names;
    std::array<uint32_t, PhysicsLayers::kLayerCount> collides{};
    std::vector<std::string> tags;

    void CollideAll() { collides.fill(0xFFFFFFFFu); }
    // Writes both rows, so bit b of collides[a] always equals bit a of collides[b] and a reader
    // may test either side. Does no range check: both indices must already be 0..31. With a == b
    // the two writes are the same.
    void Set(int a, int b, bool collide) {
        if (collide) {
            collides[a] |= 1u << b;
            collides[b] |= 1u << a;
        } else {
            collides[a] &= ~(1u << b);
            collides[b] &= ~(1u << a);
        }
    }
    int Find(std::string_view name) const {
        // Unnamed slots hold empty strings, so without this check an empty name would match the
        // first of them, slot 3 in the defaults.
        if (name.empty()) return -1;
        for (int i = 0; i < PhysicsLayers::kLayerCount; ++i)
            if (names[i] == name) return i;
        return -1;
    }
};

LayerTable MakeDefaults() {
    LayerTable t;
    const std::pair<int, const char*> named[] = {
        {0, "Default"}, {1, "TransparentFX"},  {2, "Ignore Raycast"}, {4, "Water"},
        {5, "UI"},      {6, "Ground"},         {7, "GridSlot"},       {8, "Player"},
        {9, "Monster"}, {10, "PlayerMonster"}, {11, "PlayerBullet"},  {12, "PlayerDetector"},
        {13, "Sight"},  {14, "Interactable"},  {15, "Resource"},      {20, "Minimap"},
    };
    for (const auto& [i, n] : named) t.names[i] = n;
    t.CollideAll();
    // Starting from everything meeting everything, this narrows whole rows. Layer 13 ends with
    // bits 8, 9, 10 and 15, which is 0x8700, and layer 12 with bit 8 alone, 0x100. The single
    // pairs switched off below must come after CollideAll, which would turn them on again.
    for (int i = 0; i < PhysicsLayers::kLayerCount; ++i) {
        t.Set(5, i, false);
        t.Set(7, i, false);
        t.Set(12, i, i == 8);
        t.Set(13, i, i == 8 || i == 9 || i == 10 || i == 15);
        t.Set(20, i, false);  // the minimap's icons are only drawn
    }
    t.Set(11, 11, false);
    // The team walks the avatar's trail; it never shoves the avatar.
    t.Set(8, 10, false);
    // The team's shots fly past the avatar and the team, which walk in a line in front of them.
    t.Set(11, 8, false);
    t.Set(11, 10, false);
    t.tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController", "Monster"};
    return t;
}

// Built on first use, so a call made during another file's static initialisation still finds the
// defaults filled in.
LayerTable& Table() {
    static LayerTable table = MakeDefaults();
    return table;
}
// Starts at 1, so a reader that begins with 0 sees a difference on its first comparison.
uint32_t g_version = 1;

// LayerToName returns a reference, so its answer for a bad index needs a string that outlives the
// call.
const std::string kEmpty;

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsLayers::kLayerCount; }

// Parses designer data into `out`; on failure returns the message (naming the field).
std::string Parse(std::string_view text, LayerTable& out) {
    // The false argument turns exceptions off; bad text comes back as a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "not valid JSON";
    if (!doc.is_object()) return "the document must be an object";
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "layers" && it.key() != "tags" && it.key() != "meetsOnly" && it.key() != "ignoreCollisions")
            return "unknown field \"" + it.key() + "\"";

    // Starts from all layers meeting, not from the defaults: a pair the defaults keep apart meets
    // again unless the document says otherwise.
    LayerTable t;
    t.CollideAll();
    const auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_object()) return "\"layers\" must be an object of index to name";
    for (auto it = layers->begin(); it != layers->end(); ++it) {
        int index = -1;
        try {
            size_t used = 0;
            index = std::stoi(it.key(), &used);
            // stoi stops at the first character that is not a digit, so "6x" would pass as 6;
            // comparing the consumed length rejects it. Text without a number, or one too large
            // for int, throws and ends as -1 too.
            if (used != it.key().size()) index = -1;
        } catch (...) {
            index = -1;
        }
        if (!ValidLayer(index)) return "\"layers\": \"" + it.key() + "\" is not a layer index 0..31";
        if (!it->is_string() || it->get<std::string>().empty())
            return "\"layers\".\"" + it.key() + "\" must be a non-empty name";
        const std::string name = it->get<std::string>();
        if (t.Find(name) >= 0) return "\"layers\": the name \"" + name + "\" is used twice";
        t.names[index] = name;
    }

    auto layerOf = [&](const nlohmann::json& v, const std::string& where, int& layer) -> std::string {
        if (!v.is_string()) return where + " must be a layer name";
        layer = t.Find(v.get<std::string>());
        if (layer < 0) return where + " names the unknown layer \"" + v.get<std::string>() + "\"";
        return {};
    };

    if (const auto only = doc.find("meetsOnly"); only != doc.end()) {
        if (!only->is_object()) return "\"meetsOnly\" must be an object of layer name to a list of layer names";
        for (auto it = only->begin(); it != only->end(); ++it) {
            int a = t.Find(it.key());
            if (a < 0) return "\"meetsOnly\" names the unknown layer \"" + it.key() + "\"";
            if (!it->is_array()) return "\"meetsOnly\".\"" + it.key() + "\" must be a list of layer names";
            // Clears the layer in both directions before adding its list, so a later entry can
            // undo an earlier one. Entries run in sorted key order: with "Monster": ["Player"] and
            // "Player": ["Ground"], the second entry clears the Monster pair again.
            for (int i = 0; i < PhysicsLayers::kLayerCount; ++i) t.Set(a, i, false);
            for (const auto& other : *it) {
                int b = -1;
                if (auto e = layerOf(other, "\"meetsOnly\".\"" + it.key() + "\"", b); !e.empty()) return e;
                t.Set(a, b, true);
            }
        }
    }
    // Applied after "meetsOnly", so a pair listed here stays apart even when that section joined
    // it.
    if (const auto ignore = doc.find("ignoreCollisions"); ignore != doc.end()) {
        if (!ignore->is_array()) return "\"ignoreCollisions\" must be a list of layer name pairs";
        for (size_t i = 0; i < ignore->size(); ++i) {
            const auto& pair = (*ignore)[i];
            const std::string where = "\"ignoreCollisions\"[" + std::to_string(i) + "]";
            if (!pair.is_array() || pair.size() != 2) return where + " must be a pair of layer names";
            int a = -1, b = -1;
            if (auto e = layerOf(pair[0], where, a); !e.empty()) return e;
            if (auto e = layerOf(pair[1], where, b); !e.empty()) return e;
            t.Set(a, b, false);
        }
    }
    if (const auto tags = doc.find("tags"); tags == doc.end()) {
        t.tags = MakeDefaults().tags;
    } else {
        if (!tags->is_array()) return "\"tags\" must be a list of names";
        for (const auto& tag : *tags) {
            if (!tag.is_string() || tag.get<std::string>().empty()) return "\"tags\" must hold non-empty names";
            t.tags.push_back(tag.get<std::string>());
        }
    }
    // "Untagged" is present in every parsed table, even for an empty "tags" list; when added here
    // it goes first.
    if (std::find(t.tags.begin(), t.tags.end(), "Untagged") == t.tags.end()) t.tags.insert(t.tags.begin(), "Untagged");
    out = std::move(t);
    return {};
}

}  // namespace

int PhysicsLayers::NameToLayer(std::string_view name) { return Table().Find(name); }

const std::string& PhysicsLayers::LayerToName(int layer) { return ValidLayer(layer) ? Table().names[layer] : kEmpty; }

LayerMask PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (auto n : names) mask = mask | LayerMask::Layer(NameToLayer(n));
    return mask;
}

LayerMask PhysicsLayers::DefaultRaycastLayers() { return ~LayerMask::Layer(NameToLayer("Ignore Raycast")); }

bool PhysicsLayers::GetIgnoreLayerCollision(int a, int b) {
    // A bad index counts as ignored, in line with CollisionMask, which returns no bits for one.
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return !((Table().collides[a] >> b) & 1u);
}

void PhysicsLayers::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Errorf("PhysicsLayers : IgnoreLayerCollision({}, {}) needs layers 0..31", a, b);
        return;
    }
    Table().Set(a, b, !ignore);
    // Rises even when the pair already had this setting.
    ++g_version;
}

uint32_t PhysicsLayers::CollisionMask(int layer) { return ValidLayer(layer) ? Table().collides[layer] : 0u; }

bool PhysicsLayers::IsTag(std::string_view tag) {
    const auto& tags = Table().tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Refers to the live list: a successful load or a reset replaces its elements, so iterators into
// it must not be kept across either.
const std::vector<std::string>& PhysicsLayers::Tags() { return Table().tags; }

uint32_t PhysicsLayers::Version() { return g_version; }

bool PhysicsLayers::LoadFromJson(std::string_view text, std::string_view sourceName) {
    LayerTable parsed;
    if (std::string error = Parse(text, parsed); !error.empty()) {
        Log::Errorf("PhysicsLayers : {}: {}; the layer table is unchanged", sourceName, error);
        return false;
    }
    Table() = std::move(parsed);
    ++g_version;
    return true;
}

bool PhysicsLayers::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Errorf("PhysicsLayers : {}: cannot be read; the layer table is unchanged", path);
        return false;
    }
    // An empty file gives empty text, which the parser refuses as invalid JSON, leaving the table
    // as it was.
    std::ostringstream text;
    text << in.rdbuf();
    return LoadFromJson(text.str(), path);
}

void PhysicsLayers::ResetToDefaults() {
    Table() = MakeDefaults();
    ++g_version;
}

}  // namespace eng
