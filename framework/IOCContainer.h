#pragma once
// The architecture's registry: one object per type key, in insertion order. The key is the type
// given at registration, not the object's own runtime type.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

class IModel;
class ISystem;
class ICanInit;

class IOCContainer {
public:
    // Replaces the value of an existing key in place (it keeps its position), else appends.
    template <class T>
    void Register(std::shared_ptr<T> instance) {
        Entry e{std::type_index(typeid(T)), instance, nullptr, nullptr, nullptr};
        if constexpr (std::is_convertible_v<T*, IModel*>) e.model = instance.get();
        if constexpr (std::is_convertible_v<T*, ISystem*>) e.system = instance.get();
        if constexpr (std::is_convertible_v<T*, ICanInit*>) e.canInit = instance.get();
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

    // Every stored value that is a T (models or systems), in insertion order.
    template <class T>
    std::vector<T*> GetInstancesByType() const {
        static_assert(std::is_same_v<T, IModel> || std::is_same_v<T, ISystem> || std::is_same_v<T, ICanInit>,
                      "the container answers this for IModel, ISystem and ICanInit");
        std::vector<T*> out;
        for (auto& e : mInstances) {
            if constexpr (std::is_same_v<T, IModel>) {
                if (e.model) out.push_back(e.model);
            } else if constexpr (std::is_same_v<T, ISystem>) {
                if (e.system) out.push_back(e.system);
            } else {
                if (e.canInit) out.push_back(e.canInit);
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
        IModel* model;
        ISystem* system;
        ICanInit* canInit;
    };
    std::vector<Entry> mInstances;
};
