/*
 * Two components whose OnCreate adds a line to a shared list, from which a test reads what was
 * created and in which order. RegisterTestComponents has to run before a template that names them
 * is loaded, and a test clears the list itself, as nothing here does.
 */
#pragma once
// Components with a field of every kind, for the template and scene tests.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldBinder.h"
#include "engine/core/GameObject.h"

enum class Mode { Idle, Walk, Run };
// The error for an unknown value lists these names in this order, and a template test looks for
// that text.
FOODSTALL_ENUM_NAMES(Mode, "Idle", "Walk", "Run");

// Being inline, the list is one object shared by all the source files that include this header.
inline std::vector<std::string> g_created;  // OnCreate calls, in order

class Marker : public Component {
public:
    int id = 0;
    void BindFields(FieldBinder& b) override { b.Field("id", id); }

protected:
    void OnCreate() override { g_created.push_back("Marker" + std::to_string(id)); }
};

class Holder : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector2 offset;
    Vector3 scale3;
    Color tint, tint2, tint3;
    Mode mode = Mode::Idle, mode2 = Mode::Idle;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> words;
    const Sprite* icon = nullptr;
    std::vector<const Sprite*> frames;
    const AudioClip* sound = nullptr;
    Ref<GameObject> target;
    Ref<Marker> marker;
    std::vector<Ref<GameObject>> items;

    bool targetSetAtCreate = false;
    // Tells three cases apart for a template that sets count to 7: -1 means OnCreate has not run,
    // 0 that it ran before binding, 7 that it ran after.
    int countAtCreate = -1;

    // A new member needs a line here as well, since a template key that is not bound is reported
    // as an unknown field.
    void BindFields(FieldBinder& b) override {
        b.Field("flag", flag);
        b.Field("count", count);
        b.Field("speed", speed);
        b.Field("label", label);
        b.Field("offset", offset);
        b.Field("scale3", scale3);
        b.Field("tint", tint);
        b.Field("tint2", tint2);
        b.Field("tint3", tint3);
        b.Field("mode", mode);
        b.Field("mode2", mode2);
        b.Field("ints", ints);
        b.Field("floats", floats);
        b.Field("words", words);
        b.Field("icon", icon);
        b.Field("frames", frames);
        b.Field("sound", sound);
        b.Field("target", target);
        b.Field("marker", marker);
        b.Field("items", items);
    }

protected:
    void OnCreate() override {
        targetSetAtCreate = target.get() != nullptr;
        countAtCreate = count;
        g_created.push_back("Holder@" + gameObject()->name());
    }
};

inline void RegisterTestComponents() {
    ComponentRegistry::Register<Holder>("Holder");
    ComponentRegistry::Register<Marker>("Marker");
}
