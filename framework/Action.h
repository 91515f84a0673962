#pragma once
// A callback with an identity: copies of one Action compare equal, so an event can remove
// "the same callback" it was given, and registering one Action twice gives two entries.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <class... Args>
class Action {
public:
    Action() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Action> &&
                                                std::is_invocable_v<F&, Args...>>>
    Action(F&& f) : fn_(std::make_shared<std::function<void(Args...)>>(std::forward<F>(f))) {}

    void operator()(Args... args) const {
        if (fn_ && *fn_) (*fn_)(args...);
    }
    explicit operator bool() const { return fn_ && *fn_; }
    bool operator==(const Action& o) const { return fn_ == o.fn_; }

private:
    std::shared_ptr<std::function<void(Args...)>> fn_;
};
