#pragma once
// A multicast callback list (a button's onClick): listeners are added and removed by id and may
// add or remove listeners while being called.
#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns the id for RemoveListener.
    int AddListener(Listener fn) {
        int id = nextId_++;
        listeners_.emplace_back(id, std::move(fn));
        return id;
    }
    void RemoveListener(int id) {
        for (auto& [i, fn] : listeners_)
            if (i == id) fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void RemoveAllListeners() {
        for (auto& l : listeners_) l.second = nullptr;
        if (depth_ == 0) Compact();
    }
    int listenerCount() const {
        int n = 0;
        for (auto& l : listeners_) n += l.second ? 1 : 0;
        return n;
    }
    // Calls the listeners present when the call starts, in the order they were added.
    void Invoke(Args... args) {
        ++depth_;
        std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
            if (!listeners_[i].second) continue;
            Listener fn = listeners_[i].second;  // a listener may remove itself
            fn(args...);
        }
        if (--depth_ == 0) Compact();
    }

private:
    void Compact() {
        std::erase_if(listeners_, [](auto& l) { return !l.second; });
    }
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
    int depth_ = 0;
};
