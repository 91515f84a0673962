#pragma once
// Components created by name (templates name their components); each layer registers its own
// components in one function called at start-up.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

class Component;

namespace ComponentRegistry {

using Factory = std::function<std::unique_ptr<Component>()>;

void Register(const std::string& name, std::type_index type, Factory factory);
template <class T>
void Register(const std::string& name) {
    Register(name, std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
}
// Null for an unknown name.
std::unique_ptr<Component> Create(const std::string& name);
bool Has(const std::string& name);
// The registered name of a type, or its compiler name when it was not registered.
std::string NameOf(std::type_index type);

// Operations of a component that templates may bind to events (a button's onClick), by the
// component's registered name and the operation's name; at most one argument.
enum class ArgumentKind { None, Int, Float, Text, Bool };
struct MethodArgument {
    int i = 0;
    float f = 0;
    std::string text;
    bool b = false;
};
struct Method {
    ArgumentKind kind = ArgumentKind::None;
    std::function<void(Component&, const MethodArgument&)> call;
};
void RegisterMethod(const std::string& component, const std::string& method, Method m);
// Null when the component has no operation of that name.
const Method* FindMethod(const std::string& component, const std::string& method);

template <class C>
void RegisterMethod(const std::string& component, const std::string& method, void (C::*fn)()) {
    RegisterMethod(component, method, {ArgumentKind::None, [fn](Component& c, const MethodArgument&) {
                                           (static_cast<C&>(c).*fn)();
                                       }});
}
template <class C>
void RegisterMethod(const std::string& component, const std::string& method, void (C::*fn)(int)) {
    RegisterMethod(component, method, {ArgumentKind::Int, [fn](Component& c, const MethodArgument& a) {
                                           (static_cast<C&>(c).*fn)(a.i);
                                       }});
}
template <class C>
void RegisterMethod(const std::string& component, const std::string& method, void (C::*fn)(float)) {
    RegisterMethod(component, method, {ArgumentKind::Float, [fn](Component& c, const MethodArgument& a) {
                                           (static_cast<C&>(c).*fn)(a.f);
                                       }});
}
template <class C>
void RegisterMethod(const std::string& component, const std::string& method, void (C::*fn)(bool)) {
    RegisterMethod(component, method, {ArgumentKind::Bool, [fn](Component& c, const MethodArgument& a) {
                                           (static_cast<C&>(c).*fn)(a.b);
                                       }});
}
template <class C>
void RegisterMethod(const std::string& component, const std::string& method,
                    void (C::*fn)(const std::string&)) {
    RegisterMethod(component, method, {ArgumentKind::Text, [fn](Component& c, const MethodArgument& a) {
                                           (static_cast<C&>(c).*fn)(a.text);
                                       }});
}

}  // namespace ComponentRegistry
