/*
 * Checks when a bindable property notifies its listeners, which depends on the comparer for its
 * value type. A value the comparer calls equal is neither stored nor announced. Comparers are
 * shared by all properties of a type, so the fixture restores the defaults around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/BindableProperty.h"

namespace {

class BindablePropertyTest : public ::testing::Test {
protected:
    void SetUp() override { ComparerAutoRegister::AutoRegister(); }
    // Undoes a comparer replaced during the test, which would otherwise stay in force for that
    // type.
    void TearDown() override { ComparerAutoRegister::AutoRegister(); }
};

TEST_F(BindablePropertyTest, NotifiesOnlyOnChangeWithTheNewValueStored) {
    BindableProperty<int> p(5);
    std::vector<int> seen;
    p.Register([&](int v) {
        seen.push_back(v);
        // Reading the property inside the callback shows that the value is stored before listeners
        // run.
        EXPECT_EQ(p.Value(), v);
    });
    // Equal to the initial 5, so no call; 6 is announced, and 9 is stored silently.
    p.SetValue(5);
    p.SetValue(6);
    p.SetValueWithoutEvent(9);
    EXPECT_EQ(p.Value(), 9);
    EXPECT_EQ(seen, (std::vector<int>{6}));
}

TEST_F(BindablePropertyTest, RegisterWithInitValueCallsAtOnce) {
    BindableProperty<bool> p(true);
    std::vector<bool> seen;
    auto h = p.RegisterWithInitValue([&](bool v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<bool>{true}));
    p.SetValue(false);
    h.UnRegister();
    p.SetValue(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(BindablePropertyTest, FloatsCompareExactlyVectorsWithinEpsilon) {
    BindableProperty<float> f(1.0f);
    int fCalls = 0;
    f.Register([&](float) { ++fCalls; });
    // The closest float above 1 already counts as a change.
    f.SetValue(std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(fCalls, 1);

    BindableProperty<Vector2> v(Vector2{1, 1});
    int vCalls = 0;
    v.Register([&](Vector2) { ++vCalls; });
    // Squared distance 9e-11 is under 9.99999944e-11: no change, old value kept.
    v.SetValue(Vector2{1 + 9.4868e-6f, 1});
    EXPECT_EQ(vCalls, 0);
    EXPECT_EQ(v.Value().x, 1.0f);
    // The squared distance is now about 1e-6, far above the limit.
    v.SetValue(Vector2{1.001f, 1});
    EXPECT_EQ(vCalls, 1);
}

TEST_F(BindablePropertyTest, ComparerRulesPerType) {
    EXPECT_FALSE(BindableProperty<Quaternion>::Comparer()({0, 0, 0, 1}, {0, 0, 0.1f, 0.995f}));
    EXPECT_TRUE(BindableProperty<Quaternion>::Comparer()({0, 0, 0, 1}, {0, 0, 0.0001f, 1}));
    // The heights differ by a single float step, so Rect compares exactly, while Bounds below
    // tolerates a millionth.
    EXPECT_FALSE(BindableProperty<Rect>::Comparer()({0, 0, 1, 1}, {0, 0, 1, 1.0000001f}));
    EXPECT_TRUE(BindableProperty<Bounds>::Comparer()({{1, 2, 3}, {1, 1, 1}}, {{1, 2, 3.000001f}, {1, 1, 1}}));
    EXPECT_FALSE(BindableProperty<Color32>::Comparer()({1, 2, 3, 4}, {1, 2, 3, 5}));
    EXPECT_TRUE(BindableProperty<Color>::Comparer()({1, 0, 0, 1}, {1, 0, 0.000001f, 1}));
}

TEST_F(BindablePropertyTest, WithComparerChangesEveryPropertyOfTheType) {
    BindableProperty<int> a(1), b(1);
    int calls = 0;
    b.Register([&](int) { ++calls; });
    // Set through a but applied to b: 1 and 5 both give 0 when divided by 10, while 15 gives 1.
    a.WithComparer([](const int& x, const int& y) { return x / 10 == y / 10; });
    b.SetValue(5);  // same tens: equal
    EXPECT_EQ(calls, 0);
    b.SetValue(15);
    EXPECT_EQ(calls, 1);
}

TEST_F(BindablePropertyTest, PointerValuesTreatNullAsAValue) {
    int x = 1, y = 2;
    BindableProperty<int*> p;
    int calls = 0;
    p.Register([&](int*) { ++calls; });
    // The property starts out null, so this is no change; the three calls that follow are.
    p.SetValue(nullptr);
    p.SetValue(&x);
    p.SetValue(&y);
    p.SetValue(nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(BindableProperty<std::string>("abc").ToString(), "abc");
    EXPECT_EQ(BindableProperty<int>(12).ToString(), "12");
}

}  // namespace
