#pragma once
// Base of every panel: the component on a panel template's root that the panel manager opens and
// closes. It is a controller of the game's architecture, so a panel reaches models and systems
// through GetModel/GetSystem.
//
// Panel data is a std::any: each panel class declares a plain record named after it with the
// ending Data (struct BagPanelData { ... };) and reads it back with PanelDataAs<BagPanelData>().
// Any value can travel without a common base class, and "no data" is an empty any.
#include <any>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/GameArchitecture.h"
#include "ui/framework/UILayer.h"

class UIManager;

class UIBase : public Component, public GameController {
  public:
    // Set in the panel's template, never by code.
    UILayer::Layer PrefabsLayer = UILayer::Layer::LowerLayer0;
    // Set by UIManager::ShowUI: where the template is loaded from, the template's name and the
    // class's qualified name (the panel's key in the register).
    std::string PrefabPath;
    std::string UIName;
    std::string FullName;

    // Stores the data; overrides call it first, then prepare everything they show (a panel taken
    // from the pool keeps the fields of its last opening).
    virtual void DoOpen(std::any data);
    // Overrides release what the panel holds (pooled items, music, selections).
    virtual void DoClose() {}
    // The back key reached this panel (it is on top); nothing by default.
    virtual void OnBackKey() {}

    // The direct child named name, or the descendant a slash path ("Top/Close") reaches; null with
    // an error line when there is none.
    GameObject* GetObject(const std::string& name) const;
    // The component T on GetObject(name), added when the object has none; null when there is no
    // such object.
    template <class T>
    T* GetOrAddComponent(const std::string& name) const {
        GameObject* go = GetObject(name);
        return go ? go->GetOrAddComponent<T>() : nullptr;
    }

    void BindFields(FieldBinder& b) override;

  protected:
    const std::any& PanelData() const { return panelData_; }
    // The data of the last opening as D, or null when it was none or another type.
    template <class D>
    const D* PanelDataAs() const {
        return std::any_cast<D>(&panelData_);
    }

  private:
    std::any panelData_;
};
