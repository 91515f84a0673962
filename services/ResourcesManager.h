#pragma once
// Loads assets by name through the asset provider: TextAsset, Template, SceneAsset, Sprite,
// AudioClip. The same name always gives the same object; nothing is ever released. The loads are
// static so that they work before the component exists (tests, tools); the component only gives
// the service its place on the start-up object.
#include <functional>
#include <string>

#include "engine/assets/AssetProvider.h"
#include "services/MySingleToBase.h"

class ResourcesManager : public MySingleToBase<ResourcesManager> {
public:
    template <class T>
    static const T* Load(const std::string& path) {
        return Assets::Load<T>(path);
    }
    // finish runs on a later frame with the asset, or null when there is no such asset of type T.
    template <class T>
    static void LoadAsync(const std::string& path, std::function<void(const T*)> finish) {
        Assets::LoadAsync<T>(path, std::move(finish));
    }
};
