/*
 * Enters the UI widget types in ComponentRegistry, each under a string equal to its class name.
 * One call to RegisterWidgetComponents does it all and keeps no state of its own.
 * NotifyTriggerComponent also gets four of its methods registered, each under the component's name
 * and the method's name together.
 */
#include "ui/framework/WidgetComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "ui/framework/Dialogue.h"
#include "ui/framework/DragHintAnimation.h"
#include "ui/framework/EnhanceScrollView.h"
#include "ui/framework/EnhanceScrollViewButtons.h"
#include "ui/framework/ExtendImage.h"
#include "ui/framework/RedpointNode.h"
#include "ui/framework/TapEffect.h"
#include "ui/framework/TypewriterEffect.h"
#include "ui/framework/UIFollow.h"
#include "ui/framework/UIMatchSafeArea.h"
#include "ui/framework/VEnhanceScrollView.h"

// A widget added to this set needs its own Register line, because the registry learns a type from
// the call and not from the included header.
void RegisterWidgetComponents() {
    // The key is a literal that does not follow the type. Renaming a class leaves its key as it
    // was, so names already stored elsewhere keep matching until the literal is edited too.
    ComponentRegistry::Register<ExtendImage>("ExtendImage");
    ComponentRegistry::Register<UIMatchSafeArea>("UIMatchSafeArea");
    ComponentRegistry::Register<UIFollow>("UIFollow");
    ComponentRegistry::Register<TapEffect>("TapEffect");
    ComponentRegistry::Register<TypewriterEffect>("TypewriterEffect");
    ComponentRegistry::Register<DialogueManager>("DialogueManager");
    ComponentRegistry::Register<DialogueInfo>("DialogueInfo");
    ComponentRegistry::Register<RedpointNode>("RedpointNode");
    ComponentRegistry::Register<NotifyTriggerComponent>("NotifyTriggerComponent");
    // What a template's button may call on it.
    ComponentRegistry::RegisterMethod("NotifyTriggerComponent", "_AddOne", &NotifyTriggerComponent::_AddOne);
    // The leading underscore is part of the key, so a caller has to spell it out.
    ComponentRegistry::RegisterMethod("NotifyTriggerComponent", "_SubtractOne", &NotifyTriggerComponent::_SubtractOne);
    ComponentRegistry::RegisterMethod("NotifyTriggerComponent", "_Add", &NotifyTriggerComponent::_Add);
    ComponentRegistry::RegisterMethod("NotifyTriggerComponent", "_Reset", &NotifyTriggerComponent::_Reset);
    ComponentRegistry::Register<DragHintAnimation>("DragHintAnimation");
    // Carousels, vertical and horizontal.
    ComponentRegistry::Register<VEnhanceScrollView>("VEnhanceScrollView");
    // The V types are classes of their own, not variants of the unprefixed ones, so both sets need
    // entries.
    ComponentRegistry::Register<VEnhanceItem>("VEnhanceItem");
    ComponentRegistry::Register<VMyUIEnhanceItem>("VMyUIEnhanceItem");
    ComponentRegistry::Register<VDragEnhanceView>("VDragEnhanceView");
    ComponentRegistry::Register<VUDragEnhanceView>("VUDragEnhanceView");
    ComponentRegistry::Register<VEnhanceScrollViewDragController>("VEnhanceScrollViewDragController");
    ComponentRegistry::Register<EnhanceScrollView>("EnhanceScrollView");
    ComponentRegistry::Register<EnhanceItem>("EnhanceItem");
    ComponentRegistry::Register<MyUIEnhanceItem>("MyUIEnhanceItem");
    ComponentRegistry::Register<DragEnhanceView>("DragEnhanceView");
    ComponentRegistry::Register<UDragEnhanceView>("UDragEnhanceView");
    ComponentRegistry::Register<EnhanceScrollViewDragController>("EnhanceScrollViewDragController");
    ComponentRegistry::Register<EnhanceScrollViewButtons>("EnhanceScrollViewButtons");
}
