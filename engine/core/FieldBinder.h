#pragma once
// The fields a component lets templates set. A component lists them once in BindFields:
//
//   void NpcStateAnime::BindFields(FieldBinder& b) {
//       b.Field("speed", speed);
//       b.Field("currIma", currIma);          // Ref<Image>: a path inside the template
//       b.Field("idleSprites", idleSprites);  // std::vector<const Sprite*>: sprite names
//   }
//
// The template loader implements the binder; references to objects and components are paths
// relative to the template's root ("" is the root itself) and are resolved once the whole copy
// exists, so they always point into the same copy.
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class GameObject;
class Component;

// Names for an enumeration's values, so templates can write "OutBack" instead of 2.
template <class E>
struct EnumNames {
    static constexpr const char* const* names = nullptr;
    static constexpr int count = 0;
};
#define FOODSTALL_ENUM_NAMES(E, ...)                                                       \
    template <>                                                                            \
    struct EnumNames<E> {                                                                  \
        static constexpr const char* const values[] = {__VA_ARGS__};                       \
        static constexpr const char* const* names = values;                                \
        static constexpr int count = static_cast<int>(sizeof(values) / sizeof(values[0])); \
    }

class FieldBinder {
public:
    virtual ~FieldBinder() = default;

    virtual void Bool(const char* name, bool& v) = 0;
    virtual void Int(const char* name, int& v) = 0;
    virtual void Float(const char* name, float& v) = 0;
    virtual void String(const char* name, std::string& v) = 0;
    virtual void Vec2(const char* name, Vector2& v) = 0;
    virtual void Vec3(const char* name, Vector3& v) = 0;
    virtual void ColorValue(const char* name, Color& v) = 0;
    // Enumerations: an integer, or one of the names (index = value).
    virtual void Enum(const char* name, int& v, const char* const* names, int count) = 0;
    virtual void IntList(const char* name, std::vector<int>& v) = 0;
    // A list of enumeration values, each a name or a number; binders that know no names take numbers.
    virtual void EnumList(const char* name, std::vector<int>& v, const char* const* names, int count) {
        (void)names;
        (void)count;
        IntList(name, v);
    }
    virtual void FloatList(const char* name, std::vector<float>& v) = 0;
    virtual void StringList(const char* name, std::vector<std::string>& v) = 0;
    // A field of a type that a higher part of the engine defines (a sprite, a list of sprites, an
    // audio clip, a curve): the binder reads it by its type, so this layer names none of them.
    virtual void Typed(const char* name, std::type_index type, void* value) = 0;
    // A path to an object of the same template; assign is called with the object once the whole
    // copy exists and answers false when the object lacks the component the field needs
    // (typeName, for the message). Lists answer the index of the first such entry, or -1.
    virtual void ObjectPath(const char* name, const std::string& typeName, std::function<bool(GameObject*)> assign) = 0;
    virtual void ObjectPathList(const char* name, const std::string& typeName,
                                std::function<int(const std::vector<GameObject*>&)> assign) = 0;
    // A list of records, each with fields of its own: resize(n) makes n records, then bind(i, b)
    // binds record i's fields on b. Binders that know no records leave the list alone.
    virtual void RecordList(const char* name, const char* recordType, const std::function<void(std::size_t)>& resize,
                            const std::function<void(std::size_t, FieldBinder&)>& bind) {
        (void)name;
        (void)recordType;
        (void)resize;
        (void)bind;
    }
    // A value the binder read but the field refuses (an operation a component does not have).
    virtual void Reject(const char* name, const std::string& message) {
        (void)name;
        (void)message;
    }

    void Field(const char* n, bool& v) { Bool(n, v); }
    void Field(const char* n, int& v) { Int(n, v); }
    void Field(const char* n, float& v) { Float(n, v); }
    void Field(const char* n, std::string& v) { String(n, v); }
    void Field(const char* n, Vector2& v) { Vec2(n, v); }
    void Field(const char* n, Vector3& v) { Vec3(n, v); }
    void Field(const char* n, Color& v) { ColorValue(n, v); }
    void Field(const char* n, std::vector<int>& v) { IntList(n, v); }
    void Field(const char* n, std::vector<float>& v) { FloatList(n, v); }
    void Field(const char* n, std::vector<std::string>& v) { StringList(n, v); }

    // Everything else goes by type to Typed.
    template <class T, std::enable_if_t<!std::is_enum_v<T>, int> = 0>
    void Field(const char* n, T& v) {
        Typed(n, std::type_index(typeid(T)), &v);
    }

    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void Field(const char* n, E& v) {
        int i = static_cast<int>(v);
        Enum(n, i, EnumNames<E>::names, EnumNames<E>::count);
        v = static_cast<E>(i);
    }

    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void Field(const char* n, std::vector<E>& v) {
        std::vector<int> values;
        for (E e : v) values.push_back(static_cast<int>(e));
        EnumList(n, values, EnumNames<E>::names, EnumNames<E>::count);
        v.clear();
        for (int i : values) v.push_back(static_cast<E>(i));
    }

    // Records with a BindFields(FieldBinder&) of their own (a dialogue's lines, a button's calls).
    template <class R>
        requires requires(R& r, FieldBinder& b) { r.BindFields(b); }
    void Field(const char* n, std::vector<R>& v) {
        RecordList(
            n, R::kRecordType, [&v](std::size_t count) { v.resize(count); },
            [&v](std::size_t i, FieldBinder& b) { v[i].BindFields(b); });
    }

    // Ref<GameObject> or Ref<SomeComponent>: the component of that type on the object at the path.
    template <class T>
    void Field(const char* n, Ref<T>& v) {
        ObjectPath(n, TypeName<T>(), [&v](GameObject* go) {
            v = Resolve<T>(go);
            return !go || v.get();
        });
    }
    template <class T>
    void Field(const char* n, std::vector<Ref<T>>& v) {
        ObjectPathList(n, TypeName<T>(), [&v](const std::vector<GameObject*>& gos) {
            v.clear();
            int missing = -1;
            for (GameObject* g : gos) {
                v.push_back(Resolve<T>(g));
                if (g && !v.back().get() && missing < 0) missing = static_cast<int>(v.size()) - 1;
            }
            return missing;
        });
    }

private:
    template <class T>
    static T* Resolve(GameObject* go);
    template <class T>
    static std::string TypeName() {
        return ComponentRegistry::NameOf(std::type_index(typeid(T)));
    }
};

#include "engine/core/GameObject.h"

template <class T>
T* FieldBinder::Resolve(GameObject* go) {
    if (!go) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
        return go;
    else
        return go->GetComponent<T>();
}
