#pragma once
// Integer sums and products that stop at the limits of their type instead of wrapping: gold,
// counters and ids read from files can be anywhere in range.
#include <limits>
#include <type_traits>

namespace Saturating {

template <class T>
constexpr T Add(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T r{};
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <class T>
constexpr T Sub(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T r{};
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <class T>
constexpr T Mul(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T r{};
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// A wider value brought into T's range.
template <class T, class W>
constexpr T Clamp(W v) {
    if (v > static_cast<W>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (v < static_cast<W>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

}  // namespace Saturating
