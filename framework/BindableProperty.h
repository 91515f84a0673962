#pragma once
// An observable value that notifies its listeners only when it changes. Whether a new value is a
// change is decided by a comparer shared by every property of the same value type.
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Math.h"
#include "framework/EasyEvent.h"

namespace bindable_detail {
template <class T>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
// Pointers behave like the reference types of the original model: null is a value of its own.
template <class T>
inline constexpr bool IsReference = std::is_pointer_v<T> || IsSharedPtr<T>::value;
}  // namespace bindable_detail

template <class T>
class IReadonlyBindableProperty : public IEasyEvent {
public:
    virtual const T& Value() const = 0;
    virtual CustomUnRegister RegisterWithInitValue(Action<T> onValueChanged) = 0;
    virtual void UnRegister(const Action<T>& onValueChanged) = 0;
    virtual CustomUnRegister Register(Action<T> onValueChanged) = 0;
    using IEasyEvent::Register;
};

template <class T>
class IBindableProperty : public IReadonlyBindableProperty<T> {
public:
    virtual void SetValue(const T& newValue) = 0;
    virtual void SetValueWithoutEvent(const T& newValue) = 0;
};

template <class T>
class BindableProperty : public IBindableProperty<T> {
public:
    using ComparerFn = std::function<bool(const T&, const T&)>;

    BindableProperty() : mValue{} {}
    explicit BindableProperty(T defaultValue) : mValue(std::move(defaultValue)) {}

    // The Value setter: stores and notifies unless the comparer calls it equal.
    void SetValue(const T& newValue) override {
        if constexpr (bindable_detail::IsReference<T>) {
            if (newValue == nullptr && mValue == nullptr) return;
            if (newValue != nullptr && Comparer()(newValue, mValue)) return;
        } else {
            if (Comparer()(newValue, mValue)) return;
        }
        StoreValue(newValue);
        mOnValueChanged.Trigger(mValue);
    }
    void SetValueWithoutEvent(const T& newValue) override { StoreValue(newValue); }
    const T& Value() const override { return LoadValue(); }

    CustomUnRegister RegisterWithInitValue(Action<T> onValueChanged) override {
        onValueChanged(mValue);
        return Register(std::move(onValueChanged));
    }
    void UnRegister(const Action<T>& onValueChanged) override { mOnValueChanged.UnRegister(onValueChanged); }
    CustomUnRegister Register(Action<T> onValueChanged) override { return mOnValueChanged.Register(onValueChanged); }
    CustomUnRegister Register(std::function<void()> onEvent) override {
        return Register(Action<T>([onEvent](const T&) { onEvent(); }));
    }

    // Sets the comparer of every property of type T.
    BindableProperty& WithComparer(ComparerFn comparer) {
        Comparer() = std::move(comparer);
        return *this;
    }
    static ComparerFn& Comparer() {
        static ComparerFn fn = [](const T& a, const T& b) { return a == b; };
        return fn;
    }

    std::string ToString() const {
        if constexpr (std::is_same_v<T, bool>)
            return mValue ? "True" : "False";
        else if constexpr (std::is_same_v<T, std::string>)
            return mValue;
        else if constexpr (std::is_arithmetic_v<T>)
            return fmt::format("{}", mValue);
        else
            return "BindableProperty";
    }

protected:
    virtual void StoreValue(const T& v) { mValue = v; }
    virtual const T& LoadValue() const { return mValue; }

private:
    T mValue;
    EasyEvent<T> mOnValueChanged;
};

// Sets the equality tests of the engine's value types; runs once at start-up.
namespace ComparerAutoRegister {
void AutoRegister();
}
