// Merge families: the designer data that says what lies on a grid (family and tier), which tier
// visual each tier shows, and the merge rule that turns two objects into one.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/handles.h"
#include "game/merge/merge_types.h"
#include "scene/scene.h"

namespace menagerie {

class MergeGridObject;
class SO_MergeDatas;
class SO_BaseStatsMonster;
void RegisterMonsterTypes(eng::TypeRegistry& registry);

// Saved as its integer value: never renumber.
enum class MergeFamily : int32_t {
    None = 0,
    CubeTest = 1,  // the grid test scene only
    MonsterPompom = 2,
    MonsterFennominion = 3,
    MonsterRacoonter = 4,
    MonsterDevilain = 5,
    MonsterPelimbo = 6,
    EvoResBlack = 7,
    EvoResGrey = 8,
    EvoResRed = 9,
    EvoResYellow = 10,
    EvoResPink = 11,
    Crystal = 12,
    MonsterKitteno = 13,
    MonsterLileaf = 14,
    Egg = 15,
};

inline constexpr int kMergeFamilyCount = 16;

// The member name ("Crystal"); a value outside the enumeration gives its number.
std::string ToString(MergeFamily family);
// The member of that name, if any.
std::optional<MergeFamily> MergeFamilyFromName(std::string_view name);
bool IsMergeFamilyMember(int32_t value);

// A merge result; (None, -1) when there is none.
struct MergeItemInfos {
    MergeFamily family = MergeFamily::None;
    int tier = -1;
    friend bool operator==(const MergeItemInfos&, const MergeItemInfos&) = default;
};

enum class MergeConditions : int32_t { Default = 0, IgnoreTier = 1 };

// Designer data; only `family` takes part in the rule.
struct FamilyMergeCondition {
    MergeFamily family = MergeFamily::None;
    MergeConditions conditions = MergeConditions::Default;
};

enum class ResultCanMergeWith : int32_t { No = 0, Yes = 1, No_ButYourTargetCan = 2 };

class MergeGridObjectMergeable;

// A tier visual: a designer template of any object.
using PrefabRef = eng::TemplateRef<eng::GameObject>;

class SO_MergeFamily;

// A run of consecutive tiers of one family that share a look (one form of a monster).
struct SubMergeFamily {
    const SO_MergeFamily* mainFamily = nullptr;  // the owning family (not owned)
    int index = 0;                               // its position in the family's listSubFamilies
    int startIndex = -1;                         // family-wide number of its first tier; -1 = unset
    std::vector<PrefabRef> listPrefabTier;       // one visual per tier, in tier order

    int Count() const { return static_cast<int>(listPrefabTier.size()); }
    // An unset startIndex is reported and contains nothing.
    bool IsContainingTier(int tierToCheck) const;
    bool IsValidSpecificObject(MergeFamily objectFamily, int objectTier) const {
        return objectFamily == _specificObjectFamily && objectTier == _specificObjectTier;
    }
    bool needSpecificObjToUpSubFamily() const { return _needSpecificObjToUpSubFamily; }
    MergeFamily specificObjectFamily() const { return _specificObjectFamily; }
    int specificObjectTier() const { return _specificObjectTier; }

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);
    friend struct MergeTestAccess;

    bool _needSpecificObjToUpSubFamily = false;  // leaving this sub-family needs a partner object
    MergeFamily _specificObjectFamily = MergeFamily::None;
    int _specificObjectTier = 0;
};

// One family: its tiers, grouped in sub-families, and what it may merge with.
class SO_MergeFamily : public eng::DataAsset {
public:
    std::string displayName;  // for messages when the family was made in code; the asset's name otherwise
    MergeFamily mergeFamilyType = MergeFamily::None;
    MergeConditions selfMergeConditions = MergeConditions::Default;
    std::vector<PrefabRef> listPrefabTier_obsolete;  // tiers of a family without sub-families
    std::vector<SubMergeFamily> listSubFamilies;
    bool hasNextFamily = false;
    MergeFamily nextFamily = MergeFamily::None;
    bool needSpecificObjectToUpgradeFamily = false;
    MergeFamily specificObjectFamily = MergeFamily::None;
    std::vector<FamilyMergeCondition> listAdditionalFamiliesYouCanMergeWith;

