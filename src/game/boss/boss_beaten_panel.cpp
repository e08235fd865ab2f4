/*
 * Pops a panel in and out by tweening its scale between 0 and 1. Awake leaves the scale at 0,
 * Display activates the object and grows it, and Hide shrinks it and deactivates it only once the
 * shrink completes. Both tweens run on the same transform, so each method kills what is running
 * there before it starts its own.
 */
#include "game/boss/boss_beaten_panel.h"

#include "core/log.h"
#include "game/core/game.h"
#include "game/ui/menus.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween.h"
#include "ui/button.h"

namespace menagerie {

bool BossBeatenPanel::ShowInGame(eng::Scene& scene) {
    // The game menu's panel; a scene without that menu may still hold one.
    BossBeatenPanel* panel = nullptr;
    if (auto* menu = GAME ? dynamic_cast<MenuGame*>(GAME->menuGame.get()) : nullptr)
        panel = dynamic_cast<BossBeatenPanel*>(menu->bossBeatenPanel.get());
    if (!panel) panel = scene.FindObjectOfType<BossBeatenPanel>(true);
    if (!panel) {
        eng::Log::Warning("BossBeatenPanel : the scene has no boss-beaten panel to show");
        return false;
    }
    panel->Display();
    return true;
}

bool BossBeatenPanel::isShown() const { return gameObject().activeInHierarchy(); }

void BossBeatenPanel::Awake() {
    OVBehaviour::Awake();
    transform().SetLocalScale(eng::vec3(0.0f));
    if (continueButton) _continue = continueButton->onClick.Connect([this] { Hide(); });
}

void BossBeatenPanel::OnDestroy() {
    _continue.Disconnect();
    eng::DOKill(transform());
    OVBehaviour::OnDestroy();
}

void BossBeatenPanel::Display() {
    eng::DOKill(transform());
    // Display may cut a shrink short, so the flag is cleared here too; left set, it would make the
    // next Hide return at once.
    _hiding = false;
    gameObject().SetActive(true);
    eng::DOScale(transform(), 1.0f, kPopTime).SetEase(eng::Ease::OutBack);
}

void BossBeatenPanel::Hide() {
    if (_hiding) return;
    _hiding = true;
    eng::DOKill(transform());
    eng::DOScale(transform(), 0.0f, kPopTime).SetEase(eng::Ease::InBack).OnComplete([this] {
        _hiding = false;
        gameObject().SetActive(false);
    });
}

}  // namespace menagerie
