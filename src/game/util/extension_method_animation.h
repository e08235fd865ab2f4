// Show, hide and jump shortcuts for world objects and menus.
#pragma once
#include <functional>

#include "core/math.h"
#include "routine/routine.h"

namespace eng {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace eng

namespace menagerie {

namespace ExtensionMethodAnimation {

// The scale of a shown object when none is given.
inline const eng::vec3 NORMAL_SCALE{1.0f, 1.0f, 1.0f};

// Grows the object from 0 to `normalScale` (NORMAL_SCALE when zero) after activating it, or
// shrinks it to 0 and leaves it active; 0.35 s, the tweens' default ease. Stops the running
// tweens of its transform first. `onComplete` runs at the end.
void SetActiveAnimated(eng::GameObject& that, bool active, const eng::vec3& normalScale = eng::vec3(0.0f),
                       std::function<void()> onComplete = {});

// Fades the image's (or label's) alpha from 0 up to 1, keeping its colour, or down to 0; 0.35 s.
// Stops the widget's running tweens first; the object is neither activated nor deactivated.
void SetActiveFadeImage(eng::Image& that, bool active, std::function<void()> onComplete = {});
void SetActiveFadeTMP(eng::Text& that, bool active, std::function<void()> onComplete = {});

// A timed routine (start it on a component) that flies `that` along a quadratic arc `jumpHeight`
// above its start to `target`, following the target as it moves, for `jumpTime` seconds of game
// time; then sets `that` active or not (`activeEnd`) and runs `action`. It is not snapped onto
// the target at the end. Stops at once if `that` goes away; a target that goes away is flown
// to where it was last.
eng::Routine JumpIn(eng::Transform& that, eng::Transform& target, float jumpTime, float jumpHeight, bool activeEnd,
                    std::function<void()> action = {});

}  // namespace ExtensionMethodAnimation

}  // namespace menagerie
