/*
 * Registers the offline components with the type registry, each under its name with its base and
 * its data fields, and adds a validator that reports generator settings the running code cannot
 * work with.
 */
#include "game/offline/offline_types.h"

#include "assets/type_registry.h"
#include "game/offline/crystals_generator.h"
#include "game/offline/crystals_generator_ui.h"
#include "game/offline/generator_crystal_drop.h"
#include "game/offline/offline_element.h"
#include "game/offline/offline_time_manager.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

void RegisterOfflineTypes(eng::TypeRegistry& reg) {
    // ID is listed only here; CrystalsGenerator names OfflineElement as its base and does not
    // repeat it.
    reg.Component<OfflineElement>("OfflineElement").Base<OVBehaviour>().Field("ID", &OfflineElement::ID);
    reg.Component<OfflineTimeManager>("OfflineTimeManager").Base<OVBehaviour>();
    reg.Component<CrystalsGeneratorUI>("CrystalsGeneratorUI")
        .Base<OVBehaviour>()
        .Field("fillBar", &CrystalsGeneratorUI::fillBar)
        .Field("textMesh", &CrystalsGeneratorUI::textMesh)
        .Field("crystalImage", &CrystalsGeneratorUI::crystalImage);
    // Has no fields to fill in: its link to a generator is made at run time by Bind.
    reg.Component<GeneratorCrystalDrop>("GeneratorCrystalDrop").Base<ResourceDrop>();
    reg.Component<CrystalsGenerator>("CrystalsGenerator")
        .Base<OfflineElement>()
        .Field("visual", &CrystalsGenerator::visual)
        .Field("crystalsGeneratorUI", &CrystalsGenerator::crystalsGeneratorUI)
        .Field("generateDelay", &CrystalsGenerator::generateDelay)
        .Field("crystalDropPrefab", &CrystalsGenerator::crystalDropPrefab)
        .Field("maxCrystalsInStorage", &CrystalsGenerator::maxCrystalsInStorage)
        .Field("dropZone", &CrystalsGenerator::dropZone)
        .Field("dropZoneRadius", &CrystalsGenerator::dropZoneRadius)
        .Field("delayBetweenDrop", &CrystalsGenerator::delayBetweenDrop);
    // The checks are independent, so one pass reports every bad field of a generator.
    reg.AddValidator<CrystalsGenerator>([](const CrystalsGenerator& g, eng::ValidationContext& ctx) {
        // The negated comparison also rejects NaN. With a delay of 0 or less, _Produce returns at
        // once and no crystal is made.
        if (!(g.generateDelay > 0.0f)) ctx.Error("generateDelay", "a crystal takes more than 0 s");
        if (!g.crystalDropPrefab) ctx.Error("crystalDropPrefab", "a generator needs its crystal drop template");
        if (g.maxCrystalsInStorage < 1) ctx.Error("maxCrystalsInStorage", "the storage holds at least one crystal");
        // A radius of 0 is valid: the crystals then all land at the centre of the drop zone.
        if (!(g.dropZoneRadius >= 0.0f)) ctx.Error("dropZoneRadius", "the landing radius is 0 or more");
        if (!(g.delayBetweenDrop >= 0.0f)) ctx.Error("delayBetweenDrop", "the delay between drops is 0 s or more");
    });
}

}  // namespace menagerie
