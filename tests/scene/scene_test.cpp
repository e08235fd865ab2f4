/*
 * Builds small scenes in code, steps them frame by frame and compares the hooks that ran, and
 * their order, with an expected list. Journal components write "tag:hook" lines into a log that
 * the test owns. Timing differs by operation: activating, deactivating and reparenting call their
 * hooks at once, while Destroy only marks its target and the removal happens at the end of the
 * frame. That is why the destruction tests run a frame, or end the scene, before they look at the
 * result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "scene_fixture.h"

using namespace eng;
using Lines = std::vector<std::string>;

TEST(SceneLifecycle, HooksRunInFrameOrder) {
    Lines log;  // outlives the scene, whose teardown still writes to it
    SceneFixture f;
    GameObject& g = f.scene.CreateObject("A");
    g.AddComponent<Journal>(&log, "a");
    EXPECT_EQ(log, (Lines{"a:Awake", "a:OnEnable"}));  // at once, before any frame
    f.Frames(2);
    // Two frames give two pairs of Update and LateUpdate but a single Start, which waits for the
    // first frame.
    EXPECT_EQ(log, (Lines{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:LateUpdate"}));
}

TEST(SceneLifecycle, InactiveObjectWaitsForActivationAndDeactivationDisables) {
    Lines log;  // outlives the scene, whose teardown still writes to it
    SceneFixture f;
    GameObject& parent = f.scene.CreateObject("P");
    GameObject& child = f.scene.CreateObject("C", &parent.transform());
    // Deactivated before the component is added, so even Awake is held back. The child's own flag
    // is still on; the inactive parent alone is enough.
    parent.SetActive(false);
    child.AddComponent<Journal>(&log, "c");
    f.Frames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(log, (Lines{"c:Awake", "c:OnEnable"}));
    f.Frames(1);
    log.clear();
    parent.SetActive(false);
    f.Frames(1);
    // The hook was already called by SetActive; the frame in between shows that an inactive object
    // receives nothing more.
    EXPECT_EQ(log, (Lines{"c:OnDisable"}));
    log.clear();
    parent.SetActive(true);
    f.Frames(1);
    EXPECT_EQ(log, (Lines{"c:OnEnable", "c:Update", "c:LateUpdate"}));  // Start only once
}

TEST(SceneLifecycle, DisabledComponentStillAwakesButNeverUpdates) {
    Lines log;  // outlives the scene, whose teardown still writes to it
    SceneFixture f;
    GameObject& g = f.scene.CreateObject("A");
    {
        // The batch holds the hooks back until its scope ends, which gives SetEnabled(false) time
        // to act. Outside a batch, AddComponent would have run Awake and OnEnable before
        // returning.
        Scene::LoadBatch batch(f.scene);
        g.AddComponent<Journal>(&log, "a").SetEnabled(false);
        EXPECT_TRUE(log.empty());  // held back while loading
    }
    EXPECT_EQ(log, (Lines{"a:Awake"}));
    f.Frames(1);
    EXPECT_EQ(log, (Lines{"a:Awake"}));
    g.GetComponent<Journal>()->SetEnabled(true);
    f.Frames(1);
    EXPECT_EQ(log, (Lines{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST(SceneDestroy, DeferredToEndOfFrameAndRefsEmptyAfter) {
    Lines log;  // outlives the scene, whose teardown still writes to it
    SceneFixture f;
    GameObject& parent = f.scene.CreateObject("P");
    GameObject& child = f.scene.CreateObject("C", &parent.transform());
    auto& pj = parent.AddComponent<Journal>(&log, "p");
    child.AddComponent<Journal>(&log, "c");
    // These references turn empty when their object is destroyed, whereas parent, child and pj
    // must not be touched after that frame.
    Ref<GameObject> childRef = child;
    Ref<Journal> journalRef = pj;
    f.Frames(1);
    log.clear();

    // Destroys its target in the middle of a frame. The target is cleared afterwards because the
    // object is gone by the next Update, and using the pointer then would reach freed memory.
    struct Killer : Component {
        GameObject* target = nullptr;
        void Update() override {
            if (target) {
                scene().Destroy(*target);
                EXPECT_TRUE(target->IsDestroyed());
                EXPECT_EQ(target->name(), "P");  // still answers this frame
                target = nullptr;
            }
        }
    };
    f.scene.CreateObject("K").AddComponent<Killer>().target = &parent;
    f.Frames(1);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(journalRef);
    EXPECT_EQ(f.scene.Find("/P"), nullptr);
    // Updates that frame, then disable hooks for the whole tree, then destroy hooks.
    EXPECT_EQ(log, (Lines{"p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate", "p:OnDisable", "c:OnDisable",
                          "p:OnDestroy", "c:OnDestroy"}));
    // Only K is left: destroying P took its child C along.
    EXPECT_EQ(f.scene.objectCount(), 1u);
}

TEST(SceneDestroy, AChildAndThenItsParentInOneFrameGoOnce) {
    Lines log;  // outlives the scene, whose teardown still writes to it
    for (bool sceneEnds : {false, true}) {
        log.clear();
        {
            SceneFixture f;
            GameObject& parent = f.scene.CreateObject("P");
            GameObject& child = f.scene.CreateObject("C", &parent.transform());
            child.AddComponent<Journal>(&log, "c");
            f.Frames(1);
            log.clear();
            // The child is marked first and is then also part of its parent's tree, so it is
            // reached twice but must get its destroy hook once. With sceneEnds set, the scene is
            // torn down while this destruction is still pending.
            f.scene.Destroy(child);
            if (!sceneEnds) {
                f.scene.Destroy(parent);
                f.Frames(1);
                EXPECT_EQ(f.scene.objectCount(), 0u);
            }
        }
        // Counted outside the inner scope, because in the second round the hook runs in the
        // fixture's destructor.
        EXPECT_EQ(std::count(log.begin(), log.end(), "c:OnDestroy"), 1) << sceneEnds;
    }
}

TEST(SceneDestroy, DestroyFromDestroyHookAndSceneTeardownRunHooks) {
    Lines log;
    {
        SceneFixture f;
        // Asks for another destruction while destructions are being carried out, so the scene has
        // to accept new entries during that step.
        struct Chain : Component {
            GameObject* next = nullptr;
            void OnDestroy() override {
                if (next) scene().Destroy(*next);
            }
        };
        GameObject& a = f.scene.CreateObject("A");
        GameObject& b = f.scene.CreateObject("B");
        b.AddComponent<Journal>(&log, "b");
        a.AddComponent<Chain>().next = &b;
        f.scene.Destroy(a);
        f.Frames(1);
        // One frame was enough for both: B, marked from A's hook, is removed in the same
        // end-of-frame step and not a frame later.
        EXPECT_EQ(f.scene.objectCount(), 0u);
        // No frame runs after this, so z never gets Start or Update, yet the teardown still owes
        // it OnDisable and OnDestroy.
        f.scene.CreateObject("Z").AddComponent<Journal>(&log, "z");
    }
    // B is destroyed by A's destroy hook, so it lived through that whole frame.
    EXPECT_EQ(log, (Lines{"b:Awake", "b:OnEnable", "b:Start", "b:Update", "b:LateUpdate", "b:OnDisable", "b:OnDestroy",
                          "z:Awake", "z:OnEnable", "z:OnDisable", "z:OnDestroy"}));
}

TEST(SceneDestroy, ComponentAloneIsRemoved) {
    Lines log;  // outlives the scene, whose teardown still writes to it
    SceneFixture f;
    GameObject& g = f.scene.CreateObject("A");
    auto& j = g.AddComponent<Journal>(&log, "a");
    // Takes the component overload: the object g stays in the scene and can be asked for its
    // components afterwards.
    f.scene.Destroy(j);
    f.Frames(1);
    EXPECT_EQ(g.GetComponent<Journal>(), nullptr);
    EXPECT_EQ(log.back(), "a:OnDestroy");
    EXPECT_EQ(f.scene.componentCount(), 0u);
}

struct Marker : Component {
    int id = 0;
};
// Derives from Marker to show that a lookup by base type finds it too, while a lookup by
// OtherMarker ignores plain Markers.
struct OtherMarker : Marker {};

TEST(SceneLookup, SelfChildrenParentsAndPaths) {
    SceneFixture f;
    GameObject& root = f.scene.CreateObject("Root");
    GameObject& mid = f.scene.CreateObject("Mid", &root.transform());
    GameObject& leaf = f.scene.CreateObject("Leaf", &mid.transform());
    GameObject& hidden = f.scene.CreateObject("Hidden", &root.transform());
    leaf.AddComponent<Marker>().id = 1;
    hidden.AddComponent<OtherMarker>().id = 2;
    root.AddComponent<Marker>().id = 3;
    // Lookups pass over inactive objects unless given true, so from here on the two forms give
    // different answers.
    hidden.SetActive(false);

    EXPECT_EQ(root.GetComponent<Marker>()->id, 3);
    EXPECT_EQ(mid.GetComponentInChildren<Marker>()->id, 1);
    // The search includes the object it starts from: Root and Leaf make 2, and with true the
    // OtherMarker on Hidden makes 3.
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 2u);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 3u);
    EXPECT_EQ(root.GetComponentInChildren<OtherMarker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<OtherMarker>(true)->id, 2);
    EXPECT_EQ(leaf.GetComponentInParent<Marker>()->id, 1);
    // Mid has no Marker, so the search climbs to Root; Leaf above finds its own before looking any
    // higher.
    EXPECT_EQ(mid.GetComponentInParent<Marker>()->id, 3);
    EXPECT_EQ(hidden.GetComponentInParent<Marker>()->id, 3);  // inactive self skipped, active parent seen
    EXPECT_EQ(hidden.GetComponentInParent<Marker>(true)->id, 2);
    EXPECT_EQ(leaf.Path(), "/Root/Mid/Leaf");
    EXPECT_EQ(f.scene.Find("/Root/Mid/Leaf"), &leaf);
    // The leading slash is optional, and a path reaches inactive objects as well.
    EXPECT_EQ(f.scene.Find("Root/Hidden"), &hidden);
    EXPECT_EQ(f.scene.Find("/Root/Nope"), nullptr);
    EXPECT_EQ(f.scene.FindByName("Leaf"), &leaf);
    EXPECT_EQ(f.scene.FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(f.scene.FindObjectsOfType<Marker>(true).size(), 3u);
}

TEST(SceneLookup, ReparentingMovesActivationAndRoots) {
    Lines log;  // outlives the scene, whose teardown still writes to it
    SceneFixture f;
    GameObject& off = f.scene.CreateObject("Off");
    off.SetActive(false);
    GameObject& g = f.scene.CreateObject("G");
    g.AddComponent<Journal>(&log, "g");
    EXPECT_EQ(f.scene.roots().size(), 2u);
    // Moving under an inactive parent switches G off as SetActive would, and takes it out of the
    // list of roots.
    g.transform().SetParent(&off.transform());
    EXPECT_FALSE(g.activeInHierarchy());
    EXPECT_EQ(log.back(), "g:OnDisable");
    EXPECT_EQ(f.scene.roots().size(), 1u);
    g.transform().SetParent(nullptr);
    EXPECT_TRUE(g.activeInHierarchy());
    EXPECT_EQ(log.back(), "g:OnEnable");
    EXPECT_EQ(f.scene.roots().size(), 2u);
}

TEST(SceneSystems, CreatedOnceAndCalledInFrameOrder) {
    // Notes each system callback under a short name, so that one frame's order can be compared as
    // a list.
    struct Probe : SceneSystem {
        explicit Probe(Scene& s) : SceneSystem(s) {}
        std::vector<std::string> calls;
        void FixedStep(float) override { calls.push_back("fixed"); }
        void AfterFixedStep() override { calls.push_back("reports"); }
        void Update() override { calls.push_back("update"); }
        void AfterRoutines() override { calls.push_back("tweens"); }
        void LateUpdate() override { calls.push_back("late"); }
        void EndOfFrame() override { calls.push_back("end"); }
    };
    SceneFixture f;
    Probe& p = f.scene.GetSystem<Probe>();
    // The same address proves that the first call created the system and the second one only
    // returned it.
    EXPECT_EQ(&p, &f.scene.GetSystem<Probe>());
    // A frame of 0.02 s is just long enough for one fixed step, so "fixed" and "reports" appear
    // once each.
    f.app.Frame(0.02f);
    EXPECT_EQ(p.calls, (Lines{"fixed", "reports", "update", "tweens", "late", "end"}));
    p.calls.clear();
    Time::timeScale = 0.0f;
    f.app.Frame(0.02f);
    EXPECT_EQ(p.calls, (Lines{"update", "tweens", "late", "end"}));  // no fixed step on frozen time
}

TEST(SceneApp, PauseAndQuitReachComponents) {
    SceneFixture f;
    struct Listener : Component {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto& l = f.scene.CreateObject("L").AddComponent<Listener>();
    int commits = 0;
    // Fires for pausing and for resuming but not for quitting, which makes 2 in total. The
    // repeated Pause and Quit below must have no effect.
    f.app.onPause.ConnectForever([&](bool) { ++commits; });
    f.app.Pause();
    f.app.Pause();
    f.app.Resume();
    f.app.Quit();
    f.app.Quit();
    EXPECT_EQ(l.seen, (Lines{"pause", "resume", "quit"}));
    EXPECT_EQ(commits, 2);
    EXPECT_TRUE(f.scene.quitting());
}

TEST(SceneLookup, RootsKeepTheirOrderThroughTeardownAndReparenting) {
    SceneFixture f;
    // Keeps plain pointers by creation order. Once B and D are destroyed, g[1] and g[3] dangle and
    // must not be used.
    std::vector<GameObject*> g;
    for (const char* name : {"A", "B", "C", "D", "E"}) g.push_back(&f.scene.CreateObject(name));
    auto names = [&] {
        Lines out;
        for (Transform* r : f.scene.roots()) out.push_back(r->gameObject().name());
        return out;
    };
    // Takes out positions 1 and 3 of five in the same frame; the remaining roots have to close up
    // without changing places.
    f.scene.Destroy(*g[1]);
    f.scene.Destroy(*g[3]);
    f.Frames(1);
    EXPECT_EQ(names(), (Lines{"A", "C", "E"}));
    g[0]->transform().SetParent(&g[4]->transform());  // no longer a root
    g[0]->transform().SetParent(nullptr);             // a root again, now the last
    EXPECT_EQ(names(), (Lines{"C", "E", "A"}));
    EXPECT_EQ(f.scene.FindByName("A"), g[0]);
    f.scene.Destroy(*g[2]);  // the first root goes: the others still answer, in order
    f.Frames(1);
    EXPECT_EQ(names(), (Lines{"E", "A"}));
    EXPECT_EQ(f.scene.Find("/E"), g[4]);
}

TEST(SceneLookup, ObjectsOfTypeFollowsAddsActivationAndTeardown) {
    struct KeptMarker : Component {};
    SceneFixture f;
    GameObject& a = f.scene.CreateObject("A");
    a.AddComponent<KeptMarker>();
    // The address is kept to show that later calls return the same list, updated in place, and not
    // a new one each time.
    const std::vector<KeptMarker*>* first = &f.scene.ObjectsOfType<KeptMarker>();
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(&f.scene.ObjectsOfType<KeptMarker>(), first);  // kept, not rebuilt into a new list
    GameObject& b = f.scene.CreateObject("B");
    KeptMarker& onB = b.AddComponent<KeptMarker>();
    EXPECT_EQ(f.scene.ObjectsOfType<KeptMarker>().size(), 2u);
    // Leaves the default list but stays in the one that includes inactive objects.
    b.SetActive(false);
    EXPECT_EQ(f.scene.ObjectsOfType<KeptMarker>().size(), 1u);
    EXPECT_EQ(f.scene.ObjectsOfType<KeptMarker>(true).size(), 2u);
    b.SetActive(true);
    // Switching B back on puts it at the end of the list.
    EXPECT_EQ(f.scene.ObjectsOfType<KeptMarker>().back(), &onB);
    f.scene.Destroy(a);
    f.Frames(1);
    // A pointer to the destroyed component left in the kept list would dangle, so the list has to
    // drop it during the teardown.
    EXPECT_EQ(f.scene.ObjectsOfType<KeptMarker>(), (std::vector<KeptMarker*>{&onB}));
}

// The inspector's frame graph: each phase's time lands in its own slot, and only while watched.
TEST(FramePhaseTimesTest, APhaseTakesItsOwnTimeAndNothingIsKeptUnwatched) {
    // sleep_for waits at least the time given, so 3 ms is a firm lower bound for the phase it runs
    // in.
    struct Slow : eng::Component {
        void LateUpdate() override { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }
    };
    SceneFixture f;
    f.scene.CreateObject("slow").AddComponent<Slow>();
    eng::FramePhaseTimes times;
    // A marker value: any write during the unwatched frame would replace it or add to it.
    times.ms[eng::FramePhaseTimes::Update] = 99.0;
    f.Frames(1);
    EXPECT_EQ(times.ms[eng::FramePhaseTimes::Update], 99.0) << "nothing written while nobody watches";
    // The app is given a plain pointer, so times has to stay alive for as long as watched frames
    // run.
    f.app.phaseTimes = &times;
    f.Frames(1);
    EXPECT_GE(times.ms[eng::FramePhaseTimes::LateUpdate], 3.0);
    // The 99 from before serves a second time: had the new time been added to it, the slot would
    // be far above 3.
    EXPECT_LT(times.ms[eng::FramePhaseTimes::Update], 3.0) << "a fresh frame starts from zero";
}
