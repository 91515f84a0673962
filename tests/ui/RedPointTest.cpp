/*
 * Tests the counters kept for the kinds of red point and the badges that show them. A change made
 * through RedPointNotify reaches the badges subscribed to that kind; an enabled badge adds up its
 * kinds, shows or hides its group and writes its text. The counters are reached through static
 * calls and belong to no badge, so they keep counting while a badge is disabled or destroyed. The
 * last tests come in from other sides: kinds read from JSON, and counters changed by a trigger
 * component or a template's button.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/JsonFieldBinder.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "support/LogCapture.h"
#include "ui/framework/RedpointNode.h"
#include "ui/framework/WidgetComponents.h"

namespace {

class RedPointTest : public ::testing::Test {
  protected:
    // The counters do not live in the fixture, so both kinds are initialised before each test; the
    // exact counts expected below rely on a start at zero.
    void SetUp() override {
        for (ERedPointItem item : {ERedPointItem::AutoTap, ERedPointItem::UpReward})
            RedPointNotify::Init(item);
    }
    // A badge with its group and number, subscribed to the kinds given.
    RedpointNode* MakeBadge(std::vector<ERedPointItem> kinds) {
        GameObject* button = GameObject::Create("Button");
        // The button stays inactive while the badge is put together, so the node is first enabled
        // with its kinds, group and text already set. The group is a child of the button: hiding
        // it leaves the node's own object active and able to show it again.
        button->SetActive(false);
        GameObject* group = GameObject::Create("RedPoint", button);
        RedpointNode* node = button->AddComponent<RedpointNode>();
        node->Subscribe = std::move(kinds);
        node->RedpointGroup = group;
        node->CountText = GameObject::Create("Count", group)->AddComponent<Text>();
        button->SetActive(true);
        return node;
    }
    // Reads the group's own flag, so the answer does not depend on whether the button above it is
    // active.
    static bool Shown(RedpointNode* n) { return n->RedpointGroup->activeSelf(); }

    Engine engine;
};

// One badge runs through the cases in order, so each also proves a change from the case before. A
// sum of 1 shows "!", a larger one its number (2 + 3 gives "5"), and a sum of 0 or -1 hides the
// group, with the text back at "!".
TEST_F(RedPointTest, TheBadgeShowsTheSumOfItsKinds) {
    RedpointNode* both = MakeBadge({ERedPointItem::AutoTap, ERedPointItem::UpReward});
    struct Case {
        int autoTap, upReward;
        bool shown;
        const char* text;
    } cases[] = {
        {1, 0, true, "!"}, {2, 3, true, "5"}, {0, 0, false, "!"}, {-1, 0, false, "!"}, {1, 1, true, "2"},
    };
    for (const Case& c : cases) {
        RedPointNotify::SetMark(ERedPointItem::AutoTap, c.autoTap);
        RedPointNotify::SetMark(ERedPointItem::UpReward, c.upReward);
        EXPECT_EQ(Shown(both), c.shown) << c.autoTap << "+" << c.upReward;
        EXPECT_EQ(both->CountText->text(), c.text) << c.autoTap << "+" << c.upReward;
    }
}

TEST_F(RedPointTest, AddMarkStopsAtZeroAndSetMarkStoresAnything) {
    RedpointNode* badge = MakeBadge({ERedPointItem::UpReward});
    RedPointNotify::AddMark(ERedPointItem::UpReward, 2);
    EXPECT_TRUE(Shown(badge));
    // 2 - 5 would be -3, but AddMark stops at 0.
    RedPointNotify::AddMark(ERedPointItem::UpReward, -5);
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::UpReward), 0);
    EXPECT_FALSE(Shown(badge));

    RedPointNotify::SetMark(ERedPointItem::UpReward, -1);
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::UpReward), -1);
    EXPECT_FALSE(Shown(badge));
    // The stop applies to the result and not to the starting value: -1 + 3 is 2, where raising -1
    // to 0 first would give 3.
    RedPointNotify::AddMark(ERedPointItem::UpReward, 3);  // from -1: 2
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::UpReward), 2);
    RedPointNotify::ClearMark(ERedPointItem::UpReward);
    EXPECT_FALSE(Shown(badge));
}

TEST_F(RedPointTest, BadgesFollowOnlyTheirKindsAndCatchUpWhenEnabled) {
    RedpointNode* none = MakeBadge({});
    RedpointNode* autoTap = MakeBadge({ERedPointItem::AutoTap});
    RedPointNotify::SetMark(ERedPointItem::UpReward, 4);
    EXPECT_FALSE(Shown(none));
    EXPECT_FALSE(Shown(autoTap));

    // While inactive it does not refresh; enabling it brings it up to date.
    autoTap->gameObject()->SetActive(false);
    RedPointNotify::AddMark(ERedPointItem::AutoTap, 3);
    autoTap->gameObject()->SetActive(true);
    EXPECT_TRUE(Shown(autoTap));
    EXPECT_EQ(autoTap->CountText->text(), "3");

    // A destroyed badge stops listening.
    GameObject::DestroyImmediate(autoTap->gameObject());
    // The counter still held 3, so it reaches 4 with no badge left to show it. The autoTap pointer
    // is dead from here on, which is why only the counter is checked.
    RedPointNotify::AddMark(ERedPointItem::AutoTap, 1);
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::AutoTap), 4);
}

TEST_F(RedPointTest, TemplatesNameTheKindsABadgeSubscribesTo) {
    // Binding needs no GameObject. A kind may be given by name or by number, 0 being AutoTap, and
    // the order of the list is kept.
    RedpointNode node;
    nlohmann::json fields = {{"Subscribe", {"UpReward", 0}}};
    JsonFieldBinder binder(fields, "templates/Badge.json", "/components/0");
    node.BindFields(binder);
    EXPECT_TRUE(binder.ok());
    EXPECT_EQ(node.Subscribe, (std::vector<ERedPointItem>{ERedPointItem::UpReward, ERedPointItem::AutoTap}));

    LogCapture log;
    nlohmann::json bad = {{"Subscribe", {"Daily"}}};
    JsonFieldBinder refused(bad, "templates/Badge.json", "/components/0");
    // The same node is bound again, so its two kinds from the good list show that a refused list
    // replaces nothing. The log capture starts after the good binding and counts the error of this
    // one alone.
    node.BindFields(refused);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(node.Subscribe.size(), 2u);  // left as it was
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(RedPointTest, TriggerComponentChangesItsKind) {
    NotifyTriggerComponent* trigger = GameObject::Create("Button")->AddComponent<NotifyTriggerComponent>();
    trigger->ItemType = ERedPointItem::UpReward;
    trigger->_AddOne();
    trigger->_Add(4);
    trigger->_SubtractOne();
    // 0 + 1 + 4 - 1 = 4.
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::UpReward), 4);
    trigger->_Reset();
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::UpReward), 0);
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::AutoTap), 0);
}

// A button of a template changes the counters through the trigger's operations, with no code:
// its own trigger without an argument, another one with the amount to add.
TEST_F(RedPointTest, ATemplatesButtonCallsTheTriggersItNames) {
    // The template names its components by string, so the types are registered before it is
    // parsed.
    RegisterUIComponents();
    RegisterWidgetComponents();
    // The click is aimed at a screen position worked out from the button's rect, which takes a
    // screen size and a canvas above the button.
    Screen::SetSize(450, 800);
    Canvas* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto tpl = Template::Parse("Reward", R"({
      "name": "Reward", "rect": { "sizeDelta": [200, 100] },
      "components": [
        { "type": "Image" },
        { "type": "NotifyTriggerComponent", "ItemType": "AutoTap" },
        { "type": "Button", "onClick": [
            { "component": "NotifyTriggerComponent", "method": "_AddOne" },
            { "target": "Other", "component": "NotifyTriggerComponent", "method": "_Add", "argument": 3 } ] } ],
      "children": [ { "name": "Other", "components": [ { "type": "NotifyTriggerComponent", "ItemType": "UpReward" } ] } ]
    })");
    ASSERT_NE(tpl, nullptr);
    GameObject* reward = tpl->Instantiate(canvas->gameObject());
    // Each click runs both entries of onClick: AutoTap gains 1 and UpReward 3, so two clicks give
    // 2 and 6. A queued click is handled by the frames run after it.
    for (int click = 0; click < 2; ++click) {
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(reward->transform()));
        engine.RunFrames(3);
    }
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::AutoTap), 2);
    EXPECT_EQ(RedPointNotify::GetCount(ERedPointItem::UpReward), 6);

    LogCapture log;
    // An unknown operation is refused while parsing, before there is a button to press, and the
    // message gives the JSON path of the entry.
    EXPECT_EQ(Template::Parse("Bad", R"({ "components": [ { "type": "Button", "onClick": [
                  { "component": "NotifyTriggerComponent", "method": "_Double" } ] } ] })"),
              nullptr);
    EXPECT_TRUE(log.Has("templates/Bad.json: /components/0/onClick/0/method: 'NotifyTriggerComponent' has no "
                        "operation '_Double'"));
}

}  // namespace
