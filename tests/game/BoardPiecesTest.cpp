// The board's pieces on their own: a customer's frames and walks, a gold label's pulse and flight,
// the offer's draw and the day's draw.
#include <SDL.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BoardTestUtil.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Image.h"
#include "game/board/NpcStateAnime.h"
#include "game/board/RewardGold.h"
#include "game/core/UIModel.h"
#include "ui/panels/TopViewPanel.h"

namespace {

const Sprite* Frame(const std::string& name) {
    if (const Sprite* s = Sprites::TryLoad(name)) return s;
    return Sprites::Register(name, SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
}

// A gold label of `gold` for a plate, with its text.
RewardGold* MakeLabel(int gold, int plate) {
    GameObject* go = GameObject::Create("label");
    Text* text = GameObject::Create("Text", go)->AddComponent<Text>();
    go->BeginConstruction();
    RewardGold* label = go->AddComponent<RewardGold>();
    label->rewardText = text;
    go->EndConstruction();
    label->Init(gold, plate);
    return label;
}

class BoardPiecesTest : public BoardTest {
  protected:
    void SetUp() override { Start(); }
};

TEST_F(BoardPiecesTest, CustomerCyclesItsFramesAndWalksInAndOut) {
    GameObject* go = GameObject::Create("npc");
    Image* image = go->AddComponent<Image>();
    go->BeginConstruction();
    NpcStateAnime* npc = go->AddComponent<NpcStateAnime>();
    npc->speed = 0.1f;
    for (int k = 0; k < 4; ++k) npc->idleSprites.push_back(Frame("idle" + std::to_string(k)));
    npc->moveSprites = {Frame("move0")};
    npc->currIma = image;
    npc->initialPositionX = 800;
    npc->stopPositionX = 100;
    npc->positionY = 250;
    go->EndConstruction();
    EXPECT_TRUE(log.Has(
        "[NpcStateAnime] Inspector配置: initialPositionX=800, positionY=250, 当前anchoredPosition.y=0"));

    std::vector<std::string> shown;
    for (int f = 0; f < 40; ++f) {  // a frame every 7 frames of 1/60 s
        engine.Step(1.0f / 60);
        std::string now = image->sprite() ? image->sprite()->name : "-";
        if (shown.empty() || shown.back() != now) shown.push_back(now);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"-", "idle0", "idle1", "idle2", "idle3", "idle0"}));

    bool arrived = false, left = false;
    npc->MoveToStopPosition(1.5f, [&] { arrived = true; });
    EXPECT_EQ(npc->state, NpcStateAnime::State::move);
    EXPECT_EQ(go->transform().anchoredPosition(), Vector2(800, 250));
    engine.RunSeconds(1.45f);
    EXPECT_FALSE(arrived);
    engine.RunSeconds(0.1f);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(go->transform().anchoredPosition(), Vector2(100, 250));
    EXPECT_EQ(npc->state, NpcStateAnime::State::move);  // until someone changes it

    // With a start on the right the customer leaves the way it came, then waits there, idle.
    npc->Leave(1.5f, [&] {
        left = true;
        EXPECT_EQ(npc->state, NpcStateAnime::State::idle);
    });
    engine.RunSeconds(1.0f);
    EXPECT_GT(go->transform().anchoredPosition().x, 100);
    engine.RunSeconds(0.6f);
    EXPECT_TRUE(left);
    EXPECT_EQ(go->transform().anchoredPosition(), Vector2(800, 250));

    // A reset during a walk drops the walk and its completion.
    arrived = false;
    npc->MoveToStopPosition(1.5f, [&] { arrived = true; });
    engine.RunSeconds(0.5f);
    npc->ResetToInitialPosition();
    engine.RunSeconds(1.5f);
    EXPECT_FALSE(arrived);
    EXPECT_FALSE(npc->isAnimating);
    EXPECT_EQ(go->transform().anchoredPosition(), Vector2(800, 250));
}

