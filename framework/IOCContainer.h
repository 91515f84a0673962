#pragma once
// The architecture's registry: one object per type key, in insertion order. The key is the type
// given at registration, not the object's own runtime type.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

class IBelongToArchitecture;
class ICanSetArchitecture;
class ICanInit;
class IUtility;

class IOCContainer {
public:
    // Replaces the value of an existing key in place (it keeps its position), else appends.
    template <class T>
    void Register(std::shared_ptr<T> instance) {
        Entry e{std::type_index(typeid(T)), instance};
        // The framework roles the object has: queries by type cast from them, so they see the
        // object's own type and not the key's.
        e.belongs = RoleOf<IBelongToArchitecture>(instance.get());
        e.settable = RoleOf<ICanSetArchitecture>(instance.get());
        e.initialisable = RoleOf<ICanInit>(instance.get());
        e.utility = RoleOf<IUtility>(instance.get());
        for (auto& old : mInstances) {
            if (old.key == e.key) {
                old = std::move(e);
                return;
            }
        }
        mInstances.push_back(std::move(e));
    }

    // The value stored under exactly T, or null.
    template <class T>
    T* Get() const {
        auto key = std::type_index(typeid(T));
        for (auto& e : mInstances)
            if (e.key == key) return static_cast<T*>(e.object.get());
        return nullptr;
    }

    // Every stored value whose runtime type is T or derives from or implements T, in insertion
    // order. A value without any framework role is found only under its own key.
    template <class T>
    std::vector<T*> GetInstancesByType() const {
        std::vector<T*> out;
        for (auto& e : mInstances) {
            if (e.key == std::type_index(typeid(T))) {
                out.push_back(static_cast<T*>(e.object.get()));
            } else if constexpr (std::is_polymorphic_v<T>) {
                T* t = nullptr;
                if (e.belongs) t = dynamic_cast<T*>(e.belongs);
                if (!t && e.settable) t = dynamic_cast<T*>(e.settable);
                if (!t && e.initialisable) t = dynamic_cast<T*>(e.initialisable);
                if (!t && e.utility) t = dynamic_cast<T*>(e.utility);
                if (t) out.push_back(t);
            }
        }
        return out;
    }

    void Clear() { mInstances.clear(); }
    std::size_t Count() const { return mInstances.size(); }

private:
    struct Entry {
        std::type_index key;
        std::shared_ptr<void> object;
        IBelongToArchitecture* belongs = nullptr;
        ICanSetArchitecture* settable = nullptr;
        ICanInit* initialisable = nullptr;
        IUtility* utility = nullptr;
    };
    std::vector<Entry> mInstances;

    // The object's role, or null when it has none; a key type without the role may still hide an
    // object that has it.
    template <class Role, class T>
    static Role* RoleOf(T* p) {
        if constexpr (std::is_convertible_v<T*, Role*>)
            return p;
        else if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<Role*>(p);
        else
            return nullptr;
    }
};
