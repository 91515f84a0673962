/*
 * Holds the clip names as constants in two groups, each with an All array. AudioManager walks both
 * arrays when it is created and uses the same text to load a clip and to look it up later. A name
 * left out of All is not loaded there, so playing it by name does nothing.
 */
#pragma once
// Names of the game's music and sound-effect clips (assets/audio/<name>.wav). The lists hold every
// name in declaration order; the audio manager loads them in that order.
#include <array>

struct AudioDef {
    struct Music {
        static constexpr const char* Main1 = "main";   // menu music
        // The constant and its text differ: Main2 names the clip "main1".
        static constexpr const char* Main2 = "main1";  // board music
        static constexpr std::array<const char*, 2> All{Main1, Main2};
    };
    struct FxSound {
        static constexpr const char* animal_walk = "animal_walk";
        static constexpr const char* browl_drops = "browl_drops";
        static constexpr const char* cartoonshow = "cartoonshow";
        static constexpr const char* close_window = "close_window";
        static constexpr const char* coinchange = "coinchange";
        static constexpr const char* coinend = "coinend";
        static constexpr const char* ding = "ding";
        static constexpr const char* exchangePos = "exchangePos";
        static constexpr const char* limin1day = "limin1day";
        static constexpr const char* lose = "lose";
        static constexpr const char* merge = "merge";
        static constexpr const char* selectpanel = "selectpanel";
        static constexpr const char* showfood = "showfood";
        static constexpr const char* tap = "tap";
        static constexpr const char* uishow = "uishow";
        static constexpr const char* uishow1 = "uishow1";
        static constexpr const char* uishowslow = "uishowslow";
        static constexpr const char* win = "win";
        static constexpr const char* wood_drops = "wood_drops";
        // The size is written by hand and must match the list: one entry too many does not
        // compile, one too few leaves a null pointer at the end, which the manager would turn into
        // a std::string key.
        static constexpr std::array<const char*, 19> All{
            animal_walk, browl_drops, cartoonshow, close_window, coinchange,  coinend,  ding,
            exchangePos, limin1day,   lose,        merge,        selectpanel, showfood, tap,
            uishow,      uishow1,     uishowslow,  win,          wood_drops};
    };
};