TEST_F(BoardPiecesTest, LabelPulsesOnChangesAndCreditsItsGoldOnArrival) {
    RewardGold* label = MakeLabel(5, 7);
    GameObject* go = label->gameObject();
    Text* text = label->rewardText.get();
    engine.RunFrames(1);
    const Color rest = text->color();

    label->UpdateGold(5);  // the same amount: no pulse
    EXPECT_EQ(text->transform().localScale(), Vector3(1, 1, 1));
    engine.RunFrames(2);
    EXPECT_EQ(text->transform().localScale(), Vector3(1, 1, 1));
    label->UpdateGold(8);
    EXPECT_EQ(text->text(), "8");
    engine.RunSeconds(0.14f);
    EXPECT_GT(text->transform().localScale().x, 1.4f);
    EXPECT_GT(text->color().g, 0.9f);
    EXPECT_LT(text->color().r, 0.2f);
    engine.RunSeconds(0.2f);
    EXPECT_EQ(text->transform().localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(text->color(), rest);
    label->UpdateGold(2);  // a fall pulses red
    engine.RunSeconds(0.14f);
    EXPECT_GT(text->color().r, 0.9f);
    EXPECT_LT(text->color().g, 0.2f);
    engine.RunSeconds(0.2f);

    // Without a top bar the label flies to (1111, 700); the gold is still credited once.
    int gold = Player().PlayerGold.Value();
    label->MoveToTarget(Vector2{0, 0}, 0.5f);
    engine.RunSeconds(0.6f);
    Vector3 at = go->transform().localPosition();
    EXPECT_EQ(Vector2(at.x, at.y), Vector2(1111, 700));
    EXPECT_EQ(Player().PlayerGold.Value(), gold + 2);
    EXPECT_TRUE(log.HasPrefix(LogLevel::Warning, "回收金币对象失败："));
    engine.RunSeconds(0.5f);
    EXPECT_EQ(Player().PlayerGold.Value(), gold + 2);
}

// On its way to the counter a label is drawn above the top bar (it becomes the bar's child) and
// lands on the counter; a label without parent that cannot join a shown bar flies to (1111, 700).
TEST_F(BoardPiecesTest, ALabelFliesAboveTheTopBarOntoItsCounter) {
    GameObject* bar = GameObject::Create("TopViewPanel");
    bar->BeginConstruction();
    TopViewPanel* top = bar->AddComponent<TopViewPanel>();
    GameObject* money = GameObject::Create("Money", bar);
    money->transform().SetLocalPosition({300, 500, 0});
    top->currentMoneyText = money->AddComponent<Text>();
    bar->EndConstruction();
    ASSERT_EQ(GameArch()->GetModel<UIModel>()->TopViewPanel.get(), top);

    RewardGold* label = MakeLabel(4, 7);
    label->MoveToTarget(Vector2{0, 0}, 0.5f);
    EXPECT_EQ(label->gameObject()->parent(), bar);
    engine.RunSeconds(0.55f);
    EXPECT_EQ(label->transform().localPosition(), Vector3(300, 500, 0));

    bar->SetActive(false);
    RewardGold* stray = MakeLabel(4, 7);
    stray->MoveToTarget(Vector2{0, 0}, 0.5f);
    EXPECT_EQ(stray->gameObject()->parent(), nullptr);
    engine.RunSeconds(0.55f);
    EXPECT_EQ(stray->transform().localPosition(), Vector3(1111, 700, 0));
}

TEST_F(BoardPiecesTest, OfferPrefersFoodsThatPassedTheirRollAndTopsUp) {
    {
        ScopedRecordingRandom random;  // every roll passes
        auto offer = Items().GetSelectableFoodItems(3);
        EXPECT_EQ(offer.size(), 3u);
        EXPECT_TRUE(log.Has("[FoodItemSystem] 可选食物: 符合轮次=5, 通过概率=5, 当前轮次=1"));
    }
    class Fails : public IRandom {
      public:
        int Range(int, int hi) override { return hi; }
        float Value() override { return 0; }
    };
    Platform::SetRandom(std::make_unique<Fails>());
    auto offer = Items().GetSelectableFoodItems(3);
    Platform::SetRandom(nullptr);
    std::set<int> ids;
    for (auto& food : offer) ids.insert(food.templateId);
    EXPECT_EQ(ids.size(), 3u);
    for (int id : ids) EXPECT_LE(id, 5);  // only templates whose day has come
    EXPECT_TRUE(log.Has("[FoodItemSystem] 可选食物: 符合轮次=5, 通过概率=0, 当前轮次=1"));
    EXPECT_TRUE(log.Has("[FoodItemSystem] 候选不足，已补充到: 3"));
}

TEST_F(BoardPiecesTest, DayDrawPutsDistinctFoodsOnDistinctUnlockedPlates) {
    while (Items().InstanceDic.InstanceDict.size() < 12) Items().AddFoodInstance(1);
    Items().RandomSelectFood();
    ASSERT_EQ(Items().CurrentRoundFood.size(), 9u);
    std::set<int> foods;
    for (auto& [plate, id] : Items().CurrentRoundFood) {
        EXPECT_TRUE(Player().IsGridUnlocked(plate));
        foods.insert(id);
    }
    EXPECT_EQ(foods.size(), 9u);
    EXPECT_TRUE(log.Has("[FoodItemSystem] 本回合选中食物数量: 9"));
}

}  // namespace
