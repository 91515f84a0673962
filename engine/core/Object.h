#pragma once
// Base of everything the engine can destroy, and the weak handle that answers "gone" afterwards.
#include <cstddef>
#include <memory>
#include <type_traits>

class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<char> LifeToken() const { return life_; }

protected:
    // Called when the object is really freed; handles answer null from then on.
    void EndLife() { life_.reset(); }

private:
    std::shared_ptr<char> life_;
};

// A weak reference to an engine object. get() is null once the object has been destroyed
// (or when the reference was never set).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->LifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }

    // Identity comparison; two handles to the same destroyed object stay equal.
    template <class U>
    bool SameAs(const Ref<U>& o) const {
        return static_cast<const void*>(ptr_) == static_cast<const void*>(o.ptr_) && !life_.owner_before(o.life_) &&
               !o.life_.owner_before(life_);
    }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // The raw pointer even when gone; only for use as a key.
    const void* Key() const { return ptr_; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};
