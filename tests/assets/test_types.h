// Small classes standing in for game components and data assets, registered the way modules do.
#pragma once
#include <string>
#include <vector>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "scene/component.h"
#include "scene/game_object.h"

namespace fixture {

// The values have gaps, so a name's position in the registered list cannot stand in for its value:
// Crystal is second but 12.
enum class Family { None = 0, Crystal = 12, Egg = 15 };
// Single bits, so that several names can be combined in one value.
enum class Bits { None = 0, Red = 1, Green = 2, Blue = 4 };
enum class Ease { Linear, InBack, OutBack };  // read through a custom kind, as the tween module does

struct Infos {
    Family family = Family::None;
    int tier = -1;
};

// Puts an object reference inside a record; Grid keeps a list of these, so references must also be
// filled in at that depth.
struct Badge {
    std::string label;
    eng::Ref<eng::GameObject> target;
};

// Journal of creation hooks: who woke, in which order, and what it saw then.
inline std::vector<std::string>& Woken() {
    // One list for the whole program, and nothing in this header empties it, so a test that
    // compares it in full has to clear it first.
    static std::vector<std::string> names;
    return names;
}

class Base : public eng::Component {
public:
    std::string saveKey = "Base0";
    int baseValue = 1;
};

// Holds one member for each kind of value the registry is asked to read. Several defaults are not
// zero, so a member left alone can be told from one that was overwritten with nothing.
class Kinds : public Base {
public:
    bool flag = false;
    int count = 7;
    int64_t big = 0;
    uint8_t small = 0;
    float speed = 1.5f;
    double precise = 0.0;
    std::string label = "default";
    Family family = Family::None;
    Bits mask = Bits::None;
    eng::vec2 v2{0.0f};
    eng::vec3 v3{0.0f};
    eng::vec4 v4{0.0f};
    eng::ivec2 size{1, 1};
    eng::quat turn = eng::kIdentity;
    eng::color tint;
    // Starts with two entries, which makes a list that is replaced look different from one that is
    // appended to.
    std::vector<int> ints{9, 9};
    std::vector<bool> bools;
    std::vector<std::string> names;
    Infos infos{Family::Egg, 3};
    std::vector<Infos> list;
    Ease ease = Ease::Linear;
    std::string sprite;  // a sprite name
    std::vector<std::string> sprites;

private:
    int _secret = 0;
    // Lets the registration function take the address of the private _secret, so a private member
    // can be loaded like a public one.
    friend void RegisterTestTypes(eng::TypeRegistry&);

public:
    int secret() const { return _secret; }
};

class Slot : public eng::Component {
public:
    bool locked = false;
    eng::Ref<eng::GameObject> visual;
};

class LockedSlot : public Slot {
public:
    int price = 0;
};

// Grid refers to this class before its definition further down.
class FamilyAsset;

// Records in its creation hook what the loader had set by then.
class Grid : public eng::Component {
public:
    int columns = 1;
    eng::Ref<Slot> first;
    std::vector<eng::Ref<Slot>> slots;
    eng::Ref<eng::GameObject> holder;
    std::vector<Badge> badges;
    eng::TemplateRef<Slot> slotTemplate;
    eng::AssetRef<FamilyAsset> familyAsset;
    // Seen in Awake:
    int awakeColumns = -1;
    bool awakeFirstSet = false;
    size_t awakeSlots = 0;
    // Copies the state at this moment. A value the loader sets later would show up in the fields
    // above but not in these copies.
    void Awake() override {
        Woken().push_back("Grid:" + gameObject().name());
        awakeColumns = columns;
        awakeFirstSet = static_cast<bool>(first);
        awakeSlots = slots.size();
    }
};

class Recorder : public eng::Component {
public:
    std::string note;
    void Awake() override { Woken().push_back("Recorder:" + note); }
};

class Stats : public eng::DataAsset {
public:
    float health = 10.0f;
    // Counts constructions across the whole program and is not reset here, so compare it before
    // and after a step instead of with a fixed number.
    inline static int constructed = 0;
    Stats() { ++constructed; }
};

// owner points back to a family asset, which allows references that run in a circle.
struct SubFamily {
    int startIndex = -1;
    std::vector<eng::TemplateRef<>> tiers;
    eng::AssetRef<FamilyAsset> owner;
};

class FamilyAsset : public eng::DataAsset {
public:
    Family type = Family::None;
    std::vector<SubFamily> subFamilies;
    bool hasNextFamily = false;
    Family nextFamily = Family::None;
    Infos infos;
    // Raised by OnLoaded alone, so it tells whether the hook ran and whether it ran more than
    // once.
    int loadedCalls = 0;

protected:
    void OnLoaded() override { ++loadedCalls; }
};

class MonsterFamilyAsset : public FamilyAsset {
public:
    eng::AssetRef<Stats> baseStat;
};

// The strings given here are the names used in the JSON files, and the member pointers say where
// each value goes. Renaming a string breaks the files that use it, while renaming a member does
// not.
inline void RegisterTestTypes(eng::TypeRegistry& reg) {
    reg.Layer("Monster", 8);
    reg.Enum<Family>("Family", {{"None", Family::None}, {"Crystal", Family::Crystal}, {"Egg", Family::Egg}});
    reg.Flags<Bits>("Bits", {{"None", Bits::None}, {"Red", Bits::Red}, {"Green", Bits::Green}, {"Blue", Bits::Blue}});
    // Returns false for a name it does not know and leaves out untouched, so the caller can tell a
    // bad name from a valid one.
    reg.Custom<Ease>("Ease", [](std::string_view name, Ease& out) {
        if (name == "Linear")
            out = Ease::Linear;
        else if (name == "InBack")
            out = Ease::InBack;
        else if (name == "OutBack")
            out = Ease::OutBack;
        else
            return false;
        return true;
    });
    // This kind reads into a plain std::string, so a field has to ask for it by name. sprite and
    // sprites below pass "sprite" and accept only star or heart, while label and names stay free
    // text.
    reg.Custom<std::string>("sprite", [](std::string_view name, std::string& out) {
        if (name != "star" && name != "heart") return false;
        out = std::string(name);
        return true;
    });
    reg.Struct<Infos>("Infos").Field("family", &Infos::family).Field("tier", &Infos::tier);
    reg.Struct<Badge>("Badge").Field("label", &Badge::label).Field("target", &Badge::target);
    reg.Struct<SubFamily>("SubFamily")
        .Field("startIndex", &SubFamily::startIndex)
        .Field("tiers", &SubFamily::tiers)
        .Field("owner", &SubFamily::owner);

    reg.Component<Base>("Base").Field("saveKey", &Base::saveKey).Field("baseValue", &Base::baseValue);
    // Base<Base>() links to the entry registered just above, so saveKey and baseValue are not
    // listed again here.
    reg.Component<Kinds>("Kinds")
        .Base<Base>()
        .Field("flag", &Kinds::flag)
        .Field("count", &Kinds::count)
        .Field("big", &Kinds::big)
        .Field("small", &Kinds::small)
        .Field("speed", &Kinds::speed)
        .Field("precise", &Kinds::precise)
        .Field("label", &Kinds::label)
        .Field("family", &Kinds::family)
        .Field("mask", &Kinds::mask)
        .Field("v2", &Kinds::v2)
        .Field("v3", &Kinds::v3)
        .Field("v4", &Kinds::v4)
        .Field("size", &Kinds::size)
        .Field("turn", &Kinds::turn)
        .Field("tint", &Kinds::tint)
        .Field("ints", &Kinds::ints)
        .Field("bools", &Kinds::bools)
        .Field("names", &Kinds::names)
        .Field("infos", &Kinds::infos)
        .Field("list", &Kinds::list)
        .Field("ease", &Kinds::ease)
        .Field("sprite", &Kinds::sprite, "sprite")
        .Field("sprites", &Kinds::sprites, "sprite")
        .Field("_secret", &Kinds::_secret);
    reg.Component<Slot>("Slot").Field("locked", &Slot::locked).Field("visual", &Slot::visual);
    reg.Component<LockedSlot>("LockedSlot").Base<Slot>().Field("price", &LockedSlot::price);
    reg.Component<Grid>("Grid")
        .Field("columns", &Grid::columns)
        .Field("first", &Grid::first)
        .Field("slots", &Grid::slots)
        .Field("holder", &Grid::holder)
        .Field("badges", &Grid::badges)
        .Field("slotTemplate", &Grid::slotTemplate)
        .Field("familyAsset", &Grid::familyAsset);
    reg.Component<Recorder>("Recorder").Field("note", &Recorder::note);

    reg.Asset<Stats>("Stats").Field("health", &Stats::health);
    reg.Asset<FamilyAsset>("FamilyAsset")
        .Field("type", &FamilyAsset::type)
        .Field("subFamilies", &FamilyAsset::subFamilies)
        .Field("hasNextFamily", &FamilyAsset::hasNextFamily)
        .Field("nextFamily", &FamilyAsset::nextFamily)
        .Field("infos", &FamilyAsset::infos);
    // Adds one field to the family asset registered above; type, subFamilies and the others come
    // through Base<FamilyAsset>().
    reg.Asset<MonsterFamilyAsset>("MonsterFamilyAsset")
        .Base<FamilyAsset>()
        .Field("baseStat", &MonsterFamilyAsset::baseStat);
}

}  // namespace fixture
