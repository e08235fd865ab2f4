/*
 * Describes the merge enums, structs, assets and components to the type registry, and adds the
 * checks that report inconsistent merge data. RegisterMergeTypes is the one entry point here;
 * component classes name it as a friend so that it can reach their private fields. The checks work
 * on two levels: CheckFamilyAlone judges a single family asset by itself, while CheckCatalogue
 * walks the whole list and follows the references between families. An error is filed under the
 * path of its field and the check goes on, so one run can report several.
 */
#include "game/merge/merge_types.h"

#include <charconv>

#include <fmt/format.h>

#include "assets/type_registry.h"
#include "game/core/game.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/grid_test_manager.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cell_highlight.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_grid_cursor_slot_collision.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/merge/ui_resource_star.h"
#include "physics/collider.h"
#include "physics/layers.h"

namespace menagerie {

namespace {

// "GridSlot", "UI, GridSlot", "Everything", "Nothing" or a number.
bool ParseLayerMask(std::string_view text, eng::LayerMask& out) {
    // The comma expression assigns the mask and then returns true; the same form is used for the
    // other short cases.
    if (text == "Everything") return out = eng::LayerMask::Everything(), true;
    if (text == "Nothing") return out = eng::LayerMask(), true;
    // The number counts only if it takes up the whole text, and it is the mask itself, not a
    // layer's index. Text such as "5x", a negative number or one too large for 32 bits falls
    // through and is looked up as names.
    uint32_t number = 0;
    if (auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        ec == std::errc() && end == text.data() + text.size())
        return out = eng::LayerMask(number), true;
    eng::LayerMask mask;
    // "UI, GridSlot" gives "UI" first, then " GridSlot", whose leading space is trimmed before the
    // lookup. An empty text skips the loop and yields the empty mask, and a comma at the very end
    // is tolerated.
    while (!text.empty()) {
        const size_t comma = text.find_first_of(",|");
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        const int layer = eng::PhysicsLayers::NameToLayer(name);
        // One unknown name rejects the whole text. out is written only after the loop, so the
        // caller's mask is untouched on failure.
        if (layer < 0) return false;
        mask = mask | eng::LayerMask::Layer(layer);
        // This break is needed: npos + 1 wraps to 0, so the next line would remove nothing and the
        // loop would never end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    out = mask;
    return true;
}

void CheckFamilyAlone(const SO_MergeFamily& f, eng::ValidationContext& ctx) {
    if (f.mergeFamilyType == MergeFamily::None)
        ctx.Error("mergeFamilyType", "a family asset needs a family other than None");
    if (f.TierCount() == 0) ctx.Error("listSubFamilies", "the family has no tier");
    // Running count of the tiers before the current sub-family. Sub-families of 3, 2 and 4 tiers
    // must have startIndex 0, 3 and 5.
    int start = 0;
    for (size_t i = 0; i < f.listSubFamilies.size(); ++i) {
        const SubMergeFamily& sub = f.listSubFamilies[i];
        const std::string at = fmt::format("listSubFamilies[{}]", i);
        // The stored index has to repeat the position in the list, so reordering sub-families
        // means renumbering them.
        if (sub.index != static_cast<int>(i))
            ctx.Error(at + ".index", fmt::format("is {}, its place in the list is {}", sub.index, i));
        // Unset gets its own message, although -1 would fail the comparison below as well.
        if (sub.startIndex == -1)
            ctx.Error(at + ".startIndex",
                      fmt::format("is unset (-1); it must be {}, the number of tiers before it", start));
        else if (sub.startIndex != start)
            ctx.Error(at + ".startIndex",
                      fmt::format("is {}; it must be {}, the number of tiers before it", sub.startIndex, start));
        if (sub.listPrefabTier.empty()) ctx.Error(at + ".listPrefabTier", "a sub-family needs at least one tier");
        for (size_t t = 0; t < sub.listPrefabTier.size(); ++t)
            if (!sub.listPrefabTier[t]) ctx.Error(fmt::format("{}.listPrefabTier[{}]", at, t), "no template");
        // Adds the real number of tiers, not the stored startIndex, so one wrong start does not
        // make the following ones look wrong.
        start += sub.Count();
    }
    // The rule reads sub-families only: tiers kept in the old flat list show but never merge.
    if (f.listSubFamilies.empty() && !f.listPrefabTier_obsolete.empty())
        ctx.Error("listPrefabTier_obsolete",
                  "the family's tiers are only in the obsolete list, which the merge rule does not read: move them "
                  "into listSubFamilies");
    // The opposite case, a nextFamily that is set while hasNextFamily is off, is not an error.
    if (f.hasNextFamily && f.nextFamily == MergeFamily::None)
        ctx.Error("nextFamily", "hasNextFamily is set but nextFamily is None");
}

// References from one family to others: they must exist in the catalogue, with the tiers named.
void CheckFamilyInCatalogue(const SO_MergeDatas& datas, const SO_MergeFamily& f, const std::string& at,
                            eng::ValidationContext& ctx) {
    auto family = [&](MergeFamily type) { return datas.GetFamily(type, false); };
    // Returns the family it found, or null after reporting it missing, so that the result can go
    // straight into needTier.
    auto needFamily = [&](const std::string& field, MergeFamily type) -> const SO_MergeFamily* {
        const SO_MergeFamily* other = family(type);
        if (!other)
            ctx.Error(at + "." + field,
                      fmt::format("names {}, which has no family asset in the catalogue", ToString(type)));
        return other;
    };
    auto needTier = [&](const std::string& field, const SO_MergeFamily* other, int tier) {
        // A null family has already been reported by needFamily; staying quiet here keeps it to
        // one error for one mistake.
        if (other && !other->DoesTierExist(tier))
            ctx.Error(at + "." + field,
                      fmt::format("tier {} does not exist in {}", tier, ToString(other->mergeFamilyType)));
    };
    // A flag set with family None is left out because CheckFamilyAlone reports it.
    if (f.hasNextFamily && f.nextFamily != MergeFamily::None) needFamily("nextFamily", f.nextFamily);
    // The partner family and tier are looked at only when the flag is set, so leftover values
    // behind a cleared flag do no harm to the check.
    if (f.needSpecificObjectToUpgradeFamily) {
        const SO_MergeFamily* partner = needFamily("specificObjectFamily", f.specificObjectFamily);
        // When the rule ignores the partner's tier, the stored number has no meaning and may name
        // a tier that does not exist.
        if (!f.specificObjectIgnoreTier()) needTier("_specificObjectTier", partner, f.specificObjectTier());
    }
    for (size_t i = 0; i < f.listAdditionalFamiliesYouCanMergeWith.size(); ++i)
        needFamily(fmt::format("listAdditionalFamiliesYouCanMergeWith[{}].family", i),
                   f.listAdditionalFamiliesYouCanMergeWith[i].family);
    for (size_t i = 0; i < f.listSubFamilies.size(); ++i) {
        const SubMergeFamily& sub = f.listSubFamilies[i];
        // No family named is fine unless the sub-family says it needs an object. Once a family is
        // named, it and its tier are checked without asking for that flag.
        if (sub.specificObjectFamily() == MergeFamily::None) {
            if (sub.needSpecificObjToUpSubFamily())
                ctx.Error(fmt::format("{}.listSubFamilies[{}]._specificObjectFamily", at, i),
                          "the sub-family needs a specific object but names none");
            continue;
        }
        const std::string field = fmt::format("listSubFamilies[{}]._specificObjectFamily", i);
        // needFamily runs first, as an argument of needTier, so a missing family is reported under
        // the family field and its tier is then skipped.
        needTier(fmt::format("listSubFamilies[{}]._specificObjectTier", i),
                 needFamily(field, sub.specificObjectFamily()), sub.specificObjectTier());
    }
}

void CheckCatalogue(const SO_MergeDatas& datas, eng::ValidationContext& ctx) {
    if (!datas.prefabBaseGridObject)
        ctx.Error("prefabBaseGridObject", "no template: families without their own cannot make objects");
    // One mark for each family value, used to find both duplicates and gaps.
    bool seen[kMergeFamilyCount] = {};
    for (size_t i = 0; i < datas.listMergeFamillies.size(); ++i) {
        const std::string at = fmt::format("listMergeFamillies[{}]", i);
        const SO_MergeFamily* f = datas.listMergeFamillies[i].get();
        if (!f) {
            ctx.Error(at, "no family asset");
            // An empty entry has nothing more to check; the loop goes on so that later entries are
            // still judged.
            continue;
        }
        const auto v = static_cast<int32_t>(f->mergeFamilyType);
        // The value comes from data and is about to index seen, so one outside the enum must be
        // kept away from the array.
        if (IsMergeFamilyMember(v)) {
            if (seen[v])
                ctx.Error(at,
                          fmt::format("a second asset for {}; only the first is used", ToString(f->mergeFamilyType)));
            seen[v] = true;
        }
        // Runs for a duplicate as well, so mistakes in the second asset show up together with the
        // duplication.
        CheckFamilyInCatalogue(datas, *f, at, ctx);
    }
    // Value 0 is left out, so no asset is demanded for it. Each other value below
    // kMergeFamilyCount must have one: adding a family to the enum makes the catalogue fail this
    // check until an asset for it is listed.
    for (int v = 1; v < kMergeFamilyCount; ++v)
        if (!seen[v])
            ctx.Error("listMergeFamillies",
                      fmt::format("no family asset for {}", ToString(static_cast<MergeFamily>(v))));
}

}  // namespace

void RegisterMergeTypes(eng::TypeRegistry& reg) {
    // Enum members are not picked up by themselves: a new family needs its own line here before
    // the registry knows its name.
    std::initializer_list<std::pair<std::string_view, MergeFamily>> families = {
        {"None", MergeFamily::None},
        {"CubeTest", MergeFamily::CubeTest},
        {"MonsterPompom", MergeFamily::MonsterPompom},
        {"MonsterFennominion", MergeFamily::MonsterFennominion},
        {"MonsterRacoonter", MergeFamily::MonsterRacoonter},
        {"MonsterDevilain", MergeFamily::MonsterDevilain},
        {"MonsterPelimbo", MergeFamily::MonsterPelimbo},
        {"EvoResBlack", MergeFamily::EvoResBlack},
        {"EvoResGrey", MergeFamily::EvoResGrey},
        {"EvoResRed", MergeFamily::EvoResRed},
        {"EvoResYellow", MergeFamily::EvoResYellow},
        {"EvoResPink", MergeFamily::EvoResPink},
        {"Crystal", MergeFamily::Crystal},
        {"MonsterKitteno", MergeFamily::MonsterKitteno},
        {"MonsterLileaf", MergeFamily::MonsterLileaf},
        {"Egg", MergeFamily::Egg},
    };
    reg.Enum<MergeFamily>("MergeFamily", families);
    reg.Enum<MergeConditions>("MergeConditions",
                              {{"Default", MergeConditions::Default}, {"IgnoreTier", MergeConditions::IgnoreTier}});
    using ResourceType = EvolutionResource::Types;
    // Registered under one flat name, while the C++ type is nested in EvolutionResource.
    reg.Enum<ResourceType>("EvolutionResourceTypes", {{"None", ResourceType::None},
                                                      {"Yellow", ResourceType::Yellow},
                                                      {"Pink", ResourceType::Pink},
                                                      {"Grey", ResourceType::Grey},
                                                      {"Black", ResourceType::Black},
                                                      {"Red", ResourceType::Red}});
    // A mask is written as text and goes through ParseLayerMask, which decides the accepted forms.
    reg.Custom<eng::LayerMask>("LayerMask", ParseLayerMask);

    reg.Struct<MergeItemInfos>("MergeItemInfos")
        .Field("family", &MergeItemInfos::family)
        .Field("tier", &MergeItemInfos::tier);
    reg.Struct<FamilyMergeCondition>("FamilyMergeCondition")
        .Field("family", &FamilyMergeCondition::family)
        .Field("conditions", &FamilyMergeCondition::conditions);
    reg.Struct<SubMergeFamily>("SubMergeFamily")
        .Field("index", &SubMergeFamily::index)
        .Field("startIndex", &SubMergeFamily::startIndex)
        .Field("listPrefabTier", &SubMergeFamily::listPrefabTier)
        .Field("_needSpecificObjToUpSubFamily", &SubMergeFamily::_needSpecificObjToUpSubFamily)
        .Field("_specificObjectFamily", &SubMergeFamily::_specificObjectFamily)
        .Field("_specificObjectTier", &SubMergeFamily::_specificObjectTier);

    // listPrefabTier_obsolete stays registered although the merge rule ignores it:
    // CheckFamilyAlone needs it filled to notice tiers left in the old list.
    reg.Asset<SO_MergeFamily>("SO_MergeFamily")
        .Field("mergeFamilyType", &SO_MergeFamily::mergeFamilyType)
        .Field("_prefabBaseObject", &SO_MergeFamily::_prefabBaseObject)
        .Field("selfMergeConditions", &SO_MergeFamily::selfMergeConditions)
        .Field("listPrefabTier_obsolete", &SO_MergeFamily::listPrefabTier_obsolete)
        .Field("listSubFamilies", &SO_MergeFamily::listSubFamilies)
        .Field("hasNextFamily", &SO_MergeFamily::hasNextFamily)
        .Field("nextFamily", &SO_MergeFamily::nextFamily)
        .Field("needSpecificObjectToUpgradeFamily", &SO_MergeFamily::needSpecificObjectToUpgradeFamily)
        .Field("specificObjectFamily", &SO_MergeFamily::specificObjectFamily)
        .Field("_specificObjectTier", &SO_MergeFamily::_specificObjectTier)
        .Field("_specificObjectIgnoreTier", &SO_MergeFamily::_specificObjectIgnoreTier)
        .Field("listAdditionalFamiliesYouCanMergeWith", &SO_MergeFamily::listAdditionalFamiliesYouCanMergeWith);
    // `_baseStat` is registered with the monster stats, which own its type.
    reg.Asset<SO_MergeFamily_Monster>("SO_MergeFamily_Monster").Base<SO_MergeFamily>();
    reg.Asset<SO_MergeDatas>("SO_MergeDatas")
        .Field("listMergeFamillies", &SO_MergeDatas::listMergeFamillies)
        .Field("prefabBaseGridObject", &SO_MergeDatas::prefabBaseGridObject)
        .Field("prefabBubble", &SO_MergeDatas::prefabBubble);

    // Each instantiation of the container templates is registered separately. These two hold
    // references to live cells; the saved document uses the same templates with save records and
    // describes them through Reflect.
    reg.Struct<ListSerializable<eng::Ref<MergeGridSlot>>>("ListSerializable_MergeGridSlot")
        .Field("listCells", &ListSerializable<eng::Ref<MergeGridSlot>>::listCells);
    reg.Struct<Matrix2D<eng::Ref<MergeGridSlot>>>("Matrix2D_MergeGridSlot")
        .Field("listArrays", &Matrix2D<eng::Ref<MergeGridSlot>>::listArrays);
    // saveKey and _saveKey are two separate members with nearly the same name. The check at the
    // end of this function looks at saveKey only.
    reg.Component<MergeGrid>("MergeGrid")
        .Base<OVBehaviour>()
        .Field("_canChangeSaveKey", &MergeGrid::_canChangeSaveKey)
        .Field("saveKey", &MergeGrid::saveKey)
        .Field("_saveKey", &MergeGrid::_saveKey)
        .Field("_gridSize", &MergeGrid::_gridSize)
        .Field("_prefabGridSlot", &MergeGrid::_prefabGridSlot)
        .Field("_list2DSlots", &MergeGrid::_list2DSlots)
        .Field("_gridParent", &MergeGrid::_gridParent)
        .Field("_shouldAutoUpdateSlotPos", &MergeGrid::_shouldAutoUpdateSlotPos)
        .Field("_shouldAutoSave", &MergeGrid::_shouldAutoSave)
        .Field("_shouldAutoLoad", &MergeGrid::_shouldAutoLoad)
        .Field("_cellSize", &MergeGrid::_cellSize)
        .Field("_cellScale", &MergeGrid::_cellScale)
        .Field("_planeGizmoSize", &MergeGrid::_planeGizmoSize);
    // The cell's position, its owning grid and the object in it are missing from the fields
    // because they are set at run time, by the grid or by SetGridObject.
    reg.Component<MergeGridSlot>("MergeGridSlot")
        .Base<OVBehaviour>()
        .Field("isLocked", &MergeGridSlot::isLocked)
        .Field("_visualSelf", &MergeGridSlot::_visualSelf)
        .Field("_objectParent", &MergeGridSlot::_objectParent);
    // _collider may stay unset in the data: Awake then takes the collider found on the cell
    // itself.
    reg.Component<MergeGridSlot_Collisionable>("MergeGridSlot_Collisionable")
        .Base<MergeGridSlot>()
        .Field("_showGizmoCollider", &MergeGridSlot_Collisionable::_showGizmoCollider)
        .Field("_collider", &MergeGridSlot_Collisionable::_collider);
    reg.Component<MergeGridSlot_Inventory>("MergeGridSlot_Inventory")
        .Base<MergeGridSlot_Collisionable>()
        .Field("unlockedVisual", &MergeGridSlot_Inventory::unlockedVisual)
        .Field("lockedVisual", &MergeGridSlot_Inventory::lockedVisual);
    // Family and tier are fields, so an object can be authored with them; SetFamily and SetTier
    // replace them on objects made in play. The cell link and the current visual are run-time
    // state and are left out.
    reg.Component<MergeGridObject>("MergeGridObject")
        .Base<OVBehaviour>()
        .Field("_visualTransform", &MergeGridObject::_visualTransform)
        .Field("_canBeSaved", &MergeGridObject::_canBeSaved)
        .Field("_tier", &MergeGridObject::_tier)
        .Field("_family", &MergeGridObject::_family);
    // Has no fields of its own, but the resource type below names it as its base.
    reg.Component<MergeGridObjectMergeable>("MergeGridObjectMergeable").Base<MergeGridObject>();
    reg.Component<MergeGridObjectMergeable_Resource>("MergeGridObjectMergeable_Resource")
        .Base<MergeGridObjectMergeable>()
        .Field("_uiResourceStar", &MergeGridObjectMergeable_Resource::_uiResourceStar);
    reg.Component<UIResourceStar>("UIResourceStar")
        .Base<OVBehaviour>()
        .Field("_arrStarsSilver", &UIResourceStar::_arrStarsSilver)
        .Field("_arrStarsGold", &UIResourceStar::_arrStarsGold)
        .Field("_arrStarsRubis", &UIResourceStar::_arrStarsRubis)
        .Field("canvas", &UIResourceStar::canvas)
        .Field("tier", &UIResourceStar::tier);
    reg.Component<EvolutionResource>("EvolutionResource")
        .Base<OVBehaviour>()
        .Field("type", &EvolutionResource::type)
        .Field("tier", &EvolutionResource::tier);
    reg.Component<MergeGridCursor>("MergeGridCursor")
        .Base<OVBehaviour>()
        .Field("currentMergeGrid", &MergeGridCursor::currentMergeGrid)
        .Field("blockingLayers", &MergeGridCursor::blockingLayers)
        .Field("offsetPosHoldedObject", &MergeGridCursor::offsetPosHoldedObject)
        .Field("_speedObjectFollowCursor", &MergeGridCursor::_speedObjectFollowCursor)
        .Field("_deadZoneRadius", &MergeGridCursor::_deadZoneRadius)
        .Field("_mainCamera", &MergeGridCursor::_mainCamera);
    // Adds only the two settings. The previously hovered grid and the release connection belong to
    // a running cursor and are not registered.
    reg.Component<MergeGridCursor_SlotCollision>("MergeGridCursor_SlotCollision")
        .Base<MergeGridCursor>()
        .Field("layerSlotDetection", &MergeGridCursor_SlotCollision::layerSlotDetection)
        .Field("_rotationSpeedHoldedObj", &MergeGridCursor_SlotCollision::_rotationSpeedHoldedObj);
    reg.Component<GridTestManager>("GridTestManager")
        .Base<OVBehaviour>()
        .Field("grid", &GridTestManager::grid)
        .Field("cursor", &GridTestManager::cursor)
        .Field("firstRunObjects", &GridTestManager::firstRunObjects);
    reg.Component<MergeGridCellHighlight>("MergeGridCellHighlight")
        .Base<OVBehaviour>()
        .Field("cursor", &MergeGridCellHighlight::cursor)
        .Field("grid", &MergeGridCellHighlight::grid)
        .Field("highlightColor", &MergeGridCellHighlight::highlightColor);

    // The team grid is a merge grid: its field on Game is registered where MergeGrid is known.
    reg.Component<Game>("Game").Field("mergeGridMonsterTeam", &Game::mergeGridMonsterTeam);

    // A family asset gets the first check on its own. References to other families are followed
    // only from a catalogue that lists it, because they need the catalogue to be resolved.
    reg.AddValidator<SO_MergeFamily>(CheckFamilyAlone);
    reg.AddValidator<SO_MergeDatas>(CheckCatalogue);
    reg.AddValidator<MergeGridObject>([](const MergeGridObject& o, eng::ValidationContext& ctx) {
        // Stricter than the running code, where visualTransform() falls back to the object's own
        // transform.
        if (!o._visualTransform)
            ctx.Error("_visualTransform", "no visual parent: the tier visual and its feedback need one");
    });
    reg.AddValidator<MergeGridObjectMergeable_Resource>(
        [](const MergeGridObjectMergeable_Resource& o, eng::ValidationContext& ctx) {
            // Without a badge the object still works as a resource: Start logs the error and
            // returns before touching the badge.
            if (!o._uiResourceStar)
                ctx.Error("_uiResourceStar",
                          "no tier badge (a UIResourceStar): every resource made from it logs \"_uiMonsterStar is "
                          "null.\" when it starts");
        });
    reg.AddValidator<MergeGridSlot_Collisionable>(
        [](const MergeGridSlot_Collisionable& s, eng::ValidationContext& ctx) {
            // Follows the same two steps as the cell's Awake, so a collider counts whether it is
            // named in the field or merely sits on the cell. It is an error only when both are
            // missing.
            if (!s._collider && !s.GetComponent<eng::Collider>())
                ctx.Error("_collider", "no collider on the cell: the cursor's ray cannot find it");
        });
    reg.AddValidator<MergeGrid>([](const MergeGrid& g, eng::ValidationContext& ctx) {
        if (g.saveKey.empty()) ctx.Error("saveKey", "empty: the grid could not be saved");
        // Both directions are needed: a size of (5, 0) has columns but not a single cell.
        if (g._gridSize.x < 1 || g._gridSize.y < 1)
            ctx.Error("_gridSize", "a grid needs at least one column and one row");
    });
}

}  // namespace menagerie
