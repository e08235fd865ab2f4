/*
 * Moves a drop through its life: thrown on an arc, hovering, then taken by the avatar or removed
 * when its time is up. Spawn calls JumpTo, whose BezierFlight routine ends in Levitate.
 * OnTriggerStay leads to PlayerPickUpDrop, and its tween ends in FinishPick, where the virtual
 * OnPickAction decides between destroying the drop and throwing it back. isPicked gates these
 * paths, and _flight must be empty whenever no routine is moving the drop.
 */
#include "game/resource/drop_base.h"

#include "core/random.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/grid/full_grid_indicator.h"
#include "game/grid/grid_manager.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/util/curves.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "renderdata/trail_renderer.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

namespace {

eng::Transform* GameParent() { return OVBehaviour::GAME ? &OVBehaviour::GAME->transform() : nullptr; }

}  // namespace

DropBase* DropBase::Spawn(const eng::TemplateRef<DropBase>& prefab, eng::Scene& scene, const eng::vec3& from,
                          const eng::quat& rotation, const eng::vec3& landing) {
    DropBase* drop = prefab.Instantiate(scene, from, rotation, GameParent());
    // JumpTo turns the drop toward its landing, so the given rotation lasts only if start and
    // landing all but coincide.
    if (drop) drop->JumpTo(landing, true);
    return drop;
}

eng::vec3 DropBase::ScatterAround(const eng::vec3& center, float radius) {
    eng::vec3 offset = eng::Random::InsideUnitSphere();
    // Flattening a point of the unit sphere keeps it within the radius: offset (0.5, 0.3, -0.5)
    // with radius 2 lands 1 unit off on x and z.
    offset.y = 0.0f;
    return center + offset * radius;
}

int DropBase::CountOnGround(eng::Scene& scene) {
    int n = 0;
    for (const DropBase* d : scene.ObjectsOfType<DropBase>())
        if (!d->isPicked && !d->IsDestroyed()) ++n;
    return n;
}

void DropBase::Awake() {
    OVBehaviour::Awake();
    _collider = GetComponent<eng::Collider>();
    _trail = gameObject().GetComponentInChildren<eng::TrailRenderer>(true);
}

void DropBase::Update() {
    if (_lifeTime < 0.0f || _currentLifeTimer >= _lifeTime) return;
    _currentLifeTimer += eng::Time::deltaTime;
    if (_currentLifeTimer >= _lifeTime) Dispawn();
}

void DropBase::OnTriggerStay(eng::Collider& other) {
    if (isPicked || other.isTrigger || _currentLifeTimer <= kPickableAfter) return;
    if (!IsAvatarCollider(other) || !CheckCanPickupConditions(other)) return;
    PlayerPickUpDrop();
}

void DropBase::JumpTo(const eng::vec3& destination, bool levitateOnComplete) {
    if (isPicked) return;
    eng::DOKill(transform());
    StopRoutine(_flight);
    const eng::vec3 toward = destination - transform().position();
    if (glm::length(toward) > 1e-4f) transform().SetRotation(eng::LookRotation(glm::normalize(toward)));
    // A tumble while it flies: a full turn about its forward axis and a half about its up axis.
    eng::DOLocalRotate(transform(), {0.0f, 180.0f, 360.0f}, 0.55f, eng::RotateMode::LocalAxisAdd)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Incremental);
    _flight = StartRoutine(BezierFlight(destination, kJumpDuration, levitateOnComplete));
}

// The destination is taken by value because the routine resumes on later frames, when a caller's
// reference could be gone.
eng::Routine DropBase::BezierFlight(eng::vec3 destination, float duration, bool levitateOnComplete) {
    transform().SetParent(nullptr, true);
    const eng::vec3 p0 = transform().position();
    // A level throw from x 0 to x 4 gets its control point at x 2, 3 units up; the curve itself
    // peaks at half that, 1.5.
    const eng::vec3 p1{(p0.x + destination.x) * 0.5f, p0.y + kArcHeight, (p0.z + destination.z) * 0.5f};
    // It ends where the last frame put it, just short of the destination.
    for (float elapsed = 0.0f; elapsed < duration; elapsed += eng::Time::deltaTime) {
        transform().SetPosition(BezierCurve::QuadraticCurve(p0, p1, destination, elapsed / duration));
        co_await eng::NextFrame{};
    }
    _flight = {};
    // Killing the tweens of a picked drop would also kill its move to the avatar, and FinishPick
    // with it.
    if (isPicked) co_return;
    eng::DOKill(transform());
    if (levitateOnComplete) Levitate();
}

