// Physics layers and tags: the named layer table, the layer collision matrix and the tag list.
// They are designer data (assets/physics/layers.json), loaded once by the app; until then the
// built-in defaults below apply.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A set of physics layers, one bit per layer (bit n is layer n).
struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t bits) : value(bits) {}  // NOLINT: masks are written as numbers

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr bool IsEmpty() const { return value == 0; }
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Layer(int layer) {
        return (layer >= 0 && layer < 32) ? LayerMask(1u << layer) : LayerMask(0u);
    }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.value | b.value); }
    friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.value & b.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
};

class PhysicsLayers {
public:
    static constexpr int kLayerCount = 32;

    // Index of a named layer, -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer, empty when the layer is unnamed or out of range.
    static const std::string& LayerToName(int layer);
    // Mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Every layer but "Ignore Raycast": what queries look at unless told otherwise.
    static LayerMask DefaultRaycastLayers();

    // The collision matrix. It is symmetric and applies to contacts and to triggers alike.
    static bool GetIgnoreLayerCollision(int a, int b);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    // Layers that objects on `layer` meet.
    static uint32_t CollisionMask(int layer);
    static bool LayersCollide(int a, int b) { return (CollisionMask(a) >> (b & 31)) & 1u; }

    static bool IsTag(std::string_view tag);
    static const std::vector<std::string>& Tags();

    // Goes up whenever the table or the matrix changes, so physics worlds can refresh.
    static uint32_t Version();

    // Replaces the table with designer data. On bad data logs one error naming the source and
    // the field, keeps the current table and returns false.
    static bool LoadFromJson(std::string_view text, std::string_view sourceName);
    static bool LoadFromFile(const std::string& path);
    // Back to the built-in table: Default 0, TransparentFX 1, Ignore Raycast 2, Water 4, UI 5,
    // Ground 6, GridSlot 7, Player 8, Monster 9, PlayerMonster 10, PlayerBullet 11,
    // PlayerDetector 12, Sight 13, Interactable 14, Resource 15; everything meets everything
    // except UI and GridSlot (query-only layers), PlayerDetector (meets Player only), Sight
    // (meets Player, Monster, PlayerMonster and Resource only: what a monster's sight volume
    // looks for) and PlayerBullet with itself.
    static void ResetToDefaults();
};

}  // namespace eng
