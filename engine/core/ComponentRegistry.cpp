/*
 * Holds the process-wide tables behind creation by name and event binding: factories by name,
 * names by type, and methods by component and method name. The templates in the header wrap types
 * and member functions into the entries stored here.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace ComponentRegistry {
namespace {

struct Tables {
    std::map<std::string, Factory> byName;
    std::unordered_map<std::type_index, std::string> names;
    std::map<std::pair<std::string, std::string>, Method> methods;
};

Tables& tables() {
    // Built on first use, so registration works even from another file's static initializer.
    static Tables t;
    return t;
}

}  // namespace

void Register(const std::string& name, std::type_index type, Factory factory) {
    // Registering a name again replaces its factory. A type registered under two names can be
    // created by both, but NameOf gives the later one.
    tables().byName[name] = std::move(factory);
    tables().names[type] = name;
}

std::unique_ptr<Component> Create(const std::string& name) {
    auto it = tables().byName.find(name);
    if (it == tables().byName.end()) return nullptr;
    return it->second();
}

bool Has(const std::string& name) { return tables().byName.count(name) > 0; }

std::string NameOf(std::type_index type) {
    auto it = tables().names.find(type);
    if (it != tables().names.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc, so the buffer must go back through free; on failure it
    // is null, which free accepts.
    std::free(demangled);
    return out;
}

void RegisterMethod(const std::string& component, const std::string& method, Method m) {
    tables().methods[{component, method}] = std::move(m);
}

const Method* FindMethod(const std::string& component, const std::string& method) {
    auto it = tables().methods.find({component, method});
    return it == tables().methods.end() ? nullptr : &it->second;
}

}  // namespace ComponentRegistry
