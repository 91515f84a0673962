/*
 * Sets the equality test that BindableProperty uses to decide whether a new value is a change
 * worth notifying. AutoRegister assigns one lambda to the static Comparer of each listed value
 * type, so a test applies to properties built before and after the call alike, and replaces a
 * comparer set earlier for that type. Numbers, strings and Rect need an exact match, while
 * vectors, colours and Bounds go through the Near helpers and Quaternion compares by dot product.
 */
#include <cstdint>
#include <string>

#include "framework/BindableProperty.h"

namespace {

// One step below the float nearest 1e-10: the squared distance under which vectors are equal.
constexpr float kVectorEpsilonSq = 1e-5f * 1e-5f;

bool Near(Vector2 a, Vector2 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < kVectorEpsilonSq;
}
// The squared gaps are summed before the test, so small drifts add up: 0.000006 on one axis gives
// 3.6e-11 and is equal, but on all three it gives 1.08e-10 and is a change.
bool Near(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < kVectorEpsilonSq;
}
bool Near(Vector4 a, Vector4 b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    return dx * dx + dy * dy + dz * dz + dw * dw < kVectorEpsilonSq;
}

}  // namespace

namespace ComparerAutoRegister {

void AutoRegister() {
    BindableProperty<int>::Comparer() = [](const int& a, const int& b) { return a == b; };
    BindableProperty<float>::Comparer() = [](const float& a, const float& b) { return a == b; };
    BindableProperty<double>::Comparer() = [](const double& a, const double& b) { return a == b; };
    BindableProperty<std::string>::Comparer() = [](const std::string& a, const std::string& b) { return a == b; };
    BindableProperty<int64_t>::Comparer() = [](const int64_t& a, const int64_t& b) { return a == b; };
    BindableProperty<Vector2>::Comparer() = [](const Vector2& a, const Vector2& b) { return Near(a, b); };
    BindableProperty<Vector3>::Comparer() = [](const Vector3& a, const Vector3& b) { return Near(a, b); };
    BindableProperty<Vector4>::Comparer() = [](const Vector4& a, const Vector4& b) { return Near(a, b); };
    BindableProperty<Color>::Comparer() = [](const Color& a, const Color& b) {
        return Near(Vector4{a.r, a.g, a.b, a.a}, Vector4{b.r, b.g, b.b, b.a});
    };
    BindableProperty<Color32>::Comparer() = [](const Color32& a, const Color32& b) { return a == b; };
    BindableProperty<Bounds>::Comparer() = [](const Bounds& a, const Bounds& b) {
        return Near(a.center, b.center) && Near(a.extents, b.extents);
    };
    BindableProperty<Rect>::Comparer() = [](const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // so turns under about 0.16 degrees count as equal. A quaternion and its negation give -1 and
    // count as a change.
    BindableProperty<Quaternion>::Comparer() = [](const Quaternion& a, const Quaternion& b) {
        return Quaternion::Dot(a, b) > 0.999999f;
    };
    BindableProperty<Vector2Int>::Comparer() = [](const Vector2Int& a, const Vector2Int& b) { return a == b; };
    BindableProperty<Vector3Int>::Comparer() = [](const Vector3Int& a, const Vector3Int& b) { return a == b; };
    BindableProperty<BoundsInt>::Comparer() = [](const BoundsInt& a, const BoundsInt& b) { return a == b; };
    BindableProperty<RangeInt>::Comparer() = [](const RangeInt& a, const RangeInt& b) { return a == b; };
    BindableProperty<RectInt>::Comparer() = [](const RectInt& a, const RectInt& b) { return a == b; };
}

}  // namespace ComparerAutoRegister
