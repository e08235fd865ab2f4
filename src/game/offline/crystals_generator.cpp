#include "game/offline/crystals_generator.h"

#include <algorithm>
#include <cmath>

#include "camera/camera.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/camera/cam.h"
#include "game/core/data_manager.h"
#include "game/offline/crystals_generator_ui.h"
#include "game/offline/generator_crystal_drop.h"
#include "input/input.h"
#include "physics/collider.h"
#include "physics/physics_system.h"
#include "scene/game_object.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

namespace {
constexpr float kTapRayLength = 20.0f;
}

void CrystalsGenerator::Awake() {
    OfflineElement::Awake();
    _layerMask = eng::LayerMask::Layer(gameObject().layer);
}

void CrystalsGenerator::FirstLoad() {
    _elementTimer = generateDelay;
    OfflineElement::FirstLoad();
}

void CrystalsGenerator::Load() {
    if (DataManager* store = DATAMANAGER) {
        // Crystals still on the ground are part of the stored count; they are not in the storage.
        const int stored = store->GetInt(_StorageKey(), 0);
        int sound = std::clamp(stored, 0, std::max(maxCrystalsInStorage, 0));
        if (sound != stored)
            eng::Log::Warningf("{} : the stored {} crystals are out of the storage's range [0, {}]; {} are kept",
                               gameObject().name(), stored, maxCrystalsInStorage, sound);
        _crystalsInStorage = std::max(0, sound - _crystalsReleased);
    }
    OfflineElement::Load();
}

void CrystalsGenerator::Save() {
    OfflineElement::Save();
    if (DataManager* store = DATAMANAGER) store->SetInt(_StorageKey(), _Total());
}

void CrystalsGenerator::_SanitizeLoadedTimer() {
    _elementTimer = _Sanitized(_elementTimer, 0.0f, generateDelay, generateDelay, "time to the next crystal");
}

void CrystalsGenerator::ComputeThingWithElapsedTime(float elapsedTime) {
    if (generateDelay > 0.0f && _Total() < maxCrystalsInStorage) {
        // In double, so a clock moved years ahead neither overflows nor loses the remainder.
        const double left = static_cast<double>(_elementTimer) - std::max(0.0, static_cast<double>(elapsedTime));
        if (left <= 0.0) {
            // The crystal due at the timer's end, and one per full period after it.
            const double made = std::floor(-left / generateDelay) + 1.0;
            const int room = maxCrystalsInStorage - _Total();
            if (made >= room) {
                _crystalsInStorage += room;
                _elementTimer = generateDelay;
            } else {
                _crystalsInStorage += static_cast<int>(made);
                _elementTimer = static_cast<float>(left + made * generateDelay);
            }
        } else {
            _elementTimer = static_cast<float>(left);
        }
    }
    _RefreshUI();
}

void CrystalsGenerator::Update() {
    _Produce();
    _TapTest();
}

void CrystalsGenerator::_Produce() {
    if (!(generateDelay > 0.0f) || _Total() >= maxCrystalsInStorage) return;
    _elementTimer -= eng::Time::deltaTime;
    if (crystalsGeneratorUI) crystalsGeneratorUI->SetFillBarPercent(1.0f - _elementTimer / generateDelay);
    if (_elementTimer > 0.0f) return;
    _elementTimer += generateDelay;
    ++_crystalsInStorage;
    _RefreshUI();
    if (crystalsGeneratorUI) crystalsGeneratorUI->PunchScaleAnimation();
    // Stored at once with its timer and time, so a run that ends without quitting neither loses
    // the crystal nor pays for the same time again on the next load.
    Save();
}

void CrystalsGenerator::_TapTest() {
    if (!eng::Input::GetMouseButtonDown(0)) return;
    eng::Camera* camera = Cam::WorldCamera();
    if (!camera) return;
    const eng::Ray ray = camera->ScreenPointToRay(eng::Input::mousePosition());
    eng::RaycastHit hit;
    if (!eng::PhysicsSystem::Of(scene()).Raycast(ray, hit, kTapRayLength, _layerMask,
                                                 eng::QueryTriggerInteraction::Collide))
        return;
    eng::Transform* hitTransform = hit.transform();
    if (!hitTransform || hitTransform->gameObject().GetComponent<CrystalsGenerator>() != this) return;
    StartRoutine(GenerateGemsDrop());
    _RefreshUI();
}

eng::Routine CrystalsGenerator::GenerateGemsDrop() {
    if (visual) {
        eng::Transform& v = visual->transform();
        eng::DOKill(v);
        v.SetLocalScale(eng::vec3(1.0f));
        eng::DOPunchScale(v, eng::vec3(0.14f), 0.22f, 1, 1.0f);
    }
    // One at a time, so a routine cut short (the generator switched off) leaves the rest stored.
    int count = _crystalsInStorage;
    while (count-- > 0 && _crystalsInStorage > 0) {
        if (!Drop()) break;
        co_await eng::WaitSeconds{delayBetweenDrop};
    }
}

bool CrystalsGenerator::Drop() {
    if (_crystalsInStorage <= 0) return false;
    const eng::vec3 centre = dropZone ? dropZone->transform().position() : transform().position();
    eng::vec3 scatter = eng::Random::InsideUnitSphere();
    scatter.y = 0.0f;
    const eng::vec3 landing = centre + scatter * dropZoneRadius + eng::vec3(0.0f, 0.27f, 0.0f);
    DropBase* drop = DropBase::Spawn(eng::TemplateRef<DropBase>(crystalDropPrefab), scene(), transform().position(),
                                     eng::Random::Rotation(), landing);
    if (!drop) {
        eng::Log::Error(gameObject().name() + " : no crystal drop to throw (crystalDropPrefab)");
        return false;
    }
    --_crystalsInStorage;
    if (auto* crystal = dynamic_cast<GeneratorCrystalDrop*>(drop)) {
        crystal->Bind(*this);
        ++_crystalsReleased;
    } else {
        Save();  // a drop that reports nothing back leaves the storage as it is thrown
    }
    _RefreshUI();
    return true;
}

void CrystalsGenerator::OnCrystalPicked() {
    if (_crystalsReleased <= 0) return;
    --_crystalsReleased;
    Save();
    _RefreshUI();
}

void CrystalsGenerator::OnCrystalLost() {
    if (_crystalsReleased <= 0) return;
    --_crystalsReleased;
    ++_crystalsInStorage;
    Save();
    _RefreshUI();
}

void CrystalsGenerator::_RefreshUI() {
    if (!crystalsGeneratorUI) return;
    crystalsGeneratorUI->SetAmountTextValue(_crystalsInStorage, maxCrystalsInStorage);
    // Full while nothing more can be made, crystals still on the ground included.
    const bool blocked = _Total() >= maxCrystalsInStorage || !(generateDelay > 0.0f);
    crystalsGeneratorUI->SetFillBarPercent(blocked ? 1.0f : 1.0f - _elementTimer / generateDelay);
}

}  // namespace menagerie
