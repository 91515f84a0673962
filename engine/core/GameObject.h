#pragma once
// A named node of the scene tree with its transform, components and ordered children.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class Scene;

class GameObject : public Object {
public:
    // A new active object; without a parent it becomes a root of the active scene.
    static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
    // Destroyed at the end of the current frame (at once when no frame is running),
    // with its children and components.
    static void Destroy(GameObject* obj);
    static void Destroy(Component* comp);
    // Frees at once; never call it on an object whose component is running right now.
    static void DestroyImmediate(GameObject* obj);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool IsDestroying() const { return destroying_; }

    RectTransform& transform() { return transform_; }
    const RectTransform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // worldPositionStays keeps the world position; otherwise the local position is kept.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    GameObject* root();
    Scene* scene() const;

    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A direct child by name, or a descendant by a slash path ("Board/Items").
    GameObject* Find(std::string_view path) const;
    // The first descendant (depth first, including this object) with that name.
    GameObject* FindDeep(std::string_view name);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    // Changes whenever any object gets another parent or any component is added, destroyed,
    // enabled or disabled: what a cache found by looking above an object holds until it changes.
    static uint64_t StructureVersion();
    static void StructureChanged();

    // Keeps this root object when scenes are replaced.
    void SetSurvivesSceneLoads();
    bool survivesSceneLoads() const;

    template <class T>
    T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* c = owned.get();
        AttachComponent(std::move(owned), typeid(T));
        return c;
    }
    // Through the registry; null (and an error line) for an unknown name.
    Component* AddComponent(const std::string& typeName);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Sets this object to be constructed: OnCreate and OnEnable wait until EndConstruction.
    // Templates use it so that every field is in place before the first lifecycle call.
    void BeginConstruction();
    void EndConstruction();

private:
    friend class Engine;
    friend class Scene;
    explicit GameObject(std::string name);

    void AttachComponent(std::unique_ptr<Component> comp, const std::type_info& type);
    void AttachComponent(std::unique_ptr<Component> comp, std::string typeName);
    void PropagateActive(bool active);
    void MarkDestroying();
    void RunDestroyCallbacks();
    bool ParentChainActive() const;

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool constructing_ = false;
    RectTransform transform_{this};
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
