/*
 * Stores the data each opening hands over, replacing the previous opening's, and resolves child
 * objects by name for the panel classes.
 */
#include "ui/framework/UIBase.h"

#include "engine/core/Log.h"

void UIBase::DoOpen(std::any data) {
    panelData_ = std::move(data);
}

GameObject* UIBase::GetObject(const std::string& name) const {
    GameObject* found = gameObject()->Find(name);
    if (!found) Log::Error("找不到名为 " + name + " 的子对象（父对象：" + gameObject()->name() + "）");
    return found;
}

void UIBase::BindFields(FieldBinder& b) {
    b.Field("PrefabsLayer", PrefabsLayer);
}
