// The shop and the bag drawn offscreen at phone size with several foods: frame, cards with
// pictures, prices on their coin pills, the marks, the tabs and the counts where a player looks.
#include <cstdlib>
#include <filesystem>

#include "ShopBagTest.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "game/board/FoodItemSprite.h"

namespace {

// Alpha is left out of the comparison, and the tolerance is inclusive: with 40, a red of 255 still
// accepts 215 but not 214.
bool Near(Color32 a, Color32 b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

class ShopBagScreenshotTest : public ShopBagTest {
  protected:
    // Set in the constructor, which GoogleTest runs before SetUp and the test body, so the game
    // boots with the phone size already in place.
    ShopBagScreenshotTest() { Screen::SetSize(720, 1280); }

    // Draws the current state into a new target that At, EdgeOf and Count then read, so it has to
    // run after the last click and its settling time.
    void Render(const std::string& file) {
        target = std::make_unique<OffscreenTarget>(Screen::width(), Screen::height());
        ASSERT_TRUE(target->ok());
        backend = std::make_unique<SdlRenderer>(target->renderer());
        renderer.Render(*backend);
        // The PNG is only for looking at by eye; the checks read pixels from the target itself and
        // work without the variable.
        if (const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR"))
            target->SavePng((std::filesystem::path(dir) / file).string());
    }
    Color32 At(const RectTransform& rect, Vector2 offsetPixels = {}) const {
        return target->PixelAtScreen(RectConversions::ScreenCenterOf(rect) + offsetPixels);
    }
    // Just inside the left edge of a card, halfway up.
    Color32 EdgeOf(const Component& card) const {
        const RectTransform& rect = card.transform();
        // Converts half the card's width from canvas units to pixels, with 1280 units across the
        // screen: at 720 pixels a card of 200 units gives 56.25. The float factors come first, so
        // the integers 720 and 1280 are never divided by each other, which would give 0.
        float half = rect.worldRect().width * 0.5f * Screen::width() / 1280;
        return At(rect, {-half + 2, 0});
    }
    // Pixels of the rectangle's screen area close to a colour.
    int Count(const RectTransform& rect, Color32 colour, int tol) const {
        Rect r = rect.worldRect();
        Canvas* canvas = RectConversions::CanvasOf(rect);
        Vector2 a = canvas->CanvasToScreen(r.min()), b = canvas->CanvasToScreen(r.max());
        int n = 0;
        // The y ends are put in order by min and max because the conversion may turn the lower
        // canvas corner into the larger screen y.
        for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                if (Near(target->PixelAtScreen({x + 0.5f, y + 0.5f}), colour, tol)) ++n;
        return n;
    }

    // Declared before the backend that is built on its renderer, so on teardown the backend is
    // destroyed first.
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<SdlRenderer> backend;
    UIRenderer renderer;
};

TEST_F(ShopBagScreenshotTest, ShopShowsCardsWithPicturesPricesAndTheMark) {
    StartServing();
    Player().PlayerGold.SetValue(250);
    Player().LuckStar.SetValue(3);
    Player().ShopFoodIds = std::vector<int>{1, 38, 8, 13, 22, 42, 3, 25};
    FoodShopPanel* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    std::vector<ShopFoodItem*> cells = ShopCells(shop);
    ASSERT_EQ(cells.size(), 8u);
    // Marks the second card only, which leaves the first as the unmarked one to compare edges
    // with.
    Click(cells[1]->selectBtn);
    RunSeconds(0.2f);
    Render("shop.png");

    const Color32 yellow{255, 226, 122, 255};
    Color32 title = At(shop->gameObject()->Find("Frame/Title")->transform());
    EXPECT_GT(title.r, title.g + 80) << "the red ribbon";
    EXPECT_GT(Count(shop->goldText->transform(), yellow, 40), 20) << "the gold on its pill";
    Color32 apple = At(cells[0]->foodSprite->transform());
    EXPECT_GT(apple.r, apple.g + 60) << "the apple's picture";
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(Count(cells[i]->priceText->transform(), yellow, 40), 20) << "price of cell " << i;
        Color32 coin = At(cells[i]->gameObject()->Find("Price/Icon")->transform());
        EXPECT_TRUE(coin.r > 150 && coin.g > 90 && coin.b < 80) << "coin of cell " << i;
    }
    // The marked card glows gold along its edge, where the others show their cream border.
    EXPECT_LT(EdgeOf(*cells[1]).b + 60, EdgeOf(*cells[0]).b);
    Color32 buy = At(shop->buyBtn->transform(), {-100, 0});
    EXPECT_GT(buy.g, buy.r + 50) << "the buy button is green";
}

TEST_F(ShopBagScreenshotTest, BagShowsTabsCountsAndTheDescription) {
    StartServing();
    // Ten items of seven different foods. Food 20 is the only one added three times, so it is the
    // one behind the X3 expected on the first cell.
    for (int id : {1, 1, 3, 7, 9, 20, 20, 20, 30, 40}) Items().AddFoodInstance(id);
    BagPanel* bag = OpenBag();
    ASSERT_NE(bag, nullptr);
    std::vector<BagFoodItem*> cells = BagCells(bag, 1);
    ASSERT_GE(cells.size(), 6u);
    Click(cells[0]->itemBtn);
    RunSeconds(0.2f);
    Render("bag.png");

    Color32 chosen = At(bag->tabBtn[0]->transform(), {-40, 0});
    Color32 other = At(bag->tabBtn[1]->transform(), {40, 0});
    // Red minus blue tells the two tints apart; the gap between 110 and 130 keeps a colour halfway
    // between them from passing as either.
    EXPECT_GT(chosen.r - chosen.b, 130) << "the chosen tab is orange";
    EXPECT_LT(other.r - other.b, 110) << "the others are tan";
    Color32 apple = At(cells[0]->foodSprite->transform());
    EXPECT_GT(apple.r, apple.g + 60) << "the apple's picture";
    EXPECT_EQ(cells[0]->countText->text(), "X3");
    EXPECT_GT(Count(cells[0]->countText->transform(), {255, 226, 122, 255}, 40), 10) << "its count";
    EXPECT_LT(EdgeOf(*cells[0]).b + 60, EdgeOf(*cells[1]).b) << "the marked entry glows";
    EXPECT_FALSE(bag->foodDescText->text().empty());
    EXPECT_GT(Count(bag->foodDescText->transform(), {90, 58, 34, 255}, 50), 100) << "the description";
}

}  // namespace
