/*
 * Keeps the object tree, in which each object is owned by its parent's child list or, for a root,
 * by its scene's root list. Moving, reordering and destroying objects all work by taking the
 * owning pointer out of one of these lists. Whether an object is active in the hierarchy is
 * stored, and PropagateActive brings it up to date and calls the component callbacks when its own
 * flag, its parents or its construction state change. Destruction marks a whole subtree first,
 * runs the callbacks while it is still linked, and frees it last.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <typeindex>

namespace {

// For work that needs an engine. The destructor asks Engine::Current() itself, since it can also
// run without one.
Engine& engine() {
    Engine* e = Engine::Current();
    assert(e && "no Engine exists");
    return *e;
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then own components, so that nothing outlives what it belongs to.
    children_.clear();
    for (auto& c : components_) {
        // Every component leaves the engine's lists before any of them is freed.
        if (Engine* e = Engine::Current()) e->UnregisterComponent(c.get());
    }
    components_.clear();
    EndLife();
}

// The new object has no components yet, so its active state is set directly, without callbacks. A
// root needs an active scene to join.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    Engine& e = engine();
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    if (parent) {
        go->parent_ = parent;
        parent->children_.push_back(std::move(owned));
        // Below a parent under construction the child stays inactive and inherits the flag, until
        // EndConstruction clears both.
        go->activeInHierarchy_ = parent->activeInHierarchy_ && !parent->constructing_;
        go->constructing_ = parent->constructing_;
    } else {
        Scene* s = e.ActiveScene();
        go->scene_ = s;
        s->roots_.push_back(std::move(owned));
        go->activeInHierarchy_ = true;
    }
    return go;
}

namespace {
// Goes up when a component is attached, an object changes parent or something is marked for
// destruction. A cached lookup can compare it with the value it saw last.
uint64_t g_structureVersion = 1;
}  // namespace

uint64_t GameObject::StructureVersion() {
    return g_structureVersion;
}

void GameObject::StructureChanged() {
    ++g_structureVersion;
}

// Marks the subtree at once, so Find skips it from now on, but leaves the freeing to the engine's
// queue. A second call, or one on a child of a marked object, does nothing.
void GameObject::Destroy(GameObject* obj) {
    if (!obj || obj->destroying_) return;
    obj->MarkDestroying();
    engine().QueueDestroy(obj);
}

void GameObject::Destroy(Component* comp) {
    if (!comp || comp->destroying_) return;
    comp->destroying_ = true;
    StructureChanged();
    engine().QueueDestroy(comp);
}

// Does not stop at an object already marked, so it also works after Destroy.
void GameObject::DestroyImmediate(GameObject* obj) {
    if (!obj) return;
    obj->MarkDestroying();
    // Runs while the object is still linked, so callbacks can reach its parent and scene.
    obj->RunDestroyCallbacks();
    // Detach and free.
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    // The list is chosen after the callbacks, because one of them may have moved the object.
    if (obj->parent_)
        list = &obj->parent_->children_;
    else if (obj->scene_)
        list = &obj->scene_->roots_;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [obj](auto& p) { return p.get() == obj; });
    if (it != list->end()) {
        // The entry leaves the list before the object is freed, so destructors never run in the
        // middle of the erase.
        std::unique_ptr<GameObject> owned = std::move(*it);
        list->erase(it);
        owned.reset();
    }
}

// Goes on below an object that is already marked, which catches children added since.
void GameObject::MarkDestroying() {
    if (!destroying_) StructureChanged();
    destroying_ = true;
    for (auto& c : components_) c->destroying_ = true;
    for (auto& ch : children_) ch->MarkDestroying();
}

// Parents come before children here, the reverse of the destructor. The loops use indexes because
// a callback may add components or children and so reallocate the vectors.
void GameObject::RunDestroyCallbacks() {
    // Components that were running see OnDisable, then every awoken one OnDestroy.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->CallDestroy();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunDestroyCallbacks();
}

// Looks only at the ancestors, so callers test the object's own flags themselves. A root gets
// true.
bool GameObject::ParentChainActive() const {
    for (GameObject* p = parent_; p; p = p->parent_)
        if (!p->activeSelf_ || p->constructing_) return false;
    return true;
}

// Under an inactive parent only activeSelf_ changes. The callbacks follow when that parent is
// activated and reaches this child.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    bool now = value && !constructing_ && ParentChainActive();
    if (now != activeInHierarchy_) PropagateActive(now);
}

void GameObject::PropagateActive(bool active) {
    // Set before any callback, so that callbacks see the new state and a nested SetActive compares
    // against it.
    activeInHierarchy_ = active;
    if (active) {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            if (!activeInHierarchy_) return;  // a callback switched us off again
            Component* c = components_[i].get();
            // Each component is created and enabled before the next one is created. One added by a
            // callback is started by AttachComponent, and this loop then reaches it again.
            c->CallCreate();
            if (!activeInHierarchy_) return;
            c->CallEnable();
        }
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (!activeInHierarchy_) return;
            GameObject* ch = children_[i].get();
            // Skips a child that a callback has already activated, as well as those switched off
            // or under construction.
            if (ch->activeSelf_ && !ch->constructing_ && !ch->activeInHierarchy_) ch->PropagateActive(true);
        }
    } else {
        for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->CallDisable();
        for (std::size_t i = 0; i < children_.size(); ++i) {
            GameObject* ch = children_[i].get();
            if (ch->activeInHierarchy_) ch->PropagateActive(false);
        }
    }
}

// Until EndConstruction, attached components get no create or enable call. The flag is set before
// switching off, so a callback calling SetActive(true) cannot bring the object back.
void GameObject::BeginConstruction() {
    constructing_ = true;
    if (activeInHierarchy_) PropagateActive(false);
}

void GameObject::EndConstruction() {
    constructing_ = false;
    // Children built while we were under construction carry the flag too.
    std::vector<GameObject*> stack{this};
    // The flags of the whole subtree are cleared before activation, because PropagateActive passes
    // over children that still carry one.
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->constructing_ = false;
        for (auto& ch : g->children_) stack.push_back(ch.get());
    }
    // If an ancestor is still under construction this is false, and the object waits for the
    // ancestor's own EndConstruction.
    bool now = activeSelf_ && ParentChainActive();
    if (now && !activeInHierarchy_) PropagateActive(true);
}

GameObject* GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g;
}

// Only the root's scene_ counts, so moving a root to another scene takes its subtree along.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Starts at newParent itself, so making an object its own parent is refused too.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("GameObject {0}: cannot become a child of its own descendant", name_);
            return;
        }
    StructureChanged();
    // World values and the scene are read before the move, as they depend on the old ancestors.
    Vector3 world = transform_.position();
    Vector3 localScale = transform_.localScale();
    Vector3 lossy = transform_.lossyScale();
    Vector3 local = transform_.localPosition();
    Scene* oldScene = scene();

    // Take ownership out of the old container.
    std::vector<std::unique_ptr<GameObject>>& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    assert(it != from.end());
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);

    parent_ = newParent;
    if (newParent) {
        scene_ = nullptr;
        newParent->children_.push_back(std::move(owned));
    } else {
        // An object that loses its parent stays in the scene it was in.
        scene_ = oldScene ? oldScene : engine().ActiveScene();
        scene_->roots_.push_back(std::move(owned));
    }

    if (worldPositionStays) {
        transform_.SetPosition(world);
        if (RectTransform* p = transform_.parent()) {
            Vector3 ps = p->lossyScale();
            // The world scale is divided by the new parent's: 2 under a parent of 4 becomes a
            // local 0.5. An axis on which the parent's scale is 0 keeps its old local scale.
            transform_.SetLocalScale({ps.x != 0 ? lossy.x / ps.x : localScale.x, ps.y != 0 ? lossy.y / ps.y : localScale.y,
                                      ps.z != 0 ? lossy.z / ps.z : localScale.z});
        } else {
            transform_.SetLocalScale(lossy);
        }
    } else {
        transform_.SetLocalPosition(local);
    }

    // The new ancestors may differ in activity, so callbacks run here, after the links and the
    // transform are settled.
    bool now = activeSelf_ && !constructing_ && ParentChainActive();
    if (now != activeInHierarchy_) PropagateActive(now);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index].get();
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// The index is the final position, clamped to the list. Moving A to 2 in A B C D first leaves B C
// D, then gives B C A D.
void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int cur = GetSiblingIndex();
    if (cur < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == cur) return;
    std::unique_ptr<GameObject> owned = std::move(list[cur]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(owned));
}

// The huge index is clamped to the last place.
void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Goes down one level per path part and takes the first child of that name. Empty parts are
// skipped, so /a//b equals a/b, and an empty path gives the object itself.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part && !ch->destroying_) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

// Depth first, starting with the object itself: a match deep inside an earlier child wins over a
// later direct child.
GameObject* GameObject::FindDeep(std::string_view name) {
    if (name_ == name) return this;
    for (auto& ch : children_)
        if (GameObject* g = ch->FindDeep(name)) return g;
    return nullptr;
}

// Moves the root's owning pointer to the persistent scene, which ReplaceScenes leaves loaded.
// Calling it again changes nothing.
void GameObject::SetSurvivesSceneLoads() {
    if (parent_) {
        Log::Warning("Only root objects can survive scene loads: {0}", name_);
        return;
    }
    Scene& persistent = engine().PersistentScene();
    if (scene_ == &persistent) return;
    auto& from = scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    scene_ = &persistent;
    persistent.roots_.push_back(std::move(owned));
}

bool GameObject::survivesSceneLoads() const {
    Scene* s = scene();
    return s && s->survivesLoads();
}

void GameObject::AttachComponent(std::unique_ptr<Component> comp, const std::type_info& type) {
    AttachComponent(std::move(comp), ComponentRegistry::NameOf(std::type_index(type)));
}

void GameObject::AttachComponent(std::unique_ptr<Component> comp, std::string typeName) {
    Component* c = comp.get();
    c->gameObject_ = this;
    c->typeName_ = std::move(typeName);
    // A component added to an object being destroyed counts as being destroyed too.
    c->destroying_ = destroying_;
    components_.push_back(std::move(comp));
    StructureChanged();
    // Owner, name and registration are in place before the first callback, which may use them.
    engine().RegisterComponent(c);
    if (activeInHierarchy_) {
        c->CallCreate();
        // Creating the component may have switched the object off, so the state is checked again.
        if (activeInHierarchy_) c->CallEnable();
    }
}

// An unknown name is logged and gives null, with the object unchanged.
Component* GameObject::AddComponent(const std::string& typeName) {
    std::unique_ptr<Component> comp = ComponentRegistry::Create(typeName);
    if (!comp) {
        Log::Error("Unknown component type: {0}", typeName);
        return nullptr;
    }
    Component* c = comp.get();
    AttachComponent(std::move(comp), typeName);
    return c;
}
