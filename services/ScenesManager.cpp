/*
 * Hands scene loads to Scenes and reports the outcome through the callback.
 */
#include "services/ScenesManager.h"

#include "engine/assets/SceneAsset.h"

void ScenesManager::LoadSceneAsync(const std::string& sceneName, std::function<void(bool)> onFinish) {
    // onFinish is not moved here, because the line below still calls it when LoadAsync refuses the
    // scene.
    if (!sceneName.empty() && Scenes::LoadAsync(sceneName, onFinish)) return;
    if (onFinish) onFinish(false);
}

void ScenesManager::LoadSceneSync(const std::string& sceneName, std::function<void(bool)> onFinish) {
    if (sceneName.empty()) return;
    bool ok = Scenes::Load(sceneName);
    if (onFinish) onFinish(ok);
}
