#pragma once
// Handles that undo one registration.
#include <functional>
#include <memory>
#include <vector>

class IUnRegister {
public:
    virtual ~IUnRegister() = default;
    virtual void UnRegister() = 0;
};

// The handle every registration returns. Copies share one action, so the handle stays
// single-use however often it is copied; a second UnRegister does nothing.
class CustomUnRegister : public IUnRegister {
public:
    CustomUnRegister() = default;
    explicit CustomUnRegister(std::function<void()> onUnRegister)
        : mOnUnRegister(std::make_shared<std::function<void()>>(std::move(onUnRegister))) {}

    void UnRegister() override {
        if (!mOnUnRegister || !*mOnUnRegister) return;
        (*mOnUnRegister)();
        *mOnUnRegister = nullptr;
    }
    bool Spent() const { return !mOnUnRegister || !*mOnUnRegister; }

private:
    std::shared_ptr<std::function<void()>> mOnUnRegister;
};

class IUnRegisterList {
public:
    virtual ~IUnRegisterList() = default;
    std::vector<std::shared_ptr<IUnRegister>> UnregisterList;
};

// Appends the handle to the list.
template <class Handle>
void AddToUnregisterList(const Handle& self, IUnRegisterList& list) {
    list.UnregisterList.push_back(std::make_shared<Handle>(self));
}

// Undoes every handle of the list in order, then empties it.
inline void UnRegisterAll(IUnRegisterList& list) {
    auto handles = std::move(list.UnregisterList);
    list.UnregisterList.clear();
    for (auto& h : handles) h->UnRegister();
}
