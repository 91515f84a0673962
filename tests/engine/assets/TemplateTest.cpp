/*
 * Loads templates from the test data folder, instantiates them and compares the resulting objects
 * with expected values, then does the same for broken templates and the errors they log. The
 * fixture installs the asset provider, the test components and one sprite before a test loads
 * anything. Field values and references are read back from Holder and Marker, while the order of
 * creation is read from the global list g_created.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/assets/TestComponents.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"
#include "support/LogCapture.h"

namespace {

class TemplateTest : public ::testing::Test {
protected:
    // The components and the sprite have to be registered before the first load, because an
    // unknown component or sprite name makes the load fail. The list of created components is
    // global and keeps the entries of the test before, so it is emptied here.
    void SetUp() override {
        g_created.clear();
        RegisterTestComponents();
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(FOODSTALL_TEST_DATA "/assets"));
        star = Sprites::Register("star", SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
    }
    void TearDown() override { Assets::SetProvider(nullptr); }

    const Template* Panel() {
        const Template* t = Assets::Load<Template>("Panel");
        // EXPECT rather than ASSERT, since a fatal gtest assertion returns without a value and
        // does not compile in a function that returns a pointer.
        EXPECT_NE(t, nullptr);
        return t;
    }

    Engine engine;
    const Sprite* star = nullptr;
};

TEST_F(TemplateTest, FieldsOfEveryKindAreBound) {
    GameObject* go = Panel()->Instantiate();
    Holder* h = go->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, 7);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "小吃摊");
    EXPECT_EQ(h->offset, Vector2(3, 4));
    EXPECT_EQ(h->scale3, Vector3(1, 2, 3));
    // A channel of 128 out of 255 is about 0.502, so the expected value is written as the division
    // and not as 0.5.
    EXPECT_EQ(h->tint, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(h->tint2, Color(0, 1, 0, 128 / 255.0f));
    EXPECT_EQ(h->tint3, Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(h->mode, Mode::Run);
    EXPECT_EQ(h->mode2, Mode::Walk);
    EXPECT_EQ(h->ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(h->floats, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(h->words, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(h->icon, star);
    // A null entry keeps its place in a sprite list instead of being dropped, so the positions of
    // the others do not shift.
    EXPECT_EQ(h->frames, (std::vector<const Sprite*>{star, nullptr}));
    ASSERT_NE(h->sound, nullptr);
    EXPECT_EQ(h->sound->name, "click");
}

// Instantiates the same template twice and looks each reference up by path within the copy that
// holds it. A reference that still pointed at the template, or at the other copy, would differ
// from what Find returns.
TEST_F(TemplateTest, ReferencesPointIntoTheirOwnCopy) {
    const Template* t = Panel();
    GameObject* a = t->Instantiate();
    GameObject* b = t->Instantiate();
    for (GameObject* copy : {a, b}) {
        Holder* h = copy->GetComponent<Holder>();
        EXPECT_EQ(h->target.get(), copy->Find("List/B"));
        EXPECT_EQ(h->marker.get(), copy->Find("Title")->GetComponent<Marker>());
        ASSERT_EQ(h->items.size(), 3u);
        // A list item can refer to the root of the copy itself, not just to something below it.
        EXPECT_EQ(h->items[0].get(), copy);
        EXPECT_EQ(h->items[1].get(), copy->Find("List/A"));
        EXPECT_EQ(h->items[2].get(), copy->Find("Badge1/Icon"));
        // Inside a copied template, paths start at that copy's root.
        for (const char* badge : {"Badge1", "Badge"}) {
            Holder* inner = copy->Find(badge)->GetComponent<Holder>();
            EXPECT_EQ(inner->target.get(), copy->Find(std::string(badge) + "/Icon")) << badge;
        }
    }
    EXPECT_NE(a->GetComponent<Holder>()->target.get(), b->GetComponent<Holder>()->target.get());
}

TEST_F(TemplateTest, LifecycleStartsOnlyOnceTheWholeCopyIsBound) {
    GameObject* go = Panel()->Instantiate();
    // Depth first in child order; inactive objects (B, Badge1) wait, a disabled component is
    // still created.
    EXPECT_EQ(g_created, (std::vector<std::string>{"Holder@Panel", "Marker1", "Holder@Badge", "Marker3"}));
    // The target of the root's Holder is List/B, a descendant of the root. Finding it set when the
    // root's OnCreate ran shows that the children existed and the references were resolved before
    // the first OnCreate.
    EXPECT_TRUE(go->GetComponent<Holder>()->targetSetAtCreate);
    EXPECT_EQ(go->GetComponent<Holder>()->countAtCreate, 7);
    EXPECT_FALSE(go->Find("Badge/Icon")->GetComponent<Marker>()->enabled());
    // Emptied so that the next check sees just the components whose creation was put off until
    // Badge1 became active.
    g_created.clear();
    go->Find("Badge1")->SetActive(true);
    EXPECT_EQ(g_created, (std::vector<std::string>{"Holder@Badge1", "Marker3"}));
}

TEST_F(TemplateTest, NamesTagsActiveFlagsAndRectSettings) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetAnchoredPosition({100, 0});
    GameObject* go = Panel()->Instantiate(parent);
    EXPECT_EQ(go->parent(), parent);
    EXPECT_EQ(go->name(), "Panel");
    EXPECT_EQ(go->tag(), "UI");
    EXPECT_EQ(go->transform().anchorMin(), Vector2(0, 0));
    EXPECT_EQ(go->transform().anchorMax(), Vector2(1, 1));
    RectTransform& list = go->Find("List")->transform();
    EXPECT_EQ(list.pivot(), Vector2(0, 1));
    EXPECT_EQ(list.offsetMin(), Vector2(10, 20));
    EXPECT_EQ(list.offsetMax(), Vector2(-30, -40));
    EXPECT_FALSE(go->Find("List/B")->activeSelf());
    EXPECT_EQ(go->Find("Title")->tag(), "Untagged");

    GameObject* badge1 = go->Find("Badge1");
    EXPECT_FALSE(badge1->activeSelf());
    EXPECT_EQ(badge1->transform().anchoredPosition(), Vector2(10, 20));  // overridden
    EXPECT_EQ(badge1->transform().sizeDelta(), Vector2(50, 50));         // the badge's own
    EXPECT_EQ(badge1->transform().localScale(), Vector3(2, 2, 1));
    EXPECT_EQ(badge1->Find("Icon")->tag(), "Item");
    // Badge stays active at (1, 2), so the inactive flag and the position (10, 20) of Badge1
    // belong to that one copy.
    GameObject* badge = go->Find("Badge");
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(badge->transform().anchoredPosition(), Vector2(1, 2));
}

// Each broken template must fail to load and log exactly the lines listed for it. The count is
// compared as well as the text, so an extra error fails the case too. In the LoopA case, LoopA
// loads LoopB, which asks for LoopA again; that inner request is refused, and the failure is then
// reported once by LoopB and once by the outer LoopA, which makes three lines.
TEST_F(TemplateTest, FaultsAreErrorLinesNamingFileAndPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"BadComponent", {"templates/BadComponent.json: /children/0/components/1: unknown component 'Foo'"}},
        {"BadFieldType", {"templates/BadFieldType.json: /components/0/speed: expected a number"}},
        {"BadUnknownField",
         {"templates/BadUnknownField.json: /components/0: unknown field 'sped' of component 'Holder'"}},
        {"BadPath", {"templates/BadPath.json: /components/0/target: path 'Nope/X' resolves to nothing"}},
        {"BadMember", {"templates/BadMember.json: /children/0: unknown member 'colour'"}},
        {"BadEnum",
         {"templates/BadEnum.json: /components/0/mode: unknown value 'Sideways' (one of: Idle, Walk, Run)"}},
        {"BadListItem", {"templates/BadListItem.json: /components/0/items/1: expected a path"}},
        {"BadSprite", {"templates/BadSprite.json: /components/0/icon: unknown sprite 'nosuchsprite'"}},
        {"BadRect", {"templates/BadRect.json: /rect/pivot: expected [x, y]"}},
        {"BadNested", {"templates/BadNested.json: /children/0: template 'Missing' cannot be loaded"}},
        {"LoopA",
         {"templates/LoopA.json: the template contains itself",
          "templates/LoopB.json: /children/0: template 'LoopA' cannot be loaded",
          "templates/LoopA.json: /children/0: template 'LoopB' cannot be loaded"}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the errors of one template are not counted for the
        // next.
        LogCapture logs;
        EXPECT_EQ(Assets::Load<Template>(c.name), nullptr) << c.name;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(logs.Has(LogLevel::Error, line)) << c.name << ": " << line;
        EXPECT_EQ(logs.CountLevel(LogLevel::Error), static_cast<int>(c.lines.size())) << c.name;
    }
    LogCapture logs;
    EXPECT_EQ(Assets::Load<Template>("BadJson"), nullptr);
    // Just the start of the line is compared, up to the line number, which leaves the rest of the
    // parser's wording free to change.
    EXPECT_TRUE(
        logs.HasPrefix(LogLevel::Error, "templates/BadJson.json: invalid JSON: parse error at line 2"));
}

// A path that leads to nothing fails the load, but a path to an object that lacks the wanted
// component is found out at instantiation. The template therefore loads, and the copy is still
// made.
TEST_F(TemplateTest, ReferenceToAMissingComponentIsReportedOnEachCopy) {
    const Template* t = Assets::Load<Template>("WrongComponentRef");
    ASSERT_NE(t, nullptr);
    // Capturing starts after the load, so the error found below must come from Instantiate.
    LogCapture logs;
    GameObject* go = t->Instantiate();
    EXPECT_TRUE(logs.Has(
        LogLevel::Error,
        "templates/WrongComponentRef.json: /components/0/marker: 'Plain' has no component 'Marker'"));
    Holder* h = go->GetComponent<Holder>();
    EXPECT_EQ(h->marker.get(), nullptr);
    // The failed marker does not stop the other fields: the target that names the same object is
    // still bound.
    EXPECT_EQ(h->target.get(), go->Find("Plain"));
}

// Numbers beyond what a double holds are errors of the asset like any other, named by it, for
// templates and scenes alike: nothing escapes the reader.
TEST_F(TemplateTest, NumbersOutOfRangeAreReportedWithTheAssetsName) {
    for (const char* number : {"4e456", "1e400", "-1e999"}) {
        // Adds the number in use to a failure message, since the same checks run for all three.
        SCOPED_TRACE(number);
        LogCapture logs;
        // The largest double is about 1.8e308, so each of these numbers overflows in the parser,
        // before a template or scene is built from the text.
        const std::string text = std::string(R"({"name": "Huge", "rect": {"sizeDelta": [)") + number + ", 1]}}";
        EXPECT_EQ(Template::Parse("Huge", text), nullptr);
        EXPECT_TRUE(logs.HasPrefix(LogLevel::Error, "templates/Huge.json: invalid JSON: number overflow"));
        EXPECT_EQ(SceneAsset::Parse("Huge", std::string(R"({"objects": [{"rect": {"sizeDelta": [)") + number + ", 1]}}]}"),
                  nullptr);
        // The template's error is in the same log, but the scenes/ prefix keeps it from satisfying
        // this check.
        EXPECT_TRUE(logs.HasPrefix(LogLevel::Error, "scenes/Huge.json: invalid JSON"));
    }
}

}  // namespace
