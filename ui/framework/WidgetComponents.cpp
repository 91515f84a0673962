#include "ui/framework/WidgetComponents.h"

#include "engine/ComponentRegistry.h"
#include "ui/framework/Dialogue.h"
#include "ui/framework/DragHintAnimation.h"
#include "ui/framework/ExtendImage.h"
#include "ui/framework/RedpointNode.h"
#include "ui/framework/TapEffect.h"
#include "ui/framework/TypewriterEffect.h"
#include "ui/framework/UIFollow.h"
#include "ui/framework/UIMatchSafeArea.h"

void RegisterWidgetComponents() {
    ComponentRegistry::Register<ExtendImage>("ExtendImage");
    ComponentRegistry::Register<UIMatchSafeArea>("UIMatchSafeArea");
    ComponentRegistry::Register<UIFollow>("UIFollow");
    ComponentRegistry::Register<TapEffect>("TapEffect");
    ComponentRegistry::Register<TypewriterEffect>("TypewriterEffect");
    ComponentRegistry::Register<DialogueManager>("DialogueManager");
    ComponentRegistry::Register<DialogueInfo>("DialogueInfo");
    ComponentRegistry::Register<RedpointNode>("RedpointNode");
    ComponentRegistry::Register<NotifyTriggerComponent>("NotifyTriggerComponent");
    ComponentRegistry::Register<DragHintAnimation>("DragHintAnimation");
}
