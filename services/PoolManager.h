#pragma once
// Keeps deactivated copies of often-used objects for reuse instead of destroying and re-creating
// them. Idle copies wait under the root "[PoolManager]" (kept across scene loads), in one child per
// template named like the template; the lists are keyed by the template object itself, so callers
// must pass the template that Assets/ResourcesManager returns for the name.
#include <deque>
#include <map>
#include <string>

#include "engine/core/Object.h"

class GameObject;
class Template;

class PoolManager {
public:
    static PoolManager& Instance();

    // The oldest idle copy of the template, or a new copy when there is none; active and without
    // parent (the caller parents and places it). Null for a null template.
    GameObject* GetObj(const Template* tmpl);
    // Deactivates obj and parks it in the template's list and folder (its local rect kept).
    // Pushing an object twice lists it twice; callers push each object once.
    void PushObj(const Template* tmpl, GameObject* obj);
    // The same for the template loaded under that name (the cached one ResourcesManager holds).
    void PushObj(const std::string& templateName, GameObject* obj);
    // Forgets every idle copy and destroys them with the folders.
    void Clear();

    GameObject* root() const { return poolObj.get(); }

private:
    PoolManager() = default;
    Ref<GameObject> poolObj;
    std::map<const Template*, std::deque<Ref<GameObject>>> poolDataDic;
};
