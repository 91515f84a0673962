/*
 * Covers registering, triggering and undoing listeners on single events, on events keyed by type
 * and on combined events. Registration hands back a handle, and most tests count calls before and
 * after a handle or callback is undone. The later tests deal with lifetime: handles that outlive
 * their event, copied events, and handles tied to a game object or scene. A spent handle can be
 * undone again without effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/BindableProperty.h"
#include "framework/EasyEvent.h"
#include "framework/OrEvent.h"
#include "framework/TypeEventSystem.h"
#include "framework/UnRegisterTriggers.h"

namespace {

TEST(EasyEventTest, SameCallbackTwiceIsCalledTwiceAndOneUnRegisterRemovesOne) {
    EasyEvent<int> e;
    int calls = 0;
    Action<int> cb = [&](int) { ++calls; };
    e.Register(cb);
    e.Register(cb);
    e.Trigger(1);
    EXPECT_EQ(calls, 2);
    // Finds the registration by the callback itself, without a handle, and removes one of the two:
    // calls go from 2 to 3 on the next trigger.
    e.UnRegister(cb);
    e.Trigger(1);
    EXPECT_EQ(calls, 3);
    e.UnRegister(Action<int>([](int) {}));  // never registered: nothing
    e.Trigger(1);
    EXPECT_EQ(calls, 4);
}

TEST(EasyEventTest, ChangesDuringTriggerTakeEffectNextTime) {
    EasyEvent<> e;
    std::vector<std::string> log;
    // Declared ahead of the lambda, which captures it by reference and uses it only once the
    // assignment below has filled it.
    CustomUnRegister self;
    self = e.Register(Action<>([&] {
        log.push_back("self");
        self.UnRegister();
        e.Register(Action<>([&] { log.push_back("added"); }));
    }));
    e.Register(Action<>([&] { log.push_back("other"); }));
    // This round goes through the listeners present at its start: "self" still finishes, "other"
    // still runs and "added" waits.
    e.Trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"self", "other"}));
    log.clear();
    e.Trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"other", "added"}));
}

TEST(EasyEventTest, ArgumentFreeRegistrationOnAnyArity) {
    EasyEvent<int, std::string, float> e;
    // Through the base interface a listener takes no arguments, whatever the event passes.
    IEasyEvent& any = e;
    int calls = 0;
    auto h = any.Register([&] { ++calls; });
    e.Trigger(1, "x", 2.0f);
    h.UnRegister();
    h.UnRegister();  // spent: nothing
    e.Trigger(1, "x", 2.0f);
    EXPECT_EQ(calls, 1);
}

TEST(EasyEventTest, ErrorInCallbackStopsTheTrigger) {
    EasyEvent<> e;
    int after = 0;
    e.Register(Action<>([] { throw std::runtime_error("x"); }));
    e.Register(Action<>([&] { ++after; }));
    // The exception reaches the caller, and the second listener is never reached.
    EXPECT_THROW(e.Trigger(), std::runtime_error);
    EXPECT_EQ(after, 0);
}

TEST(EasyEventsTest, AddingTwiceIsAnErrorGetOrAddReuses) {
    EasyEvents events;
    EXPECT_EQ(events.GetEvent<EasyEvent<int>>(), nullptr);
    auto* a = events.AddEvent<EasyEvent<int>>();
    // A second add throws and leaves the first event in place, as the next line confirms.
    EXPECT_THROW(events.AddEvent<EasyEvent<int>>(), std::logic_error);
    EXPECT_EQ(events.GetOrAddEvent<EasyEvent<int>>(), a);
}

TEST(TypeEventSystemTest, SendWithoutListenersAndUnRegisterOfUnknown) {
    TypeEventSystem bus;
    bus.Send(42);  // nobody listens: nothing
    bus.UnRegister<int>(Action<int>([](int) {}));
    int got = 0;
    bus.Register<int>([&](int v) { got = v; });
    bus.Send(5);
    // The type of the argument selects the event: a double does not reach the int listener, so got
    // stays 5.
    bus.Send(5.0);  // another type
    EXPECT_EQ(got, 5);
}

TEST(UnRegisterListTest, UnRegisterAllSpendsEveryHandle) {
    EasyEvent<> e;
    IUnRegisterList list;
    int calls = 0;
    // The list takes over the handles, so no variable is needed for each.
    for (int i = 0; i < 3; ++i) AddToUnregisterList(e.Register(Action<>([&] { ++calls; })), list);
    UnRegisterAll(list);
    EXPECT_TRUE(list.UnregisterList.empty());
    e.Trigger();
    EXPECT_EQ(calls, 0);
}

TEST(OrEventTest, FiresOnceForEitherAndStopsListeningAfterUnRegister) {
    EasyEvent<> a;
    EasyEvent<int> b;
    auto orEvent = Or(a, b);
    int calls = 0;
    Action<> cb = [&] { ++calls; };
    orEvent->Register(cb);
    a.Trigger();
    b.Trigger(3);
    EXPECT_EQ(calls, 2);
    // Ends the combined event's own listening on both sources. The callback registered next is
    // therefore never called, and calls stays at 2.
    orEvent->UnRegister(cb);
    orEvent->Register(Action<>([&] { ++calls; }));
    a.Trigger();
    b.Trigger(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(a.ListenerCount(), 0u);
}

struct Ping {};

// A handle may outlive its event (a listener that goes later than the thing it listened to):
// undoing it then does nothing, and a copy of an event keeps its own listeners.
TEST(EasyEventTest, AHandleUndoneAfterItsEventIsGoneDoesNothing) {
    // Declared outside the block so that they survive the events created inside it.
    CustomUnRegister plain, bindable, typed, either;
    {
        EasyEvent<int> e;
        plain = e.Register(Action<int>([](int) {}));
        BindableProperty<int> gold;
        bindable = gold.Register(Action<int>([](int) {}));
        TypeEventSystem bus;
        typed = bus.Register<Ping>([](Ping) {});
        // The same event may stand on both sides.
        auto orEvent = Or(e, e);
        either = orEvent->Register(Action<>([] {}));
    }
    plain.UnRegister();
    bindable.UnRegister();
    typed.UnRegister();
    either.UnRegister();
    EXPECT_TRUE(plain.Spent() && bindable.Spent() && typed.Spent() && either.Spent());

    EasyEvent<int> original;
    int calls = 0;
    CustomUnRegister handle = original.Register(Action<int>([&](int) { ++calls; }));
    // Copied while the listener is registered, so the copy holds it too. The handle belongs to the
    // original alone: only the copy's trigger counts, giving 1.
    EasyEvent<int> copy = original;
    handle.UnRegister();
    original.Trigger(1);
    copy.Trigger(1);
    EXPECT_EQ(calls, 1);
}

TEST(UnRegisterTriggerTest, HandlesFollowObjectLifetime) {
    Engine engine;
    RegisterFrameworkComponents();
    EasyEvent<> e;
    int calls = 0;
    GameObject* onDestroy = GameObject::Create("d");
    GameObject* onDisable = GameObject::Create("x");
    // Each listener adds its own power of ten, so the total tells which ones ran: 111 means all
    // three.
    UnRegisterWhenDestroyed(e.Register(Action<>([&] { calls += 1; })), onDestroy);
    UnRegisterWhenDisabled(e.Register(Action<>([&] { calls += 10; })), onDisable);
    UnRegisterWhenCurrentSceneUnloaded(e.Register(Action<>([&] { calls += 100; })));
    e.Trigger();
    EXPECT_EQ(calls, 111);
    onDisable->SetActive(false);
    GameObject::Destroy(onDestroy);
    // Only the scene listener is left, adding 100 to 111.
    e.Trigger();
    EXPECT_EQ(calls, 211);
    engine.ReplaceScenes("Next");
    // Replacing the scene removed the last listener, so the total stands still.
    e.Trigger();
    EXPECT_EQ(calls, 211);
    // The scene trigger survived the load and keeps working.
    UnRegisterWhenCurrentSceneUnloaded(e.Register(Action<>([&] { calls += 1000; })));
    e.Trigger();
    EXPECT_EQ(calls, 1211);
}

}  // namespace
