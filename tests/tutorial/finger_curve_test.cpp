// The tutorial's finger curve: it ends after its duration even when the destination keeps moving
// away, leaves the finger where the last frame put it, and ends at once when the destination goes.
#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "core/time.h"
#include "game/tutorial/game_tutorial.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace menagerie {
namespace {

class Host : public eng::Component {};

struct CurveWorld {
    std::unique_ptr<eng::Scene> scene = std::make_unique<eng::Scene>("FingerCurve");
    std::unique_ptr<eng::App> app;
    eng::GameObject* finger = nullptr;
    eng::GameObject* target = nullptr;
    Host* host = nullptr;
    int ended = 0;
    float endedAt = -1.0f;

    CurveWorld() {
        eng::Time::Reset();
        app = std::make_unique<eng::App>(*scene);
        finger = &scene->CreateObject("Finger");
        target = &scene->CreateObject("Target");
        target->transform().SetPosition({4.0f, 0.0f, 0.0f});
        host = &scene->CreateObject("Host").AddComponent<Host>();
    }
    void Fly(float duration) {
        host->StartRoutine(GameTutorial::BezierTrajectory(eng::Ref<eng::GameObject>(finger),
                                                          eng::Ref<eng::GameObject>(target), duration, [this] {
                                                              ++ended;
                                                              endedAt = eng::Time::time;
                                                          }));
    }
    // One frame of 1/60 s; the target moves `away` further along x first.
    void Frame(float away = 0.0f) {
        // Only a moving target is touched: one test destroys it.
        if (away != 0.0f) target->transform().SetPosition(target->transform().position() + eng::vec3(away, 0.0f, 0.0f));
        app->Frame(1.0 / 60.0);
    }
};

TEST(FingerCurve, EndsAfterItsDurationWhileTheDestinationMovesAwayWithoutSnappingOntoIt) {
    CurveWorld w;
    w.Fly(1.0f);
    float highest = 0.0f;
    for (int i = 0; i < 90 && !w.ended; ++i) {
        w.Frame(0.1f);
        highest = std::max(highest, w.finger->transform().position().y);
    }
    ASSERT_EQ(w.ended, 1);
    // Its first step comes on the frame after the start, and the sum of frame times may fall a
    // hair short of 1: within two frames of one second, never when it catches up.
    EXPECT_NEAR(w.endedAt, 1.0f, 2.5f / 60.0f) << "after one second, not when it catches the target";
    // The curve rises towards its control point 3 units above the start, and halfway is at 1.5.
    EXPECT_GT(highest, 1.4f);
    EXPECT_LT(highest, 1.6f);
    const eng::vec3 end = w.finger->transform().position();
    const eng::vec3 goal = w.target->transform().position();
    EXPECT_GT(glm::distance(end, goal), 0.05f) << "the last frame's place is kept, not forced onto the target";
    EXPECT_LT(glm::distance(end, goal), 0.6f);
    for (int i = 0; i < 10; ++i) w.Frame();
    EXPECT_EQ(w.ended, 1) << "once";
}

TEST(FingerCurve, EndsAtOnceWhenTheDestinationIsGone) {
    CurveWorld w;
    w.Fly(1.0f);
    for (int i = 0; i < 10; ++i) w.Frame();
    EXPECT_EQ(w.ended, 0);
    w.scene->Destroy(*w.target);
    w.Frame();  // the target goes at the end of this frame
    const eng::vec3 before = w.finger->transform().position();
    w.Frame();
    EXPECT_EQ(w.ended, 1);
    EXPECT_LT(w.endedAt, 0.3f);
    EXPECT_EQ(w.finger->transform().position(), before) << "it stops where it was";
}

}  // namespace
}  // namespace menagerie
