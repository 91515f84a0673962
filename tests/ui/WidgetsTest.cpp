/*
 * Checks the smaller UI widgets: the filled image that keeps its borders, the safe-area fitting,
 * the typewriter text and the dialogue box with its trigger. The image tests build a mesh directly
 * and compare its edges in position and texture; the others run the engine for a set time and feed
 * it taps or keys through the event system. WidgetsTest supplies the engine and canvas, and
 * TypewriterTest adds a caption that is configured before it becomes active.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "support/LogCapture.h"
#include "ui/framework/Dialogue.h"
#include "ui/framework/ExtendImage.h"
#include "ui/framework/TypewriterEffect.h"
#include "ui/framework/UIMatchSafeArea.h"
#include "ui/framework/WidgetComponents.h"

namespace {

// One rectangle of a mesh, reduced to two opposite corners and a single colour.
struct Quad {
    Vector2 min, max, uvMin, uvMax;
    Color32 colour;
};

std::vector<Quad> Quads(Graphic* g) {
    MeshBuilder vh;
    g->BuildMesh(vh);
    std::vector<Quad> out;
    const auto& v = vh.vertices();
    // Four vertices form a quad, with the first and third at opposite corners. The i + 3 bound
    // leaves out an incomplete group at the end.
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        out.push_back({v[i].position, v[i + 2].position, v[i].uv, v[i + 2].uv, v[i].color});
    return out;
}

// Column edges (x for horizontal fills, y for vertical ones) and texture edges of a fill.
struct Edges {
    std::vector<float> pos, uv;
};
// Reduces a grid of quads to its distinct lines along one axis. A full bar of nine quads gives
// just the four positions -45, -15, 15 and 45.
Edges EdgesOf(const std::vector<Quad>& quads, bool horizontal) {
    Edges e;
    auto add = [](std::vector<float>& list, float v) {
        for (float x : list)
            if (std::abs(x - v) < 1e-4f) return;
        list.push_back(v);
    };
    for (const Quad& q : quads) {
        add(e.pos, horizontal ? q.min.x : q.min.y);
        add(e.pos, horizontal ? q.max.x : q.max.y);
        add(e.uv, horizontal ? q.uvMin.x : q.uvMin.y);
        add(e.uv, horizontal ? q.uvMax.x : q.uvMax.y);
    }
    // Quads may come in any order; sorting lets the tests compare edges by index.
    std::sort(e.pos.begin(), e.pos.end());
    std::sort(e.uv.begin(), e.uv.end());
    return e;
}

class WidgetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(450, 800);
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }
    // The safe area belongs to the static Screen and not to the fixture, so it would carry over
    // into the next test.
    void TearDown() override { Screen::SetSafeArea(std::nullopt); }

    // A 90 x 90 sprite whose borders are a third of it on every side.
    static const Sprite* Thirds() {
        // The sprite stays registered under its name, so later tests get the existing one instead
        // of registering it again.
        if (const Sprite* s = Sprites::TryLoad("test_thirds")) return s;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 90, 90, 32, SDL_PIXELFORMAT_RGBA32);
        return Sprites::Register("test_thirds", s, {30, 30, 30, 30});
    }
    ExtendImage* MakeBar(Vector2 size, Image::FillMethod method, float fill) {
        GameObject* go = GameObject::Create("Bar", canvas->gameObject());
        go->transform().SetSizeDelta(size);
        ExtendImage* img = go->AddComponent<ExtendImage>();
        img->SetSprite(Thirds());
        img->SetType(Image::Type::Filled);
        img->SetFillMethod(method);
        img->SetFillAmount(fill);
        // Turns on the border-keeping fill under test; without it the bar is drawn as a plain
        // filled image.
        img->m_SlicedClipMode = true;
        return img;
    }
    // A pointer press somewhere on the screen, seen by the next frame.
    void Press() {
        EventSystem::Current().QueuePointerDown({10, 10});
        EventSystem::Current().QueuePointerUp({10, 10}, Input::kMouseLeft, 1);
        engine.RunFrames(2);
    }

    Engine engine;
    Canvas* canvas = nullptr;
};

TEST_F(WidgetsTest, ExtendImageCutsTheBorderSlicesAndStretchesTheCentre) {
    // The bar runs from -45 to 45 with borders of 30. A fill of 0.2 shows 18 units: it ends at
    // -27, and the texture at 18 / 30 of the first third, 0.2. A fill of 0.5 ends at 0 inside the
    // centre, yet the texture there reaches two thirds, because the centre is stretched and not
    // cut. Each visible column has three rows, so two columns make 6 quads.
    const float t = 1.0f / 3, two = 2.0f / 3;
    struct Case {
        const char* name;
        Image::FillMethod method;
        float fill;
        size_t quads;
        std::vector<float> pos, uv;
    } cases[] = {
        {"full", Image::FillMethod::Horizontal, 1, 9, {-45, -15, 15, 45}, {0, t, two, 1}},
        {"half: left border and half the centre",
         Image::FillMethod::Horizontal,
         0.5f,
         6,
         {-45, -15, 0},
         {0, t, two}},
        {"a fifth: the left border's first 60 percent",
         Image::FillMethod::Horizontal,
         0.2f,
         3,
         {-45, -27},
         {0, 0.2f}},
        {"nine tenths: the right border cut",
         Image::FillMethod::Horizontal,
         0.9f,
         9,
         {-45, -15, 15, 36},
         {0, t, two, 0.9f}},
        {"half, vertical", Image::FillMethod::Vertical, 0.5f, 6, {-45, -15, 0}, {0, t, two}},
    };
    for (const Case& c : cases) {
        ExtendImage* bar = MakeBar({90, 90}, c.method, c.fill);
        std::vector<Quad> q = Quads(bar);
        EXPECT_EQ(q.size(), c.quads) << c.name;
        // Edges along the fill direction; these are the ones that move with the fill amount.
        Edges e = EdgesOf(q, c.method == Image::FillMethod::Horizontal);
        ASSERT_EQ(e.pos.size(), c.pos.size()) << c.name;
        for (size_t i = 0; i < c.pos.size(); ++i) {
            EXPECT_NEAR(e.pos[i], c.pos[i], 1e-3) << c.name << " edge " << i;
            EXPECT_NEAR(e.uv[i], c.uv[i], 1e-4) << c.name << " texture edge " << i;
        }
        // The other axis keeps its three whole rows.
        Edges across = EdgesOf(q, c.method != Image::FillMethod::Horizontal);
        EXPECT_EQ(across.pos, (std::vector<float>{-45, -15, 15, 45})) << c.name;
        // Removed at once, so the next case starts with an empty canvas.
        GameObject::DestroyImmediate(bar->gameObject());
    }
}

TEST_F(WidgetsTest, ExtendImageWithoutCentreNeverDrawsTheCentreCell) {
    for (float fill : {0.2f, 0.5f, 0.9f, 1.0f}) {
        ExtendImage* bar = MakeBar({90, 90}, Image::FillMethod::Horizontal, fill);
        bar->SetFillCenter(false);
        std::vector<Quad> q = Quads(bar);
        // The centre cell is the one starting at the inner corner (-15, -15).
        for (const Quad& quad : q)
            EXPECT_FALSE(std::abs(quad.min.x + 15) < 1e-3 && std::abs(quad.min.y + 15) < 1e-3) << fill;
        // The number of columns the fill reaches: 1 for 0.2, 2 for 0.5 and 3 for 0.9 and 1.
        size_t columns = fill >= 2.0f / 3 ? 3 : fill >= 1.0f / 3 ? 2 : 1;
        // The centre cell is missing only once the fill reaches the middle column: 0.2 gives 3
        // quads, 0.5 gives 6 - 1 = 5 and 0.9 gives 9 - 1 = 8.
        EXPECT_EQ(q.size(), columns * 3 - (columns > 1 ? 1 : 0)) << fill;
        GameObject::DestroyImmediate(bar->gameObject());
    }
}

TEST_F(WidgetsTest, ExtendImageBordersShrinkToMeetInANarrowRectangle) {
    // The two borders need 60 units but only 40 are there, so each shrinks to 20 and no width is
    // left for the centre.
    ExtendImage* bar = MakeBar({40, 90}, Image::FillMethod::Horizontal, 1);
    bar->SetColor({1, 0.5f, 0, 0.5f});
    std::vector<Quad> q = Quads(bar);
    Edges e = EdgesOf(q, true);
    EXPECT_EQ(e.pos, (std::vector<float>{-20, 0, 20}));  // two borders of 20 that meet in the middle
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0].colour, (Color32{255, 128, 0, 128}));  // 127.5 rounds to the even 128
}

TEST_F(WidgetsTest, ExtendImageDrawsAsAPlainImageWithoutItsMode) {
    ExtendImage* bar = MakeBar({90, 90}, Image::FillMethod::Horizontal, 0.5f);
    bar->m_SlicedClipMode = false;
    std::vector<Quad> q = Quads(bar);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].max.x, 0, 1e-4);
    // Half the width shows half the texture here, so the picture is cut evenly instead of keeping
    // its borders.
    EXPECT_NEAR(q[0].uvMax.x, 0.5f, 1e-4);
}

TEST_F(WidgetsTest, SafeAreaInsetsAreSymmetricOnEachAxis) {
    Screen::SetSafeArea(Rect{0, 0, 450, 720});  // a notch of 80 pixels at the top
    GameObject* root = GameObject::Create("Layers", canvas->gameObject());
    // Anchored to all four corners, so the offsets read below are the insets from the edges of the
    // canvas.
    root->transform().SetAnchors({0, 0}, {1, 1});
    root->transform().SetSizeDelta({0, 0});
    root->AddComponent<UIMatchSafeArea>();
    engine.RunFrames(1);
    // Canvas units per screen pixel, about 2.84, which turns the notch of 80 pixels into roughly
    // 227.6 units.
    const float k = 1280.0f / 450;
    EXPECT_NEAR(root->transform().offsetMin().x, 0, 1e-3);
    // The bottom gets the same inset although the notch is only at the top; each axis uses one
    // value for both sides.
    EXPECT_NEAR(root->transform().offsetMin().y, 80 * k, 1e-3);
    EXPECT_NEAR(root->transform().offsetMax().x, 0, 1e-3);
    EXPECT_NEAR(root->transform().offsetMax().y, -80 * k, 1e-3);
}

TEST_F(WidgetsTest, TypewriterCountsUtf16Units) {
    // The literal is split before the b because a hex escape takes in as many hex digits as
    // follow, and b is one.
    const std::string s =
        "a你\xF0\x9F\x98\x80"
        "b";  // a, a Chinese character, an emoji (a pair), b
    // The units add up as 1 + 1 + 2 + 1, because the emoji takes two.
    EXPECT_EQ(TypewriterEffect::Utf16Length(s), 5);
    EXPECT_EQ(TypewriterEffect::Utf16Length("欢迎光临"), 4);
    EXPECT_EQ(TypewriterEffect::Utf16Prefix("欢迎光临", 2), "欢迎");
    EXPECT_EQ(TypewriterEffect::Utf16Prefix(s, 3), "a你");  // never half a pair
    EXPECT_EQ(TypewriterEffect::Utf16Prefix(s, 4), "a你\xF0\x9F\x98\x80");
    // A count beyond the end gives the whole text.
    EXPECT_EQ(TypewriterEffect::Utf16Prefix(s, 99), s);
}

class TypewriterTest : public WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        GameObject* go = GameObject::Create("Caption", canvas->gameObject());
        // Inactive while it is configured, so activation already sees playOnAwake off and does not
        // begin typing.
        go->SetActive(false);
        text = go->AddComponent<Text>();
        writer = go->AddComponent<TypewriterEffect>();
        writer->playOnAwake = false;
        writer->charsPerSecond = 10;
        writer->startDelay = 0.5f;
        writer->OnComplete = [this] { ++completed; };
        go->SetActive(true);
    }
    TypewriterEffect* writer = nullptr;
    Text* text = nullptr;
    int completed = 0;
};

TEST_F(TypewriterTest, TypesAfterTheDelayAndATapCompletesOnce) {
    writer->Initialize("外婆的小吃摊");  // 6 characters in 0.6 s after 0.5 s
    engine.RunSeconds(0.3f);
    // It counts as playing during the delay too, while the text is still empty.
    EXPECT_TRUE(writer->IsPlaying());
    EXPECT_EQ(text->text(), "");
    // Now 0.8 s in, 0.3 s past the delay: at 10 characters a second about three of the six are
    // shown.
    engine.RunSeconds(0.5f);
    int shown = TypewriterEffect::Utf16Length(text->text());
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 6);
    Press();
    EXPECT_EQ(text->text(), "外婆的小吃摊");
    EXPECT_FALSE(writer->IsPlaying());
    EXPECT_EQ(completed, 1);
    Press();
    engine.RunSeconds(1);
    // Neither a further tap nor more time runs the action again once the text is complete.
    EXPECT_EQ(completed, 1);

    // Completing a finished text shows it again and runs the action again.
    text->SetText("");
    writer->Complete();
    EXPECT_EQ(text->text(), "外婆的小吃摊");
    EXPECT_EQ(completed, 2);
}

TEST_F(TypewriterTest, StopLeavesTheTextWithoutCompletingAndTypingEndsByItself) {
    writer->Initialize("一二三");
    // Stops about 0.1 s into the typing, while part of the text is still to come.
    engine.RunSeconds(0.6f);
    writer->Stop();
    std::string partial = text->text();
    engine.RunSeconds(2);
    EXPECT_EQ(text->text(), partial);
    EXPECT_EQ(completed, 0);

    writer->StartTyping();
    // Long enough for the delay and three characters, 0.5 + 0.3 s.
    engine.RunSeconds(1.2f);
    EXPECT_EQ(text->text(), "一二三");
    EXPECT_EQ(completed, 1);
}

TEST_F(WidgetsTest, TypewriterOnAwakeTypesTheTextItWasGiven) {
    GameObject* go = GameObject::Create("Caption", canvas->gameObject());
    go->SetActive(false);
    go->AddComponent<Text>()->SetText("开张啦");
    TypewriterEffect* writer = go->AddComponent<TypewriterEffect>();
    go->SetActive(true);
    EXPECT_TRUE(writer->IsPlaying());
    // On activation the text is taken over as the one to type and the label is emptied at once.
    EXPECT_EQ(go->GetComponent<Text>()->text(), "");
    engine.RunSeconds(1);
    EXPECT_EQ(go->GetComponent<Text>()->text(), "开张啦");
    EXPECT_FALSE(writer->IsPlaying());
}

TEST_F(WidgetsTest, DialoguePastTheLastLineHidesTheBoxUntilStartedAgain) {
    GameObject* box = GameObject::Create("Dialogue", canvas->gameObject());
    DialogueManager* manager = box->AddComponent<DialogueManager>();
    manager->text_name = GameObject::Create("Name", box)->AddComponent<Text>();
    manager->text_content = GameObject::Create("Content", box)->AddComponent<Text>();
    // The manager is reached through its static instance, which is checked after this frame and
    // before a dialogue starts.
    engine.RunFrames(1);
    ASSERT_EQ(DialogueManager::instance.get(), manager);

    manager->StartDialogue({{"外婆", "欢迎光临"}, {"你", "我会好好经营"}});
    // StartDialogue shows the first line itself; a tap is needed only for the ones after it.
    EXPECT_EQ(manager->text_name->text(), "外婆");
    Press();
    EXPECT_EQ(manager->text_content->text(), "我会好好经营");
    Press();
    EXPECT_FALSE(box->activeSelf());
    Press();
    EXPECT_FALSE(box->activeSelf());
    // The index stops at the number of lines: the third tap, on the hidden box, did not move it
    // on.
    EXPECT_EQ(manager->index, 2);

    manager->StartDialogue({{"外婆", "再见"}});
    // Starting a new dialogue brings the hidden box back, so callers need not activate it
    // themselves.
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(manager->text_content->text(), "再见");
}

// A template gives the trigger its lines; standing near it and pressing F starts them.
TEST_F(WidgetsTest, ADialogueTriggerTakesItsLinesFromItsTemplate) {
    // Both registrations come before Parse, which has to know the component types named in the
    // template.
    RegisterUIComponents();
    RegisterWidgetComponents();
    auto tpl = Template::Parse("Stall", R"({
      "name": "Stall",
      "children": [
        { "name": "Box", "components": [ { "type": "DialogueManager", "text_name": "Box/Name",
                                           "text_content": "Box/Content" } ],
          "children": [ { "name": "Name", "components": [ { "type": "Text" } ] },
                        { "name": "Content", "components": [ { "type": "Text" } ] } ] },
        { "name": "Player" },
        { "name": "Granny", "components": [ { "type": "DialogueInfo", "player": "Player",
            "dialogue": [ { "name": "外婆", "text": "欢迎光临" }, { "name": "你", "text": "我会好好经营" } ] } ] }
      ]
    })");
    ASSERT_NE(tpl, nullptr);
    GameObject* stall = tpl->Instantiate(canvas->gameObject());
    DialogueInfo* info = stall->Find("Granny")->GetComponent<DialogueInfo>();
    ASSERT_EQ(info->dialogue.size(), 2u);
    EXPECT_EQ(info->dialogue[1].name, "你");
    EXPECT_EQ(info->dialogue[1].text, "我会好好经营");
    // One frame for the new objects to start before the key arrives.
    engine.RunFrames(1);
    EventSystem::Current().QueueKeyPress(KeyCode::F);
    engine.RunFrames(1);
    DialogueManager* box = stall->Find("Box")->GetComponent<DialogueManager>();
    EXPECT_EQ(box->text_name->text(), "外婆");
    EXPECT_EQ(box->text_content->text(), "欢迎光临");

    LogCapture log;
    EXPECT_EQ(Template::Parse("Bad", R"({ "components": [ { "type": "DialogueInfo",
                                          "dialogue": [ { "name": "外婆", "line": "?" } ] } ] })"),
              nullptr);
    // An unknown field rejects the whole template, and the message gives the path down to the
    // faulty entry, counted from 0.
    EXPECT_TRUE(log.Has("templates/Bad.json: /components/0/dialogue/0: unknown field 'line' of record 'Dialogue'"));
    // An entry that is a plain string instead of a record is refused as well.
    EXPECT_EQ(Template::Parse("Bad", R"({ "components": [ { "type": "DialogueInfo", "dialogue": ["外婆"] } ] })"),
              nullptr);
}

}  // namespace
