#pragma once
// The advertising network's settings of this build: the application id and key and the
// rewarded-video placement id. They come from the text asset "ads" (assets/text/ads.json:
// {"appId": ..., "appKey": ..., "placementId": ...}); the environment variables
// FOODSTALL_AD_APP_ID, FOODSTALL_AD_APP_KEY and FOODSTALL_AD_PLACEMENT_ID override them.
// A value of the wrong form is kept but reported, so the SDK refuses it visibly.
#include <string>

struct AdSettings {
    static constexpr const char* kAssetName = "ads";

    std::string appId;
    std::string appKey;
    std::string placementId;

    static AdSettings Load();
};
