#pragma once
// The panel manager: opens panels by class on their layer of the game's canvas, keeps the register
// of open panels (at most one per class) and closes them into the object pool, from which the next
// opening takes them again. It lives on the UI root (template "UI") and survives scene loads.
//
// A panel class T (derived from UIBase) has a template of its short class name carrying the T
// component with PrefabsLayer set. Panel classes are registered with RegisterPanel<T>(), which
// also makes the component known to templates; ShowUIByName then opens them by name, so code can
// name panels whose class is not there yet.
#include <any>
#include <functional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "services/MySingleToBase.h"
#include "ui/framework/UIBase.h"

class Template;

// What the manager needs of a panel class: its names and how to find its component on an object.
struct PanelType {
    std::string fullName;   // the qualified class name: the key of the register
    std::string shortName;  // without namespaces: the template's name
    std::function<UIBase*(GameObject*)> find;

    template <class T>
    static const PanelType& Of() {
        static const PanelType type{QualifiedName(typeid(T)), ShortName(typeid(T)),
                                    [](GameObject* go) -> UIBase* { return go->GetComponent<T>(); }};
        return type;
    }
    static std::string QualifiedName(std::type_index type);
    static std::string ShortName(std::type_index type);
};

class UIManager : public MySingleToBase<UIManager> {
  public:
    // The open panels by FullName, in the order they were opened.
    std::vector<std::pair<std::string, Ref<UIBase>>> UIDic;
    // The object named "Canvas", found at start.
    Ref<GameObject> CanvasTransform;
    // Set in the UI root's template.
    Ref<Canvas> canvas;

    // Opens T with data, or returns T as it is when it is already open (data is then dropped);
    // null on failure, with an error line.
    template <class T>
    T* ShowUI(std::any data = {}) {
        static_assert(std::is_base_of_v<UIBase, T>, "panels derive from UIBase");
        return dynamic_cast<T*>(Show(PanelType::Of<T>(), std::move(data)));
    }
    // Closes T into the pool when it is open; nothing otherwise.
    template <class T>
    void RemoveUI() {
        Remove(PanelType::Of<T>().fullName);
    }
    // Closes every open panel and empties the register.
    void ClearAllPanel();
    // The open panel of class T whatever the name, or null with an error line.
    template <class T>
    T* GetGameObject(const std::string& name) {
        (void)name;  // callers pass the panel's name; the class alone decides
        const PanelType& type = PanelType::Of<T>();
        UIBase* open = Find(type.fullName);
        if (!open) Log::Error("未找到UI面板：" + type.shortName);
        return dynamic_cast<T*>(open);
    }
    int UICount() const { return static_cast<int>(UIDic.size()); }

    // The same by class name (short or qualified). A name without a registered class is logged
    // once ("面板尚未实现：" + name) and opens nothing.
    UIBase* ShowUIByName(const std::string& className, std::any data = {});
    void RemoveUIByName(const std::string& className);

    // Makes a panel class known by its short name, to templates and to ShowUIByName.
    template <class T>
    static void RegisterPanel() {
        const PanelType& type = PanelType::Of<T>();
        ComponentRegistry::Register<T>(type.shortName);
        AddToPanelRegister(
            type, [](UIManager& m, std::any data) -> UIBase* { return m.ShowUI<T>(std::move(data)); },
            [](UIManager& m) { m.RemoveUI<T>(); });
    }
    static bool IsPanelRegistered(const std::string& className);
    // Loads the template of one registered panel whose template is not loaded yet, so that the
    // panel's first opening finds it read and its pictures known; false once none is left. The
    // loading screen calls it once a frame.
    static bool PreloadNextTemplate();

    // The template location of T: its short class name.
    template <class T>
    static std::string GetPrefabPath() {
        return PanelType::Of<T>().shortName;
    }

    void BindFields(FieldBinder& b) override;

    // The desktop's back key: offered to the panel opened last (the one on top); panels that have
    // a way back (the menu's quit, the top bar's return) take it.
    void HandleBackKey();

    // Runs fn with the panel manager: at once when it is up, else as soon as it comes up (in the
    // same engine). The loading bar may end before the UI root has loaded.
    static void WhenReady(std::function<void(UIManager&)> fn);
    // The object that holds the panels of a layer (a line shown above every panel goes there).
    GameObject* LayerContainer(UILayer::Layer layer) const;

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    int keyListener_ = 0;
    bool started_ = false;
    struct Pending {
        const Engine* engine;
        std::function<void(UIManager&)> fn;
    };
    static inline std::vector<Pending> pending_;
    UIBase* Show(const PanelType& type, std::any data);
    void Remove(const std::string& key);
    UIBase* Find(const std::string& key) const;
    void Erase(const std::string& key);

    std::set<std::string> reportedMissing_;  // names already reported as not implemented

    static void AddToPanelRegister(const PanelType& type, std::function<UIBase*(UIManager&, std::any)> show,
                                   std::function<void(UIManager&)> remove);
};
