/*
 * Wraps the message in a callback for EventDispatch, whose result becomes the answer.
 */
#include "engine/core/Messages.h"

#include "engine/core/EventDispatch.h"

bool SendMessage(GameObject* target, std::string_view name, const std::any& argument) {
    return EventDispatch::Execute<IMessageReceiver>(
        target, [&](IMessageReceiver& receiver) { receiver.OnMessage(name, argument); });
}
