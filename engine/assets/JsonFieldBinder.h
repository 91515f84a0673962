#pragma once
// Sets a component's fields from its JSON object in a template or scene (the format is described
// in assets/templates/README.md). Every fault is an error line "<file>: <place>: <message>" and
// leaves the field as it was; references are collected and handed over once the whole copy exists.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/FieldBinder.h"

struct Sprite;
struct AudioClip;
class AnimationCurve;

class JsonFieldBinder final : public FieldBinder {
public:
    // A reference field: paths relative to the template's root ("" is the root itself).
    struct Reference {
        std::string place;
        std::string typeName;
        bool list = false;
        std::vector<std::string> paths;
        std::function<bool(GameObject*)> assign;                         // single reference
        std::function<int(const std::vector<GameObject*>&)> assignList;  // list
        std::string PlaceOf(std::size_t i) const { return list ? place + "/" + std::to_string(i) : place; }
    };

    // fields: the component's JSON object; file and place (its JSON pointer) start every error line.
    JsonFieldBinder(const nlohmann::json& fields, std::string file, std::string place);

    // After BindFields: reports each member no field took ("type" and "enabled" belong to the loader).
    void CheckUnknownMembers(const std::string& componentType, const char* kind = "component");
    bool ok() const { return ok_; }
    std::vector<Reference>& references() { return references_; }

    void Bool(const char* name, bool& v) override;
    void Int(const char* name, int& v) override;
    void Float(const char* name, float& v) override;
    void String(const char* name, std::string& v) override;
    void Vec2(const char* name, Vector2& v) override;
    void Vec3(const char* name, Vector3& v) override;
    void ColorValue(const char* name, Color& v) override;
    void Enum(const char* name, int& v, const char* const* names, int count) override;
    void IntList(const char* name, std::vector<int>& v) override;
    void EnumList(const char* name, std::vector<int>& v, const char* const* names, int count) override;
    void FloatList(const char* name, std::vector<float>& v) override;
    void StringList(const char* name, std::vector<std::string>& v) override;
    // Sprites, sprite lists, audio clips and curves; any other type is an error line.
    void Typed(const char* name, std::type_index type, void* value) override;
    void ObjectPath(const char* name, const std::string& typeName,
                    std::function<bool(GameObject*)> assign) override;
    void ObjectPathList(const char* name, const std::string& typeName,
                        std::function<int(const std::vector<GameObject*>&)> assign) override;
    void RecordList(const char* name, const char* recordType, const std::function<void(std::size_t)>& resize,
                    const std::function<void(std::size_t, FieldBinder&)>& bind) override;
    void Reject(const char* name, const std::string& message) override { Fail(name, message); }

private:
    void SpriteValue(const char* name, const Sprite*& v);
    void SpriteList(const char* name, std::vector<const Sprite*>& v);
    void AudioValue(const char* name, const AudioClip*& v);
    void CurveValue(const char* name, AnimationCurve& v);
    // The member for a field (marked as taken), or null when the template does not set it.
    const nlohmann::json* Take(const char* name);
    void Fail(const std::string& where, const std::string& message);
    template <class T, class Read>
    void List(const char* name, std::vector<T>& v, const char* expected, Read read);

    const nlohmann::json& fields_;
    std::string file_, place_;
    std::vector<std::string> taken_;
    std::vector<Reference> references_;
    bool ok_ = true;
};

// Value readers shared with the template loader; false when the JSON has another shape.
namespace JsonValues {
bool ReadInt(const nlohmann::json& j, int& out);
bool ReadFloat(const nlohmann::json& j, float& out);
// [x, y]
bool ReadVector2(const nlohmann::json& j, Vector2& out);
// [x, y, z], or [x, y] with z = defaultZ
bool ReadVector3(const nlohmann::json& j, Vector3& out, float defaultZ = 0);
// "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] with components 0..1
bool ReadColor(const nlohmann::json& j, Color& out);
// {"keys": [[time, value], [time, value, inTangent, outTangent], ...], "wrapMode": "Clamp" | "Loop"};
// on failure `error` says what is wrong and `out` is unchanged.
bool ReadCurve(const nlohmann::json& j, AnimationCurve& out, std::string& error);
}  // namespace JsonValues
