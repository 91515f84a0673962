/*
 * Recycles objects through one queue per template: PushObj deactivates a copy and appends it,
 * GetObj takes from the front or instantiates a new one. Objects handed out are not tracked, so a
 * copy comes back only when its user pushes it. The queues decide what is reused; the hierarchy
 * under poolObj merely holds the parked objects.
 */
#include "services/PoolManager.h"

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/ResourcesManager.h"

PoolManager& PoolManager::Instance() {
    static PoolManager instance;
    return instance;
}

GameObject* PoolManager::GetObj(const Template* tmpl) {
    if (!tmpl) return nullptr;
    GameObject* obj = nullptr;
    if (auto it = poolDataDic.find(tmpl); it != poolDataDic.end()) {
        // Copies destroyed while parked (with their scene's engine, or by hand) are skipped.
        auto& idle = it->second;
        while (!obj && !idle.empty()) {
            GameObject* front = idle.front().get();
            idle.pop_front();
            if (front && !front->IsDestroying()) obj = front;
        }
    }
    if (!obj) obj = tmpl->Instantiate(nullptr);
    if (!obj) return nullptr;
    obj->SetActive(true);
    obj->SetParent(nullptr, true);
    return obj;
}

void PoolManager::PushObj(const std::string& templateName, GameObject* obj) {
    PushObj(ResourcesManager::Load<Template>(templateName), obj);
}

void PoolManager::PushObj(const Template* tmpl, GameObject* obj) {
    if (!tmpl || !obj || obj->IsDestroying()) {
        Log::Warning("PoolManager: nothing to push ({0})", tmpl ? tmpl->name() : std::string("no template"));
        return;
    }
    // The root is made on the first push, and again if it has been destroyed since.
    if (!poolObj || poolObj->IsDestroying()) {
        GameObject* root = GameObject::Create("[PoolManager]");
        root->SetSurvivesSceneLoads();
        poolObj = root;
    }
    poolDataDic[tmpl].push_back(obj);
    GameObject* folder = nullptr;
    // Folders are matched by name but queues by pointer, so two templates of the same name share a
    // folder and not their copies.
    for (auto& child : poolObj->children())
        if (child->name() == tmpl->name() && !child->IsDestroying()) {
            folder = child.get();
            break;
        }
    if (!folder) folder = GameObject::Create(tmpl->name(), poolObj.get());
    obj->SetActive(false);
    obj->SetParent(folder, false);
}

void PoolManager::Clear() {
    poolDataDic.clear();
    GameObject* root = poolObj.get();
    if (!root) return;
    // Going backwards keeps the remaining indices valid even if a child leaves the list at once.
    // The root itself stays for later pushes.
    for (int i = root->childCount() - 1; i >= 0; --i) GameObject::Destroy(root->GetChild(i));
}
