/*
 * Answers what two objects merge into and builds the objects, from a catalogue of families. A
 * family's tiers run on through its sub-families, and GetMergeResult tries three steps in turn:
 * the next tier within the sub-family, the next sub-family, then the next family. SO_MergeDatas
 * finds families by type, with a table filled by Link, and Instance supplies the shared catalogue,
 * which the family code also asks for other families and the default template.
 */
#include "game/merge/merge_family.h"

#include <array>

#include "assets/resources.h"
#include "core/log.h"
#include "game/merge/merge_grid_object.h"

namespace menagerie {

namespace {

// Indexed by the numeric value of MergeFamily, so the order must follow the enum: value 2 reads
// MonsterPompom. A missing entry at the end would still compile and leave an empty name.
constexpr std::array<std::string_view, kMergeFamilyCount> kFamilyNames = {
    "None",
    "CubeTest",
    "MonsterPompom",
    "MonsterFennominion",
    "MonsterRacoonter",
    "MonsterDevilain",
    "MonsterPelimbo",
    "EvoResBlack",
    "EvoResGrey",
    "EvoResRed",
    "EvoResYellow",
    "EvoResPink",
    "Crystal",
    "MonsterKitteno",
    "MonsterLileaf",
    "Egg",
};

struct CachedCatalogue {
    std::shared_ptr<SO_MergeDatas> datas;
    const eng::AssetDatabase* from = nullptr;  // null: set by hand
};

CachedCatalogue& Cache() {
    static CachedCatalogue cache;
    return cache;
}

}  // namespace

// Guards the tables indexed by family value: a number has to pass here before it is used as an
// index.
bool IsMergeFamilyMember(int32_t value) { return value >= 0 && value < kMergeFamilyCount; }

std::string ToString(MergeFamily family) {
    const auto v = static_cast<int32_t>(family);
    if (IsMergeFamilyMember(v)) return std::string(kFamilyNames[static_cast<size_t>(v)]);
    return std::to_string(v);
}

std::optional<MergeFamily> MergeFamilyFromName(std::string_view name) {
    for (size_t i = 0; i < kFamilyNames.size(); ++i)
        if (kFamilyNames[i] == name) return static_cast<MergeFamily>(i);
    return std::nullopt;
}

// ---- SubMergeFamily

bool SubMergeFamily::IsContainingTier(int tierToCheck) const {
    if (startIndex == -1) {
        eng::Log::Info("startIndex d'un SubMergeFamily est flingué sur " +
                       (mainFamily ? mainFamily->AssetName() : std::string()));
        return false;
    }
    // Both ends belong to the range: startIndex 3 with 2 prefabs covers tiers 3 and 4. startIndex
    // has to equal the number of tiers before this sub-family, because GetTier finds tiers by
    // summing counts and does not look at it.
    return startIndex <= tierToCheck && tierToCheck <= startIndex + Count() - 1;
}

// ---- SO_MergeFamily

const PrefabRef* SO_MergeFamily::GetTier(int tier) const {
    if (tier < 0) return nullptr;
    // The flat list counts only while there are no sub-families; a single sub-family hides it
    // altogether.
    if (listSubFamilies.empty()) {
        if (tier >= static_cast<int>(listPrefabTier_obsolete.size())) return nullptr;
        const PrefabRef& p = listPrefabTier_obsolete[static_cast<size_t>(tier)];
        return p ? &p : nullptr;
    }
    int before = 0;
    for (const SubMergeFamily& sub : listSubFamilies) {
        const int total = before + sub.Count();
        if (tier < total) {
            // With sub-families of 3 and 2 tiers, tier 4 skips the first (before = 3) and takes
            // entry 1 of the second. An empty prefab entry gives null just as a missing tier does.
            const PrefabRef& p = sub.listPrefabTier[static_cast<size_t>(tier - before)];
            return p ? &p : nullptr;
        }
        before = total;
    }
    return nullptr;
}

const SubMergeFamily* SO_MergeFamily::GetTier_SubFamily(int tier) const {
    int total = 0;
    for (const SubMergeFamily& sub : listSubFamilies) {
        total += sub.Count();
        // Strictly greater, as tiers start at 0: with counts 3 and 2, tier 3 belongs to the second
        // sub-family.
        if (total > tier) return &sub;
    }
    return nullptr;
}

int SO_MergeFamily::TierCount() const {
    if (listSubFamilies.empty()) return static_cast<int>(listPrefabTier_obsolete.size());
    int total = 0;
    for (const SubMergeFamily& sub : listSubFamilies) total += sub.Count();
    return total;
}

void SO_MergeFamily::LinkSubFamilies() {
    for (SubMergeFamily& sub : listSubFamilies) sub.mainFamily = this;
}

const eng::Template* SO_MergeFamily::GetPrefabBaseObject() const {
    // The family's own template wins over the one shared by the catalogue.
    if (_prefabBaseObject) return _prefabBaseObject.get();
    const SO_MergeDatas* datas = SO_MergeDatas::Instance();
    return datas ? datas->prefabBaseGridObject.get() : nullptr;
}

MergeGridObject* SO_MergeFamily::CreateObject(int tier) const {
    const eng::Template* prefab = GetPrefabBaseObject();
    eng::Scene* scene = eng::Scene::Active();
    if (!prefab || !scene) {
        eng::Log::Error("SO_MergeFamily : no grid object template for " + ToString(mergeFamilyType));
        return nullptr;
    }
    eng::GameObject* instance = prefab->Instantiate(*scene, nullptr);
    if (!instance) return nullptr;
    MergeGridObject* object = instance->GetComponent<MergeGridObject>();
    if (!object) {
        eng::Log::Error("SO_MergeFamily : the grid object template of " + ToString(mergeFamilyType) +
                        " has no MergeGridObject");
        scene->Destroy(*instance);
        return nullptr;
    }
    object->SetTier(tier);
    object->SetFamily(mergeFamilyType);
    if (eng::GameObject* visual = object->CreateObjectVisual(tier)) object->SetObjectVisual(visual);
    return object;
}

bool SO_MergeFamily::CanMergeWithFamily(MergeFamily familyYouTryToMergeWith) const {
    if (familyYouTryToMergeWith == mergeFamilyType) return true;
    if (const SO_MergeDatas* datas = SO_MergeDatas::Instance()) {
        // This family also accepts one that needs it as its upgrade object. A family missing from
        // the catalogue is an ordinary no here, hence no error log.
        const SO_MergeFamily* other = datas->GetFamily(familyYouTryToMergeWith, false);
        if (other && other->hasNextFamily && other->needSpecificObjectToUpgradeFamily &&
            other->specificObjectFamily == mergeFamilyType)
            return true;
    }
    for (const FamilyMergeCondition& c : listAdditionalFamiliesYouCanMergeWith)
        if (c.family == familyYouTryToMergeWith) return true;
    return false;
}

// The first step that gives a prefab wins. Each step clears itemInfos before it starts, so nothing
// is left over from a failed one.
const PrefabRef* SO_MergeFamily::GetMergeResult(int t, MergeFamily b, int u, MergeItemInfos& itemInfos) const {
    if (const PrefabRef* r = _TryTierUpgrade(t, b, u, itemInfos)) return r;
    if (const PrefabRef* r = _TrySubFamilyUpgrade(t, b, u, itemInfos)) return r;
    return _TryFamilyUpgrade(t, b, u, itemInfos);
}

static void LogNoSubFamily(int t, MergeFamily family) {
    eng::Log::Info("There is no subFam containing tier " + std::to_string(t) + " of family " + ToString(family));
}

const PrefabRef* SO_MergeFamily::_TryTierUpgrade(int t, MergeFamily b, int u, MergeItemInfos& infos) const {
    infos = {};
    const PrefabRef* next = GetTier(t + 1);
    if (!next) return nullptr;
    // A family with only the flat list has no sub-family, so this step ends here with a log line.
    const SubMergeFamily* s = GetTier_SubFamily(t);
    if (!s) {
        LogNoSubFamily(t, mergeFamilyType);
        return nullptr;
    }
    // Needs equal tiers and a next tier inside the same sub-family: if it holds tiers 0 to 2, 1
    // and 1 give 2, but 2 and 2 are left to the next step.
    if (s->IsContainingTier(t + 1) && u == t && (b == mergeFamilyType || CanMergeWithFamily(b))) {
        infos = {mergeFamilyType, t + 1};
        return next;
    }
    return nullptr;
}

const PrefabRef* SO_MergeFamily::_TrySubFamilyUpgrade(int t, MergeFamily b, int u, MergeItemInfos& infos) const {
    infos = {};
    const PrefabRef* next = GetTier(t + 1);
    if (!next) return nullptr;
    const SubMergeFamily* s = GetTier_SubFamily(t);
    if (!s) {
        LogNoSubFamily(t, mergeFamilyType);
        return nullptr;
    }
    // Two objects of equal tier cross into the next sub-family only if no specific object is asked
    // for: from a sub-family of tiers 0 to 2, 2 and 2 give 3.
    if (!s->IsContainingTier(t + 1) && !s->needSpecificObjToUpSubFamily() && u == t &&
        (b == mergeFamilyType || CanMergeWithFamily(b))) {
        infos = {mergeFamilyType, t + 1};
        return next;
    }
    if (b == s->specificObjectFamily() && u == s->specificObjectTier()) {
        const int nextIndex = s->index + 1;
        // An index of -1 would give 0, and the last sub-family has no successor; both are refused
        // before the list is read.
        if (nextIndex <= 0 || nextIndex >= static_cast<int>(listSubFamilies.size())) {
            eng::Log::Error("Prevent OutOfBound");
            return nullptr;
        }
        const SubMergeFamily& nextSub = listSubFamilies[static_cast<size_t>(nextIndex)];
        if (nextSub.listPrefabTier.empty() || !nextSub.listPrefabTier.front()) return nullptr;
        // The result is the first tier of the next sub-family, taken from startIndex rather than
        // from t + 1.
        infos = {mergeFamilyType, nextSub.startIndex};
        return &nextSub.listPrefabTier.front();
    }
    return nullptr;
}

const PrefabRef* SO_MergeFamily::_TryFamilyUpgrade(int t, MergeFamily b, int u, MergeItemInfos& infos) const {
    infos = {};
    // The last tier is the object's own: a family continues only once its own tiers run out.
    if (DoesTierExist(t + 1) || !hasNextFamily) return nullptr;
    // With no specific object the tiers must be equal. With one, its family must match, and its
    // tier too unless the tier is ignored.
    if (!needSpecificObjectToUpgradeFamily) {
        if (u != t) return nullptr;
    } else if (b != specificObjectFamily || (!_specificObjectIgnoreTier && u != _specificObjectTier)) {
        return nullptr;
    }
    // A next family left at None gives no prefab, yet infos is filled with None and tier 0.
    if (nextFamily == MergeFamily::None) {
        eng::Log::Warning("Your next family is set at None by default");
        infos = {MergeFamily::None, 0};
        return nullptr;
    }
    const SO_MergeDatas* datas = SO_MergeDatas::Instance();
    const SO_MergeFamily* next = datas ? datas->GetFamily(nextFamily, true) : nullptr;
    const PrefabRef* first = next ? next->GetTier(0) : nullptr;
    if (!first) return nullptr;
    infos = {nextFamily, 0};
    return first;
}

// ---- SO_MergeDatas

SO_MergeDatas* SO_MergeDatas::Instance() {
    CachedCatalogue& cache = Cache();
    const eng::AssetDatabase* db = eng::AssetDatabase::Active();
    // One set by hand stays; one loaded goes with the database it came from.
    if (cache.datas && (cache.from == nullptr || cache.from == db)) return cache.datas.get();
    // A failed load is not remembered: cache.datas stays null, so the next call tries again and
    // logs again.
    cache = {};
    if (db) cache.datas = eng::Resources::Load<SO_MergeDatas>(RESOURCES_PATH).shared();
    if (!cache.datas) {
        eng::Log::Errorf("SO_MergeDatas : cannot load the catalogue \"{}\"", RESOURCES_PATH);
        return nullptr;
    }
    cache.from = db;
    return cache.datas.get();
}

void SO_MergeDatas::SetInstance(std::shared_ptr<SO_MergeDatas> datas) {
    // Linked on entry so that GetFamily can use its table. Null is accepted and empties the cache,
    // after which Instance loads the catalogue itself.
    if (datas) datas->Link();
    Cache() = {std::move(datas), nullptr};
}

void SO_MergeDatas::Link() {
    for (auto& slot : _familyByType) slot = nullptr;
    for (const auto& family : listMergeFamillies) {
        if (!family) continue;
        family->LinkSubFamilies();
        const auto v = static_cast<int32_t>(family->mergeFamilyType);
        // The first family of a type wins, as in the list search of GetFamily.
        if (IsMergeFamilyMember(v) && !_familyByType[v]) _familyByType[v] = family.get();
    }
    _linkedCount = listMergeFamillies.size();
    _linked = true;
}

SO_MergeFamily* SO_MergeDatas::GetFamily(MergeFamily mergeFamillyType, bool logError) const {
    SO_MergeFamily* found = nullptr;
    const auto v = static_cast<int32_t>(mergeFamillyType);
    // The table is used only while the list is as long as Link saw it; after an addition or
    // removal the list is searched instead. Swapping an entry at the same length needs a new Link.
    if (_linked && _linkedCount == listMergeFamillies.size()) {
        if (IsMergeFamilyMember(v)) found = _familyByType[v];
    } else {
        for (const auto& family : listMergeFamillies)
            if (family && family->mergeFamilyType == mergeFamillyType) {
                found = family.get();
                break;
            }
    }
    if (!found && logError)
        eng::Log::Error("SO_MergeDatas : Cant find any MergeFamilly of type " + ToString(mergeFamillyType));
    return found;
}

SO_MergeFamily* SO_MergeDatas::GetFamily_Static(MergeFamily mergeFamillyType, bool logError) {
    SO_MergeDatas* datas = Instance();
    return datas ? datas->GetFamily(mergeFamillyType, logError) : nullptr;
}

MergeGridObject* SO_MergeDatas::CreateGridObject(MergeFamily family, int tier) const {
    const SO_MergeFamily* f = GetFamily(family, true);
    // CreateObject does not check the tier, so it is checked here.
    if (!f || !f->DoesTierExist(tier)) return nullptr;
    return f->CreateObject(tier);
}

MergeGridObject* SO_MergeDatas::CreateBubbleObject(MergeFamily family, int tier) const {
    const SO_MergeFamily* f = GetFamily(family, true);
    eng::Scene* scene = eng::Scene::Active();
    if (!f || !f->DoesTierExist(tier) || !prefabBubble || !scene) return nullptr;
    eng::GameObject* instance = prefabBubble->Instantiate(*scene, nullptr);
    if (!instance) return nullptr;
    MergeGridObject* bubble = instance->GetComponent<MergeGridObject>();
    if (!bubble) {
        eng::Log::Error("SO_MergeDatas : the bubble template has no MergeGridObject");
        scene->Destroy(*instance);
        return nullptr;
    }
    bubble->SetTier(tier);
    bubble->SetFamily(family);
    eng::GameObject* visual = bubble->CreateObjectVisual(tier);
    // A bubble without a visual is destroyed, while CreateObject returns its object even then.
    if (!visual) {
        scene->Destroy(*instance);
        return nullptr;
    }
    bubble->SetObjectVisual(visual);
    return bubble;
}

}  // namespace menagerie
