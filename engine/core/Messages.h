#pragma once
// Messages to an object by name, for senders that pick their receiver at run time and do not know
// its type (a drag controller tells whatever its ray cast hit). Every active component of the
// object that implements IMessageReceiver gets the message; an object without one ignores it.
#include <any>
#include <string_view>

class GameObject;

class IMessageReceiver {
  public:
    virtual ~IMessageReceiver() = default;
    // Names the receiver does not know are ignored.
    virtual void OnMessage(std::string_view name, const std::any& argument) = 0;
};

// Whether any component got it.
bool SendMessage(GameObject* target, std::string_view name, const std::any& argument = {});
