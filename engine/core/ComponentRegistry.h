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

}  // namespace ComponentRegistry
