#pragma once
// A player for headless runs (--autoplay): it plays the real game through the event system's
// input, as a person would. It closes the first-time introductions once they allow it; on the
// menu it presses start; while serving it drags the foods a board player chooses (greedy by
// default: a merge when one is possible, otherwise the move or swap that raises the day's gold
// most) and then presses the start button; when foods are offered it takes the one the board
// player picks, or skips. At a level end it pays the rent when it can,
// otherwise watches the advert (or closes the stall when none is ready), and starts over after a
// win or a loss. It prints one line per settled day and per level end and asks the engine to quit
// after the last day.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"

class BoardPlayer;
class Engine;
class FoodItemDrag;
class UIBase;

class AutoPlayer {
  public:
    // days < 0: play until a level end stops it.
    AutoPlayer(Engine& engine, int days, std::FILE* out = stdout, const std::string& player = "greedy",
               uint64_t seed = 0);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Switches the fast settlement on, as the player would in the settings, once the game is up.
    void UseFastSettlement() { useFastSettlement_ = true; }
    int daysPlayed() const { return daysPlayed_; }
    bool finished() const { return finished_; }

  private:
    void Tick();
    bool ChooseOffer();
    bool Serve();
    void WatchDays();
    bool WatchAdvert();
    bool LevelEnd();
    void Say(const std::string& line);
    void Drag(int fromPlate, int toPlate);
    void Finish(const char* why);

    Engine& engine_;
    std::unique_ptr<BoardPlayer> player_;
    int days_;
    std::FILE* out_;
    int hook_ = 0;
    float wait_ = 0;              // seconds before the next action
    float advertAskedAt_ = -1;    // game time the advert was asked for, -1 when none is awaited
    bool advertRefused_ = false;  // it did not come: the stall is closed instead
    int lastLevel_ = -1;
    Ref<UIBase> seenPanel_;  // the level-end panel last seen coming in
    float stall_ = 0;        // seconds since the last day was counted
    int movesToday_ = 0;
    int lastTotalRounds_ = -1;
    int dayStartGold_ = 0;
    int daysPlayed_ = 0;
    int pickedSlot_ = -1;  // the offer marked, waiting for its confirm
    bool menuSeen_ = false;
    int64_t startedAt_ = 0;  // the frame the menu was first seen
    bool finished_ = false;
    bool useFastSettlement_ = false;
};
