/*
 * Builds the advert settings in layers: the JSON asset first, environment variables over it, then
 * a check of the resulting values. A missing or unreadable asset is logged and leaves the fields
 * empty, but the later steps still run, so the variables alone can supply a full set.
 */
#include "services/AdSettings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "engine/ads/RewardedVideo.h"
#include "engine/assets/AssetProvider.h"
#include "engine/core/Log.h"

namespace {

// An unset or empty variable leaves the value as it was.
void Override(std::string& value, const char* variable) {
    if (const char* env = std::getenv(variable); env && *env) value = env;
}

// A missing key and a value that is not text, such as a bare number, both give the empty string.
std::string StringAt(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Check(const std::string& value, bool ok, const char* what) {
    if (!ok) Log::Warning("广告配置 {0} 格式不正确: \"{1}\"", what, value);
}

}  // namespace

AdSettings AdSettings::Load() {
    AdSettings s;
    if (std::optional<std::string> text = Assets::LoadText(kAssetName)) {
        // With exceptions off, bad JSON gives a discarded value, which is no object and so lands
        // in the error branch, as an array would.
        nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object()) {
            s.appId = StringAt(j, "appId");
            s.appKey = StringAt(j, "appKey");
            s.placementId = StringAt(j, "placementId");
        } else {
            Log::Error("广告配置无法解析: text/{0}.json", kAssetName);
        }
    } else {
        Log::Warning("广告配置缺失: text/{0}.json", kAssetName);
    }
    Override(s.appId, "FOODSTALL_AD_APP_ID");
    Override(s.appKey, "FOODSTALL_AD_APP_KEY");
    Override(s.placementId, "FOODSTALL_AD_PLACEMENT_ID");
    Check(s.appId, Adverts::IsIdForm(s.appId), "appId");
    Check(s.appKey, Adverts::IsKeyForm(s.appKey), "appKey");
    Check(s.placementId, Adverts::IsIdForm(s.placementId), "placementId");
    return s;
}
