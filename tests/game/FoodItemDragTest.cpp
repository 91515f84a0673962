// A board piece's data: copies of its food, its timer texts with their red flash, the delay
// timer, and the glide home.
#include <string>

#include "BoardTestUtil.h"

namespace {

// The game is started before each test, because the tests take food templates from the running
// item system.
class FoodItemDragTest : public BoardTest {
  protected:
    void SetUp() override { Start(); }
    // This and Shown use the found child without a null check, so call them only for pieces made
    // with their timer texts.
    static Text* TextOf(FoodItemDrag* d, const char* name) {
        return d->gameObject()->Find(name)->GetComponent<Text>();
    }
    static bool Shown(FoodItemDrag* d, const char* name) { return d->gameObject()->Find(name)->activeSelf(); }
};

// The food's own values win over its template's: baseOut is 20 here, not 5. The position passed in
// is only stored as originalPosition, so the piece stays at x = 5 until something moves it.
TEST_F(FoodItemDragTest, InitialisationCopiesTheFoodWithoutMovingThePiece) {
    FoodInstance egg(*Items().GetFoodTemplate(3), 12);
    egg.mergeLevel = 3;
    egg.baseOut = 20;
    FoodItemDrag* d = MakePiece();
    EXPECT_EQ(d->mergeLevel, 1);
    d->transform().SetLocalPosition(Vector3{5, 6, 0});
    d->InitFromInstance(Vector2{640, -430}, egg, 7);
    EXPECT_EQ(d->instanceId, 12);
    EXPECT_EQ(d->itemId, 3);
    EXPECT_EQ(d->itemName, "鸡蛋");
    EXPECT_EQ(d->baseOut, 20);
    EXPECT_EQ(d->mergeLevel, 3);
    EXPECT_EQ(d->selfDestroyOut, "(1,3)");
    EXPECT_EQ(d->delayTimerMax, 4);
    EXPECT_EQ(d->GetCurrentGridIndex(), 7);
    EXPECT_EQ(d->originalPosition.x, 640);
    EXPECT_EQ(d->transform().localPosition().x, 5);  // not moved
    // This is the egg's delayOut of 3, not scaled by its merge level.
    EXPECT_EQ(d->GetDelayOutGold(), 3);

    // A null food leaves the piece as it was: the grid index stays 7 although 3 is passed.
    d->InitFromInstance(Vector2{0, 0}, nullptr, 3);  // nothing for a missing food
    EXPECT_EQ(d->GetCurrentGridIndex(), 7);
}

// The delay text depends on delayOut, the other two on their probabilities, and each must be above
// 0. A running timer is not enough: all three timers are set in every case, yet the first and last
// cases show no text.
TEST_F(FoodItemDragTest, TimerTextsShowOnlyTheEffectsTheFoodHas) {
    struct Case {
        int delayOut, destroyPro, madePro;
    } cases[] = {{0, 0, 0}, {3, 0, 0}, {0, 50, 0}, {0, 0, 50}, {3, 50, 50}, {-1, -5, 0}};
    for (auto& c : cases) {
        FoodInstance f;
        f.delayOut = c.delayOut, f.selfDestroyPro = c.destroyPro, f.selfMadePro = c.madePro;
        f.delayTimer = 4, f.selfDestroyTimer = 2, f.selfMadeTimer = 5;
        FoodItemDrag* d = MakePiece();
        d->InitFromInstance(Vector2{}, f, 0);
        EXPECT_EQ(Shown(d, "DelayTimerText"), c.delayOut > 0);
        EXPECT_EQ(Shown(d, "SelfDestroyTimerText"), c.destroyPro > 0);
        EXPECT_EQ(Shown(d, "SelfMadeTimerText"), c.madePro > 0);
        if (c.delayOut > 0) {
            EXPECT_EQ(TextOf(d, "DelayTimerText")->text(), "4");
        }
        if (c.destroyPro > 0) {
            EXPECT_EQ(TextOf(d, "SelfDestroyTimerText")->text(), "2");
        }
        if (c.madePro > 0) {
            EXPECT_EQ(TextOf(d, "SelfMadeTimerText")->text(), "5");
        }
        // A hidden text stays hidden when its value changes.
        d->delayTimer = 1, d->selfDestroyTimer = 1, d->selfMadeTimer = 1;
        // Updating must not switch a text on, so visibility is checked again after the values
        // change.
        d->UpdateAllTimerDisplayWithColor(0.4f);
        EXPECT_EQ(Shown(d, "DelayTimerText"), c.delayOut > 0);
        EXPECT_EQ(Shown(d, "SelfMadeTimerText"), c.madePro > 0);
        d->HideAllTimerTexts();
        EXPECT_FALSE(Shown(d, "DelayTimerText") || Shown(d, "SelfDestroyTimerText") ||
                     Shown(d, "SelfMadeTimerText"));
    }
}

// The texts get their own blue first, so the test can tell a return to the text's colour from a
// return to some fixed default.
TEST_F(FoodItemDragTest, ShownTimersFlashRedAndFadeBackToTheirColour) {
    FoodItemDrag* d = MakePiece();
    const Color blue{0.2f, 0.4f, 1, 1};
    TextOf(d, "SelfDestroyTimerText")->SetColor(blue);
    TextOf(d, "DelayTimerText")->SetColor(blue);
    d->InitFromInstance(Vector2{}, FoodInstance(*Items().GetFoodTemplate(3), 1), 0);
    d->selfDestroyTimer = 1;
    d->UpdateSelfDestroyTimerDisplayWithColor(0.4f);
    Text* text = TextOf(d, "SelfDestroyTimerText");
    EXPECT_EQ(text->text(), "1");
    EXPECT_EQ(text->color(), Color::red());
    EXPECT_EQ(TextOf(d, "DelayTimerText")->color(), blue);  // only the updated text flashes
    // At 0.2 of 0.4 seconds the blue part lies between red's 0 and the text's 1. The next 0.3
    // seconds run past the end, where the colour must be exactly the old one.
    engine.RunSeconds(0.2f);
    EXPECT_GT(text->color().b, 0.2f);
    EXPECT_LT(text->color().b, 1.0f);
    engine.RunSeconds(0.3f);
    EXPECT_EQ(text->color(), blue);
}

// True is returned only on the step that reaches 0: from 2 the calls give false, true, false.
// Resetting restores the 2 the piece was initialised with, not a template value.
TEST_F(FoodItemDragTest, DelayTimerCountsDownToItsEventAndIsReset) {
    FoodInstance f;
    f.delayOut = 4;
    f.delayTimer = 2;
    FoodItemDrag* d = MakePiece();
    d->InitFromInstance(Vector2{}, f, 0);
    EXPECT_FALSE(d->DecreaseDelayTimer());
    EXPECT_EQ(TextOf(d, "DelayTimerText")->text(), "1");
    EXPECT_TRUE(d->DecreaseDelayTimer());
    EXPECT_EQ(d->delayTimer, 0);
    EXPECT_FALSE(d->DecreaseDelayTimer());  // does not go below 0
    EXPECT_EQ(d->delayTimer, 0);
    d->ResetDelayTimer();
    EXPECT_EQ(d->delayTimer, 2);
    EXPECT_EQ(TextOf(d, "DelayTimerText")->text(), "2");

    // Without a delay effect the timer stands still, so it keeps the 2 just copied from the food.
    f.delayOut = 0;
    d->InitFromInstance(Vector2{}, f, 0);
    EXPECT_FALSE(d->DecreaseDelayTimer());
    EXPECT_EQ(d->delayTimer, 2);
}

// The timer is independent of its text: it still counts from 4 to 3, and returns false because it
// has not reached 0.
TEST_F(FoodItemDragTest, PieceWithoutTimerTextsStillWorks) {
    FoodItemDrag* d = MakePiece(false);
    EXPECT_EQ(d->delayTimerText.get(), nullptr);
    FoodInstance f(*Items().GetFoodTemplate(3), 1);
    d->InitFromInstance(Vector2{}, f, 2);
    d->UpdateAllTimerDisplayWithColor(0.4f);
    d->HideAllTimerTexts();
    EXPECT_FALSE(d->DecreaseDelayTimer());
    EXPECT_EQ(d->delayTimer, 3);
}

// SetPosition starts a movement that the engine's frames carry out. After three frames the piece
// is part of the way, and the further 0.35 seconds outlast the 0.3 second glide, so it must rest
// exactly on the target.
TEST_F(FoodItemDragTest, GlideReachesItsTargetAfterThreeTenthsOfASecond) {
    FoodItemDrag* d = MakePiece();
    d->transform().SetLocalPosition(Vector3{0, 0, 0});
    d->SetPosition(Vector2{260, -280});
    EXPECT_EQ(d->transform().localPosition().x, 0);  // the first frame does not move it
    engine.RunFrames(3);
    float x = d->transform().localPosition().x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 260);
    engine.RunSeconds(0.35f);
    EXPECT_EQ(d->transform().localPosition().x, 260);
    EXPECT_EQ(d->transform().localPosition().y, -280);
}

}  // namespace
