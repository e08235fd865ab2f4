// The haven bag's incubator: takes one egg from the grids, incubates it for `maxTimeInSeconds`
// (also while the game is closed) and hatches it into a random monster for the grids.
#pragma once
#include <algorithm>
#include <string>

#include "core/event.h"
#include "game/offline/offline_element.h"
#include "physics/layers.h"
#include "scene/object.h"

namespace menagerie {

class IncubatorUI;

class Incubator : public OfflineElement {
public:
    static constexpr const char* HAVE_EGG = "_HAVE_EGG_IN_INCUBATION";

    float maxTimeInSeconds = 3600.0f;  // [Units: s] [Limit: > 0] incubation length
    eng::Ref<eng::GameObject> eggVisual;

    // Takes the first egg found on the grids (inventory first); nothing when one is inside already.
    void AddEggToIncubator();
    // Hatches the egg once its time is complete and a grid has room; false otherwise.
    bool CollectMonster();
    void OpenIncubatorUI();
    void StartIncubation();
    bool IsFinish() const { return GetTimeLeftBeforeHast() == 0.0f; }
    float GetPercent() const;
    float GetTimeLeftBeforeHast() const { return maxTimeInSeconds - _TimerActual(); }
    bool haveEggInIncubation() const;

    void ComputeThingWithElapsedTime(float elapsedTime) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    void _SanitizeLoadedTimer() override;

private:
    friend void RegisterEggTypes(eng::TypeRegistry&);
    friend struct OfflineTestAccess;

    // The incubation time is the element timer itself, so the element's keys carry it.
    float _TimerActual() const { return std::clamp(_elementTimer, 0.0f, maxTimeInSeconds); }
    void _SetHaveEgg(bool value);
    void _RefreshPanel();
    void _TapTest();
    std::string _FlagKey() const { return ID + HAVE_EGG; }

    // The frames add up in double: an hour of float steps would run late by seconds.
    double _timerPrecise = 0.0;
    eng::Ref<IncubatorUI> _incubatorUI;
    eng::LayerMask _layerMask;
    eng::ConnectionBag _connections;
};

}  // namespace menagerie
