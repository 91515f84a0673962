#pragma once
// A careless player for headless runs (--monkey): it plays the real game through the event
// system's input at random, seeded: drags from and to plate centres, rims, corners, the gaps
// between plates, the top bar and off the board, released at any moment (during merges, glides,
// the day's show and the settlement), taps and double taps on every button, two fingers at once,
// the back key, and random answers to every panel and advert. After every input event it checks
// the board (one food per plate, pieces and maps and the saved foods agreeing); at every day end
// that the settlement credited the gold its labels showed; on the menu that the board was left
// empty; and all along that finished panels are fully opaque and idle screens have no disabled
// button. The first breach stops the run with a report: seed, day, frame and the event that broke
// it.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

class Button;
class CanvasGroup;
class Engine;
class FoodItemSystem;
class PlayerModel;

class MonkeyPlayer {
  public:
    // days: settled days after which it stops.
    MonkeyPlayer(Engine& engine, uint64_t seed, int days, std::FILE* out = stdout);
    ~MonkeyPlayer();
    MonkeyPlayer(const MonkeyPlayer&) = delete;
    MonkeyPlayer& operator=(const MonkeyPlayer&) = delete;

    bool finished() const { return finished_; }
    bool breached() const { return breached_; }
    int daysPlayed() const { return daysPlayed_; }
    long events() const { return events_; }

  private:
    // What a settlement is expected to credit, noted when it begins.
    struct Settlement {
        bool open = false;
        int goldBefore = 0;
        int labels = 0;          // the labels' sum
        int delayed = 0;         // delayed gold that falls due today
        int destroyLeast = 0;    // gold of foods that surely break down today
        int destroyMost = 0;     // ... and of those that may
        int day = 0;
    };

    void Tick();
    void AfterEvent(const EventSystem::Delivered& d);
    void Check(const std::string& when);
    void WatchDays(const std::string& when);
    void WatchSettlement(const std::string& when);
    Settlement Predict() const;
    void WatchScreens();
    void Breach(const std::string& what, const std::string& when);
    void Finish();

    void Act();
    void ActOnBoard();
    void ActOnMenu();
    void ActOnPanel();
    void ActOnAdvert();
    bool TapButton(Button* b, bool twice = false);
    void Tap(Vector2 at, int pointer, bool twice = false);
    void Drag(Vector2 from, Vector2 to, int frames, int pointer, const std::string& what);
    void Note(const std::string& gesture);

    // Points on the screen, each with what it is.
    std::pair<Vector2, std::string> AnyPoint();
    std::pair<Vector2, std::string> BoardSource();
    std::pair<Vector2, std::string> BoardTarget();
    std::pair<Vector2, std::string> PlatePoint(int plate, bool rim);
    std::pair<Vector2, std::string> GapPoint();
    std::pair<Vector2, std::string> TopBarPoint();
    std::pair<Vector2, std::string> OffBoardPoint();

    int Roll(int lo, int hi);  // uniform, both ends included
    bool Chance(double p);
    std::string Describe(const EventSystem::Delivered& d) const;
    std::string DayName() const;

    Engine& engine_;
    uint64_t seed_;
    int days_;
    std::FILE* out_;
    std::mt19937_64 rng_;
    int hook_ = 0, endHook_ = 0, observer_ = 0, logListener_ = 0;
    float wait_ = 0;
    long events_ = 0;
    int gestures_ = 0;
    int daysPlayed_ = 0;
    int lastTotalRounds_ = -1;
    float lastDayAt_ = 0;
    bool finished_ = false, breached_ = false;
    Settlement settlement_;
    Settlement beforeSettlement_;
    bool wasSettling_ = false;
    std::string lastState_;
    float stateSince_ = 0;
    float menuSince_ = -1;
    float mergeQuietSince_ = 0;
    std::map<const CanvasGroup*, float> fadedSince_;
    std::map<const void*, float> panelSince_;
    std::deque<std::string> recentGestures_;
    std::deque<std::string> recentLog_;
    std::string lastEvent_;
};
