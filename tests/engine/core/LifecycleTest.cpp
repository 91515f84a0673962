/*
 * Pins down when and in what order the engine calls component hooks, and how objects behave when
 * they are activated, reparented, destroyed or carried over to another scene. Test components
 * write "label.Hook" through Record into the fixture's list, and a test drives the engine with
 * Step and compares the whole list. Hooks may fire as soon as a component lands on an active
 * object, so labels and clears of the list have to be placed with care. The last tests leave the
 * list aside and check transform arithmetic.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace {

// AddComponent builds components without arguments, so they reach the running test's list through
// this global. It is set in SetUp and null outside a test.
std::vector<std::string>* g_calls = nullptr;

// Does nothing while no list is set, so a hook that runs after TearDown leaves no entry.
void Record(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

class Recorder : public Component {
public:
    std::string label = "r";
    // Runs after OnFrame has been recorded, so whatever the action causes appears behind that
    // entry.
    std::function<void(Recorder*)> onUpdate;

protected:
    void OnCreate() override { Record(label + ".OnCreate"); }
    void OnEnable() override { Record(label + ".OnEnable"); }
    void OnStart() override { Record(label + ".OnStart"); }
    void OnFrame() override {
        Record(label + ".OnFrame");
        if (onUpdate) onUpdate(this);
    }
    void OnFixedStep() override { Record(label + ".OnFixedStep"); }
    void OnLateFrame() override { Record(label + ".OnLateFrame"); }
    void OnDisable() override { Record(label + ".OnDisable"); }
    void OnDestroy() override { Record(label + ".OnDestroy"); }
};

// Components that use one hook each, or none but their start.
class FrameOnly : public Component {
public:
    std::string label;
    std::function<void()> onFrame;

protected:
    void OnStart() override { Record(label + ".OnStart"); }
    void OnFrame() override {
        Record(label + ".OnFrame");
        if (onFrame) onFrame();
    }
};
class LateOnly : public Component {
public:
    std::string label;

protected:
    void OnStart() override { Record(label + ".OnStart"); }
    void OnLateFrame() override { Record(label + ".OnLateFrame"); }
};
class StartOnly : public Component {
public:
    std::string label;

protected:
    void OnStart() override { Record(label + ".OnStart"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    // Puts the object's own active flag back as it was. On an active object OnCreate and OnEnable
    // therefore run inside the second SetActive, before Add returns; on an inactive one they keep
    // waiting.
    Recorder* Add(GameObject* go, const std::string& label) {
        // Label must be set before OnCreate, so build inactive first.
        bool was = go->activeSelf();
        go->SetActive(false);
        auto* r = go->AddComponent<Recorder>();
        r->label = label;
        go->SetActive(was);
        return r;
    }
    // Declared before the engine, so it is destroyed after it.
    std::vector<std::string> calls;
    Engine engine;
};

TEST_F(LifecycleTest, CreatedThenEnabledThenStartedBeforeFirstFrame) {
    GameObject* go = GameObject::Create("a");
    Add(go, "a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnCreate", "a.OnEnable"}));
    // No OnFixedStep is expected below, so a step of 0.016 must stay under the default fixed
    // delta.
    engine.Step(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnCreate", "a.OnEnable", "a.OnStart", "a.OnFrame", "a.OnLateFrame"}));
}

// Each hook reaches the components that use it, in creation order, frame after frame; one that
// is activated during a frame starts at its own turn in that frame.
TEST_F(LifecycleTest, HooksKeepCreationOrderWhateverEachComponentUses) {
    // With a fixed delta this large the short steps below never add up to a fixed step, which
    // keeps d.OnFixedStep out of the expected lists.
    engine.SetFixedDeltaTime(1000);
    auto* a = GameObject::Create("a")->AddComponent<FrameOnly>();
    a->label = "a";
    // Created second but left inactive. When it wakes in the last step its turn is still the one
    // after a, so e.OnStart falls between a.OnFrame and d.OnFrame.
    GameObject* later = GameObject::Create("e");
    later->SetActive(false);
    later->AddComponent<StartOnly>()->label = "e";
    GameObject::Create("b")->AddComponent<StartOnly>()->label = "b";
    GameObject::Create("c")->AddComponent<LateOnly>()->label = "c";
    Add(GameObject::Create("d"), "d");
    // Drops d's OnCreate and OnEnable, which ran while it was being added.
    calls.clear();
    engine.Step(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnStart", "b.OnStart", "c.OnStart", "d.OnStart", "a.OnFrame",
                                               "d.OnFrame", "c.OnLateFrame", "d.OnLateFrame"}));
    for (int i = 0; i < 3; ++i) {
        calls.clear();
        engine.Step(0.01f);
        EXPECT_EQ(calls, (std::vector<std::string>{"a.OnFrame", "d.OnFrame", "c.OnLateFrame", "d.OnLateFrame"}));
    }
    // Runs inside a's OnFrame, so the activation happens in the middle of the engine's pass over
    // the components.
    a->onFrame = [&] { later->SetActive(true); };
    calls.clear();
    engine.Step(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnFrame", "e.OnStart", "d.OnFrame", "c.OnLateFrame", "d.OnLateFrame"}));
}

TEST_F(LifecycleTest, FirstFixedStepComesAfterStart) {
    // The step equals the fixed delta, so exactly one fixed step falls due in the very first
    // frame, the case where it could run ahead of OnStart.
    engine.SetFixedDeltaTime(0.02f);
    Add(GameObject::Create("a"), "a");
    calls.clear();
    engine.Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnStart", "a.OnFixedStep", "a.OnFrame", "a.OnLateFrame"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationBeforeCreate) {
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->label = "a";
    engine.Step(0.016f);
    EXPECT_TRUE(calls.empty());
    // Activation runs the two waiting hooks at once, inside SetActive; OnStart is not among them
    // and waits for a step.
    go->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnCreate", "a.OnEnable"}));
}

TEST_F(LifecycleTest, DisablingParentDisablesChildrenAndReenablesThem) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent);
    GameObject* hidden = GameObject::Create("h", parent);
    Add(child, "c");
    // Switched off by its own flag before the recorder is added, so h records nothing here, and
    // the parent coming back must not wake it.
    hidden->SetActive(false);
    Add(hidden, "h");
    calls.clear();

    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own flag and ignores the parent; activeInHierarchy also needs the
    // parents to be active. Keeping the two apart is what lets the child return by itself.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));

    calls.clear();
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnEnable"}));
    EXPECT_FALSE(hidden->activeInHierarchy());
}

TEST_F(LifecycleTest, DestroyDuringFrameTakesEffectAtEndOfFrame) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Recorder* ra = Add(a, "a");
    Add(b, "b");
    Ref<GameObject> refB = b;
    // Called from a's OnFrame, before b has had its turn. The object is still there until the
    // frame ends, which is why b.OnDisable and b.OnDestroy follow a.OnLateFrame in the expected
    // list.
    ra->onUpdate = [&](Recorder*) { GameObject::Destroy(refB.get()); };
    calls.clear();
    engine.Step(0.016f);
    // Every OnStart comes before the frame's first OnFrame; b's OnFrame would come after a's, so
    // it is skipped.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnStart", "b.OnStart", "a.OnFrame", "a.OnLateFrame", "b.OnDisable",
                                             "b.OnDestroy"}));
    EXPECT_EQ(refB.get(), nullptr);
}

TEST_F(LifecycleTest, WeakHandlesAnswerGoneAfterDestroy) {
    GameObject* a = GameObject::Create("a");
    GameObject* child = GameObject::Create("child", a);
    Recorder* r = Add(child, "c");
    Ref<GameObject> ra = a, rc = child;
    Ref<Recorder> rr = r;
    EXPECT_EQ(rr.get(), r);
    // Only the top object is named, yet its child and the child's component go with it, so all
    // three handles read null right after the call.
    GameObject::Destroy(a);  // outside a frame: at once
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_EQ(rc.get(), nullptr);
    EXPECT_EQ(rr.get(), nullptr);
    // A handle that was never set reads the same as one whose target is gone.
    Ref<GameObject> never;
    EXPECT_EQ(never.get(), nullptr);
}

TEST_F(LifecycleTest, DestroyComponentKeepsObject) {
    GameObject* a = GameObject::Create("a");
    Recorder* r = Add(a, "a");
    Ref<Recorder> rr = r;
    GameObject::Destroy(r);
    EXPECT_EQ(rr.get(), nullptr);
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    engine.Step(0.016f);
    // Still the last entry after a whole step, so the removed component received neither OnStart
    // nor OnFrame.
    EXPECT_EQ(calls.back(), "a.OnDestroy");
}

TEST_F(LifecycleTest, ChildrenLookupAndSiblingOrder) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", root);
    GameObject* deep = GameObject::Create("deep", b);
    // A slash in the path goes down one level: first the child b of root, then deep below b.
    EXPECT_EQ(root->Find("b/deep"), deep);
    EXPECT_EQ(root->Find("a"), a);
    EXPECT_EQ(root->Find("missing"), nullptr);
    EXPECT_EQ(root->GetChild(1), b);
    // Moves a from index 0 to 1, which shifts b down to 0.
    a->SetAsLastSibling();
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    EXPECT_EQ(root->GetChild(0), b);
    // Makes b a top-level object; its own child deep moves along with it.
    b->SetParent(nullptr);
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->Find("deep"), deep);
}

TEST_F(LifecycleTest, ReplacingScenesKeepsSurvivorsAndTellsListeners) {
    GameObject* keep = GameObject::Create("keep");
    keep->SetSurvivesSceneLoads();
    GameObject* gone = GameObject::Create("gone");
    Ref<GameObject> rk = keep, rg = gone;
    std::vector<std::string> unloaded;
    // The listener is given the name of the scene that went away, here the one the engine started
    // with, not the name of the new one.
    engine.AddSceneUnloadedListener([&](const std::string& n) { unloaded.push_back(n); });
    engine.ReplaceScenes("Next");
    EXPECT_EQ(rk.get(), keep);
    EXPECT_TRUE(keep->survivesSceneLoads());
    EXPECT_EQ(rg.get(), nullptr);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Untitled"}));
    EXPECT_EQ(engine.ActiveScene()->name(), "Next");
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPositionOrLocalPosition) {
    GameObject* a = GameObject::Create("a");
    a->transform().SetAnchoredPosition({100, 50});
    a->transform().SetLocalScale({2, 2, 1});
    GameObject* c = GameObject::Create("c");
    c->transform().SetAnchoredPosition({300, 250});
    // Keeping the world position means recomputing the local values: a sits at x 100 with scale 2,
    // so c at world x 300 gets local x (300 - 100) / 2 = 100, and its scale of 1 becomes 1 / 2 =
    // 0.5.
    c->SetParent(a, true);
    EXPECT_FLOAT_EQ(c->transform().position().x, 300);
    EXPECT_FLOAT_EQ(c->transform().localPosition().x, 100);
    EXPECT_FLOAT_EQ(c->transform().localScale().x, 0.5f);
    // With false the local numbers are carried over as they are, so x stays 100 and does not go
    // back to 300.
    c->SetParent(nullptr, false);
    EXPECT_FLOAT_EQ(c->transform().localPosition().x, 100);
}

TEST_F(LifecycleTest, RectAnchorsPivotAndLocalPosition) {
    GameObject* parent = GameObject::Create("p");
    parent->transform().SetSizeDelta({1000, 800});
    GameObject* c = GameObject::Create("c", parent);
    c->transform().SetAnchors({0, 1}, {0, 1});  // top left
    c->transform().SetPivot({0, 1});
    c->transform().SetSizeDelta({200, 100});
    // The offset counts from the anchor point to the child's pivot: -500 + 10 = -490 and 400 - 20
    // = 380. Both anchors coincide, so the position does not depend on the child's size.
    c->transform().SetAnchoredPosition({10, -20});
    // Parent pivot is its centre: top-left is (-500, 400).
    EXPECT_EQ(c->transform().localPosition(), Vector3(-490, 380, 0));
    // The same relation backwards: 0 - (-500) = 500 and 0 - 400 = -400.
    c->transform().SetLocalPosition({0, 0, 0});
    EXPECT_EQ(c->transform().anchoredPosition(), Vector2(500, -400));
    GameObject* s = GameObject::Create("s", parent);
    // The first and third margins shrink the width, 1000 - 10 - 30 = 960, and the second and
    // fourth the height, 800 - 20 - 40 = 740.
    s->transform().StretchToParent(10, 20, 30, 40);
    EXPECT_EQ(s->transform().rect().size(), Vector2(960, 740));
}

}  // namespace
