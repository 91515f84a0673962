// The page's description is what a browser test taps by: a touch at the centre of a listed
// button presses it, and the plates and foods listed are the board's.
#include <nlohmann/json.hpp>

#include "app/PageProbe.h"
#include "ui/GameRunTest.h"

namespace {

using json = nlohmann::json;

// Reads the description as JSON and turns its rectangles into touches, so the tests press and drag
// by what the page lists.
class PageProbeTest : public GameRunTest {
  protected:
    // Each call describes the current moment; a page taken before a click or drag has to be
    // fetched again to show its effect.
    static json Page() { return json::parse(DescribePage()); }
    // The listed rectangle's centre, back in screen coordinates (y up).
    static Vector2 Centre(const json& r) {
        // The page measures y from the top and touches measure it from the bottom. On a screen 800
        // high, y 100 and h 50 put the centre 125 below the top, which is 675 here.
        return {r["x"].get<float>() + r["w"].get<float>() / 2,
                Screen::height() - (r["y"].get<float>() + r["h"].get<float>() / 2)};
    }
    // Matches on panel and name together, and gives a null JSON value when nothing matches, so
    // check is_null before reading members.
    static json Button(const json& page, const std::string& panel, const std::string& name) {
        for (const json& b : page["buttons"])
            if (b["panel"] == panel && b["name"] == name) return b;
        return nullptr;
    }
};

TEST_F(PageProbeTest, ATouchOnTheListedStartButtonOpensTheBoard) {
    Boot();
    json page = Page();
    EXPECT_EQ(page["screen"]["width"], 450);
    EXPECT_EQ(page["screen"]["height"], 800);
    json start = Button(page, "GameSelectPanel", "startBtn");
    ASSERT_FALSE(start.is_null()) << page.dump(1);
    EXPECT_EQ(start["text"], "开始游戏");
    EXPECT_TRUE(start["interactable"].get<bool>());
    // Comparing with the real button's centre first shows that the listed rectangle is right
    // before the click relies on it.
    Vector2 expected = RectConversions::ScreenCenterOf(Open<GameSelectPanel>()->startBtn->transform());
    Vector2 centre = Centre(start);
    EXPECT_NEAR(centre.x, expected.x, 0.5f);
    EXPECT_NEAR(centre.y, expected.y, 0.5f);
    EXPECT_TRUE(page["board"].is_null());

    EventSystem::Current().QueueClick(centre);
    ASSERT_TRUE(RunUntil([this] { return Serving(); }, 10));
    page = Page();
    ASSERT_FALSE(page["board"].is_null());
    EXPECT_EQ(page["board"]["state"], "GameMoveFoodState");
    EXPECT_TRUE(page["board"]["canOperate"].get<bool>());
    EXPECT_EQ(page["player"]["gold"], Player().PlayerGold.Value());
    EXPECT_EQ(page["player"]["daysLeft"], Player().RemainingRounds.Value());
    EXPECT_FALSE(page["player"]["inSettlement"].get<bool>());
}

TEST_F(PageProbeTest, ListsThePlatesAndTheirFoodsAndADragBetweenListedPlatesMovesTheFood) {
    Boot();
    StartDay();
    json plates = Page()["board"]["plates"];
    ASSERT_EQ(plates.size(), Main()->slots.size());
    int unlocked = 0, from = -1, to = -1;
    for (const json& p : plates) {
        int plate = p["plate"];
        // A plate's entry can exist and hold a null piece, so the key alone does not mean there is
        // food.
        bool hasFood = Items().FoodItemDrags.count(plate) && Items().FoodItemDrags.at(plate);
        EXPECT_EQ(!p["food"].is_null(), hasFood) << "plate " << plate;
        if (hasFood) {
            EXPECT_EQ(p["food"]["instance"], Items().FoodItemDrags.at(plate)->instanceId);
        }
        if (p["unlocked"].get<bool>()) {
            ++unlocked;
            // Keeps the first unlocked plate with food and the first without: with food on 0 and 1
            // and plate 2 open and empty, from is 0 and to is 2.
            if (hasFood && from < 0) from = plate;
            if (!hasFood && to < 0) to = plate;
        }
    }
    EXPECT_EQ(unlocked, static_cast<int>(Player().GetUnlockedGrids().size()));
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    // Indexing by plate number relies on plate n being listed at position n. The instance id is
    // noted before the drag, to prove afterwards that the same food arrived and not another one.
    int moved = plates[from]["food"]["instance"];

    EventSystem::Current().QueueDrag(Centre(plates[from]), Centre(plates[to]), 12);
    // The drag is only queued above; frames have to run before the board and a new page show the
    // move.
    RunSeconds(1.0f);
    json after = Page()["board"]["plates"];
    EXPECT_TRUE(after[from]["food"].is_null());
    ASSERT_FALSE(after[to]["food"].is_null());
    EXPECT_EQ(after[to]["food"]["instance"], moved);
}

}  // namespace