    // The visual of a family-wide tier, or null.
    const PrefabRef* GetTier(int tier) const;
    bool DoesTierExist(int tier) const { return GetTier(tier) != nullptr; }
    const SubMergeFamily* GetTier_SubFamily(int tier) const;
    int TierCount() const;
    // The template objects of this family are made from; null when neither it nor the catalogue has one.
    const eng::Template* GetPrefabBaseObject() const;
    const std::string& AssetName() const { return name().empty() ? displayName : name(); }

    // A new unplaced grid object of this family; the tier is not checked.
    MergeGridObject* CreateObject(int tier) const;

    bool CanMergeWithFamily(MergeFamily familyYouTryToMergeWith) const;
    bool CanMergeWith(int yourOwnTier, MergeFamily yourTargetFamily, int yourTargetTier) const {
        MergeItemInfos infos;
        return GetMergeResult(yourOwnTier, yourTargetFamily, yourTargetTier, infos) != nullptr;
    }
    // The rule: tier upgrade, then sub-family upgrade, then family upgrade; the first that gives
    // a result wins. `itemInfos` is (None, -1) when nothing does.
    const PrefabRef* GetMergeResult(int yourOwnTier, MergeFamily yourTargetFamily, int yourTargetTier,
                                    MergeItemInfos& itemInfos) const;

    // Points the sub-families back at this family.
    void LinkSubFamilies();

    int specificObjectTier() const { return _specificObjectTier; }
    bool specificObjectIgnoreTier() const { return _specificObjectIgnoreTier; }

protected:
    void OnLoaded() override { LinkSubFamilies(); }

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);
    friend struct MergeTestAccess;

    eng::TemplateRef<MergeGridObjectMergeable> _prefabBaseObject;  // unset: the catalogue's prefabBaseGridObject
    int _specificObjectTier = 0;
    bool _specificObjectIgnoreTier = false;
    const PrefabRef* _TryTierUpgrade(int t, MergeFamily b, int u, MergeItemInfos& infos) const;
    const PrefabRef* _TrySubFamilyUpgrade(int t, MergeFamily b, int u, MergeItemInfos& infos) const;
    const PrefabRef* _TryFamilyUpgrade(int t, MergeFamily b, int u, MergeItemInfos& infos) const;
};

// A monster family also names the base stats its monsters start from.
class SO_MergeFamily_Monster : public SO_MergeFamily {
public:
    const SO_BaseStatsMonster* baseStat() const { return _baseStat.get(); }

private:
    friend void RegisterMonsterTypes(eng::TypeRegistry&);  // the monster stats own the field's type

    eng::AssetRef<SO_BaseStatsMonster> _baseStat;
};

// The catalogue of every family; one per game, loaded from the resources path "merge/MergeDatas".
class SO_MergeDatas : public eng::DataAsset {
public:
    static constexpr const char* RESOURCES_PATH = "merge/MergeDatas";

    std::vector<eng::AssetRef<SO_MergeFamily>> listMergeFamillies;
    eng::TemplateRef<MergeGridObject> prefabBaseGridObject;
    eng::TemplateRef<MergeGridObject> prefabBubble;  // the grid test scene only

    // The catalogue, loaded on first use and kept while the same asset database is open; null
    // (with an error) when it cannot be loaded.
    static SO_MergeDatas* Instance();
    // Replaces the kept catalogue (tests and tools); null forgets it so the next use loads.
    static void SetInstance(std::shared_ptr<SO_MergeDatas> datas);

    // Builds the lookup by family; run again after changing the list in code.
    void Link();

    SO_MergeFamily* GetFamily(MergeFamily mergeFamillyType, bool logError) const;
    static SO_MergeFamily* GetFamily_Static(MergeFamily mergeFamillyType, bool logError);

    // The one way objects of a family and tier are made: null when the family is unknown or has
    // no such tier, and then nothing is created.
    MergeGridObject* CreateGridObject(MergeFamily family, int tier) const;
    // A bubble wrapping the visual of that family and tier; null when there is no such visual.
    MergeGridObject* CreateBubbleObject(MergeFamily family, int tier) const;

protected:
    void OnLoaded() override { Link(); }

private:
    SO_MergeFamily* _familyByType[kMergeFamilyCount] = {};
    size_t _linkedCount = 0;  // the list's size when the lookup was built
    bool _linked = false;
};

}  // namespace menagerie