void DropBase::Levitate() {
    eng::DOMoveY(transform(), transform().position().y + kHoverHeight, kHoverPeriod)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
}

void DropBase::PlayerPickUpDrop() {
    if (isPicked || !PLAYER) return;
    eng::DOKill(transform());
    StopRoutine(_flight);
    // A stopped routine never reaches its own reset, so isFlying would stay true without this.
    _flight = {};
    if (_collider) _collider->SetEnabled(false);
    isPicked = true;
    _restPosition = transform().position();
    // The avatar's position is read once, so the drop does not follow a moving avatar during the
    // 0.1 s.
    eng::DOMove(transform(), PLAYER->transform().position(), kPickFlight).SetEase(eng::Ease::InSine).OnComplete([this] {
        FinishPick();
    });
}

void DropBase::FinishPick() {
    if (!OnPickAction()) {
        // Nothing took it: back where it lay, to be picked up later.
        isPicked = false;
        if (_collider) _collider->SetEnabled(true);
        // isPicked has to be false by now, since JumpTo ignores a picked drop.
        JumpTo(_restPosition, true);
        return;
    }
    if (pickVFXPrefab)
        pickVFXPrefab.Instantiate(scene(), transform().position(), pickVFXPrefab->rootRotation(), GameParent());
    scene().Destroy(gameObject());
}

void DropBase::Dispawn() {
    if (isPicked || _dispawning) return;
    _dispawning = true;
    if (_trail) _trail->SetEnabled(false);
    // It swells to 1.2 in 0.15 s, shrinks to 0.2 over 0.5 s, and is destroyed after about 0.65 s.
    eng::Sequence s = eng::MakeSequence(&scene());
    s.Append(eng::DOScale(transform(), 1.2f, 0.15f).SetEase(eng::Ease::InBack))
        .Append(eng::DOScale(transform(), 0.2f, 0.5f).SetEase(eng::Ease::OutBack))
        .AppendCallback([this] { scene().Destroy(gameObject()); })
        .SetTarget(transform());
}

void DropBase::OnDestroy() {
    // The hover loops without end and the pick callback captures this, so neither may outlive the
    // drop.
    eng::DOKill(transform());
    OVBehaviour::OnDestroy();
}

bool HealingDrop::OnPickAction() {
    if (!DropBase::OnPickAction()) return false;
    if (PLAYER) PLAYER->Heal(static_cast<float>(healingPower));
    return true;
}

MergeGrid* ResourceDrop::Inventory() {
    return GridManager::Instance ? GridManager::Instance->GetGridInventory() : nullptr;
}

bool ResourceDrop::CheckCanPickupConditions(eng::Collider& /*playerCollider*/) {
    MergeGrid* inventory = Inventory();
    if (inventory && inventory->HasFreeSpace()) return true;
    FullGridIndicator::ShowIndicator(true);  // the avatar stands on it and finds no room
    return false;
}

bool ResourceDrop::OnPickAction() {
    MergeGrid* inventory = Inventory();
    // Space is tested again because the grid can fill during the flight to the avatar; a null
    // result makes FinishPick send the drop back.
    MergeGridObject* made = inventory && inventory->HasFreeSpace() ? inventory->Add(mergeFamily, tier) : nullptr;
    if (!made) {
        FullGridIndicator::ShowIndicator(true);
        return false;
    }
    // The cell it took was the last one: the full grid is shown instead of the "picked" notice.
    if (inventory->HasFreeSpace())
        onPickResourceDrop(dynamic_cast<MergeGridObjectMergeable*>(made));
    else
        FullGridIndicator::ShowIndicator(true);
    return true;
}

}  // namespace menagerie
