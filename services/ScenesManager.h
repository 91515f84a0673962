#pragma once
// Loads whole scenes by name, replacing every loaded scene (objects marked to survive stay).
#include <functional>
#include <string>

#include "services/MySingleToBase.h"

class ScenesManager : public MySingleToBase<ScenesManager> {
public:
    // onFinish(true) on a later frame when the scene was loaded, onFinish(false) when it failed;
    // onFinish(false) at once for an empty name or a scene that does not exist.
    static void LoadSceneAsync(const std::string& sceneName, std::function<void(bool)> onFinish);
    // Nothing at all for an empty name; otherwise loads now and calls onFinish (if given).
    static void LoadSceneSync(const std::string& sceneName, std::function<void(bool)> onFinish = nullptr);
};
