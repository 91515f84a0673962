/*
 * Opens and closes panels through two tables: a static register from class names to show and
 * remove functions, and UIDic, the manager's list of open panels. Opening by name goes through a
 * registered function into ShowUI and on to Show, which loads the template, takes an object from
 * the pool, parents it to its layer and calls DoOpen. Remove goes the other way: DoClose, off the
 * list, into the pool. Show needs the canvas that OnStart finds, so code that may run earlier goes
 * through WhenReady.
 */
#include "ui/framework/UIManager.h"

#include "engine/ui/EventSystem.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "services/PoolManager.h"
#include "services/ResourcesManager.h"

namespace {

struct RegisteredPanel {
    std::function<UIBase*(UIManager&, std::any)> show;
    std::function<void(UIManager&)> remove;
    std::string shortName;
    bool preloaded = false;
};

// Keyed by both the short and the qualified name.
std::map<std::string, RegisteredPanel>& PanelRegister() {
    // Built on the first call, so registration works even from another file's static initialiser.
    static std::map<std::string, RegisteredPanel> panels;
    return panels;
}

}  // namespace

std::string PanelType::QualifiedName(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// Cuts after the last "::": for "ui::BagPanel" it is found at 2, so the name starts at 4,
// "BagPanel". A name without "::" is returned whole.
std::string PanelType::ShortName(std::type_index type) {
    std::string full = QualifiedName(type);
    auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

void UIManager::AddToPanelRegister(const PanelType& type, std::function<UIBase*(UIManager&, std::any)> show,
                                   std::function<void(UIManager&)> remove) {
    RegisteredPanel entry{std::move(show), std::move(remove), type.shortName};
    PanelRegister()[type.shortName] = entry;
    PanelRegister()[type.fullName] = entry;
}

bool UIManager::IsPanelRegistered(const std::string& className) {
    return PanelRegister().count(className) > 0;
}

bool UIManager::PreloadNextTemplate() {
    for (auto& [name, panel] : PanelRegister()) {
        // A namespaced class has two entries, each with its own preloaded flag; only the one under
        // the short name counts, so its template is loaded once.
        if (name != panel.shortName || panel.preloaded) continue;
        // Marked before the load, so a missing or failing template is not tried again on the next
        // call.
        panel.preloaded = true;
        if (Assets::Provider().Exists(AssetKind::Template, name)) ResourcesManager::Load<Template>(name);
        return true;
    }
    return false;
}

void UIManager::BindFields(FieldBinder& b) {
    b.Field("canvas", canvas);
}

void UIManager::OnStart() {
    gameObject()->SetSurvivesSceneLoads();
    // Our own canvas first: the scene may hold other canvases of that name.
    GameObject* found = gameObject()->FindDeep("Canvas");
    if (!found)
        if (Engine* engine = Engine::Current())
            engine->ForEachRoot([&](GameObject* root) {
                // The walk goes on after a match; the test keeps the first one.
                if (!found) found = root->FindDeep("Canvas");
            });
    CanvasTransform = found;
    keyListener_ = EventSystem::Current().AddKeyListener([this](KeyCode key, bool down) {
        if (key == KeyCode::Escape && down) HandleBackKey();
    });
    started_ = true;
    // Moved to a local list because a request may call WhenReady again; started_ is already true,
    // so that call runs at once and leaves this loop's list alone.
    std::vector<Pending> waiting = std::move(pending_);
    pending_.clear();
    for (Pending& p : waiting)
        if (p.engine == Engine::Current() && p.fn) p.fn(*this);
}

void UIManager::WhenReady(std::function<void(UIManager&)> fn) {
    if (!fn) return;
    UIManager* ui = Instance();
    if (ui && ui->started_) {
        fn(*ui);
        return;
    }
    // Requests of an engine that is gone (a test's) must not reach the next one.
    std::erase_if(pending_, [](const Pending& p) { return p.engine != Engine::Current(); });
    pending_.push_back({Engine::Current(), std::move(fn)});
}

void UIManager::OnDestroy() {
    if (keyListener_ && Engine::Current()) EventSystem::Current().RemoveKeyListener(keyListener_);
    keyListener_ = 0;
    MySingleToBase<UIManager>::OnDestroy();
}

void UIManager::HandleBackKey() {
    if (UIDic.empty()) return;
    if (UIBase* top = UIDic.back().second.get()) top->OnBackKey();
}

UIBase* UIManager::Find(const std::string& key) const {
    for (auto& [k, panel] : UIDic)
        if (k == key) return panel.get();
    return nullptr;
}

void UIManager::Erase(const std::string& key) {
    std::erase_if(UIDic, [&](auto& e) { return e.first == key; });
}

GameObject* UIManager::LayerContainer(UILayer::Layer layer) const {
    // The canvas's first child must be the layer root, with its children in enum order:
    // MiddleLayer0 is 3 and picks the fourth child.
    GameObject* layers = CanvasTransform ? CanvasTransform->GetChild(0) : nullptr;
    return layers ? layers->GetChild(static_cast<int>(layer)) : nullptr;
}

UIBase* UIManager::Show(const PanelType& type, std::any data) {
    for (auto& [k, panel] : UIDic)
        if (k == type.fullName) {
            if (UIBase* open = panel.get()) return open;
            // Its object was destroyed while open: forget it and open the class afresh.
            Erase(type.fullName);
            // Erase has invalidated the loop's iterators, so the loop must end here.
            break;
        }
    if (!CanvasTransform) {
        Log::Error("Canvas未初始化，无法显示UI！");
        return nullptr;
    }
    const Template* tmpl = ResourcesManager::Load<Template>(type.shortName);
    if (!tmpl) {
        Log::Error("预制体加载失败，类型：" + type.shortName);
        return nullptr;
    }
    GameObject* obj = PoolManager::Instance().GetObj(tmpl);
    if (!obj) {
        Log::Error("对象池获取预制体失败！");
        return nullptr;
    }
    UIBase* panel = type.find(obj);
    if (!panel) {
        Log::Error("预制体 " + tmpl->name() + " 上未挂载 " + type.shortName + " 组件！");
        GameObject::Destroy(obj);
        return nullptr;
    }
    panel->UIName = tmpl->name();
    panel->FullName = type.fullName;
    // Remove and ClearAllPanel hand this name to the pool when they park the object, so it must be
    // set before the panel can close.
    panel->PrefabPath = type.shortName;
    obj->SetParent(LayerContainer(panel->PrefabsLayer), false);
    obj->SetAsLastSibling();
    // Listed before DoOpen runs, so a DoOpen that asks for its own class gets this panel back
    // instead of opening a second one.
    UIDic.emplace_back(type.fullName, panel);
    panel->DoOpen(std::move(data));
    return panel;
}

void UIManager::Remove(const std::string& key) {
    UIBase* panel = nullptr;
    bool registered = false;
    for (auto& [k, p] : UIDic)
        if (k == key) {
            registered = true;
            panel = p.get();
            break;
        }
    if (!registered) return;
    if (!panel) {
        Erase(key);
        return;
    }
    panel->DoClose();
    // Erased by key, not by a position kept from the search: DoClose may have opened or closed
    // other panels and shifted the list.
    Erase(key);
    PoolManager::Instance().PushObj(panel->PrefabPath, panel->gameObject());
}

void UIManager::ClearAllPanel() {
    // Walks a copy, since a DoClose that opens or closes panels changes UIDic during the loop.
    std::vector<std::pair<std::string, Ref<UIBase>>> snapshot = UIDic;
    for (auto& [key, ref] : snapshot) {
        UIBase* panel = ref.get();
        if (!panel) continue;
        // A DoClose that closed another panel of the list already parked it; parking it twice
        // would hand the same object to two later openings.
        bool stillOpen = false;
        for (auto& [k, p] : UIDic)
            if (k == key && p.get() == panel) stillOpen = true;
        if (!stillOpen) continue;
        panel->DoClose();
        PoolManager::Instance().PushObj(panel->PrefabPath, panel->gameObject());
    }
    UIDic.clear();
}

UIBase* UIManager::ShowUIByName(const std::string& className, std::any data) {
    auto it = PanelRegister().find(className);
    if (it == PanelRegister().end()) {
        // insert reports true only for a name not yet in the set, which limits the warning to once
        // per name.
        if (reportedMissing_.insert(className).second) Log::Warning("面板尚未实现：" + className);
        return nullptr;
    }
    return it->second.show(*this, std::move(data));
}

void UIManager::RemoveUIByName(const std::string& className) {
    auto it = PanelRegister().find(className);
    if (it != PanelRegister().end()) it->second.remove(*this);
}
