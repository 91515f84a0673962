// The console's "Log" button stays on the screen from the start, so it must sit where no button of
// the game is: a press on it opens the console and never reaches the game.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boot/ConsoleToScreen.h"
#include "engine/assets/AssetProvider.h"
#include "engine/assets/JsonFieldBinder.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectConversions.h"
#include "ui/GameRunTest.h"

namespace {

class ConsolePlacementTest : public GameRunTest {
  protected:
    // The buttons of the game under any point of the "Log" button, by object name.
    std::vector<std::string> ButtonsUnderLog() {
        // The console as the first scene sets it up.
        ConsoleToScreen console;
        auto bytes = Assets::Provider().Read(AssetKind::Scene, "Boot");
        EXPECT_TRUE(bytes);
        if (!bytes) return {"no scene Boot"};
        nlohmann::json scene = nlohmann::json::parse(bytes->begin(), bytes->end());
        for (const nlohmann::json& c : scene["objects"][0]["components"])
            if (c["type"] == "ConsoleToScreen") {
                JsonFieldBinder binder(c, "scenes/Boot.json", "");
                console.BindFields(binder);
                binder.CheckUnknownMembers("ConsoleToScreen");
                EXPECT_TRUE(binder.ok());
            }
        console.InitStyles(Screen::width(), Screen::height());
        Rect log = console.ComputeLayout(Screen::width(), Screen::height()).showButton;
        std::vector<Button*> buttons;
        Engine::Current()->ForEachRoot([&](GameObject* root) { root->GetComponentsInChildren(buttons); });
        std::vector<std::string> hit;
        for (Button* b : buttons) {
            if (!b->IsInteractable()) continue;
            bool under = false;
            for (int i = 0; i <= 4 && !under; ++i)
                for (int j = 0; j <= 4 && !under; ++j) {
                    // The console measures from the top left, the screen from the bottom left.
                    Vector2 p{log.x + log.width * i / 4, Screen::height() - (log.y + log.height * j / 4)};
                    under = RectConversions::RectangleContainsScreenPoint(b->transform(), p);
                }
            if (under) hit.push_back(b->gameObject()->name());
        }
        return hit;
    }
};

TEST_F(ConsolePlacementTest, TheLogButtonCoversNoButtonOfTheMenuOrTheBoard) {
    Boot();
    EXPECT_EQ(ButtonsUnderLog(), std::vector<std::string>{}) << "on the menu";
    StartDay();
    EXPECT_EQ(ButtonsUnderLog(), std::vector<std::string>{}) << "on the board";
}

}  // namespace
