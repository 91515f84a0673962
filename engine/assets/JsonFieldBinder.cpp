/*
 * Fills a component's fields from a JSON object and reports each value that does not fit. A
 * component names its fields one by one; each method takes the member of that name, converts it
 * with JsonValues and writes the field, or calls Fail, which logs and clears ok_. Absent members
 * leave the field's default. CheckUnknownMembers must come after the binding, as it reports the
 * members nobody took. Paths to other objects are not looked up here but gathered in references_
 * together with the function that assigns them.
 */
#include "engine/assets/JsonFieldBinder.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/AssetProvider.h"
#include "engine/assets/Sprite.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/tween/AnimationCurve.h"

using nlohmann::json;

namespace JsonValues {

// Accepts whole numbers that fit an int and leaves out alone otherwise: 3.0 gives 3, while 2.5 and
// 3000000000 are refused.
bool ReadInt(const json& j, int& out) {
    if (j.is_number_integer()) {
        // Unsigned values are compared as such, because one above the int64 range would turn
        // negative if read as int64_t.
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT_MAX)) return false;
            out = static_cast<int>(u);
            return true;
        }
        auto i = j.get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    // 3.0 is an integer too.
    if (j.is_number_float()) {
        double d = j.get<double>();
        // The range is tested before the cast, since casting a double that does not fit an int is
        // undefined. NaN fails too, as it never equals itself.
        if (d != std::floor(d) || d < INT_MIN || d > INT_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool ReadFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return true;
}

namespace {
// The array behind out must hold maxCount numbers. Places beyond the list's end keep what the
// caller put there, which is how defaults work. A failure can leave some numbers written, so
// callers pass a local array and copy it only on success.
bool ReadFloats(const json& j, std::size_t minCount, std::size_t maxCount, float* out) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!ReadFloat(j[i], out[i])) return false;
    return true;
}

// Gives -1 for anything that is not a hexadecimal digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ReadVector2(const json& j, Vector2& out) {
    float f[2];
    if (!ReadFloats(j, 2, 2, f)) return false;
    out = {f[0], f[1]};
    return true;
}

// Two numbers are enough: [1, 2] gives z the value of defaultZ.
bool ReadVector3(const json& j, Vector3& out, float defaultZ) {
    float f[3] = {0, 0, defaultZ};
    if (!ReadFloats(j, 2, 3, f)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

// Takes a "#" text or a list of 3 or 4 numbers; alpha is 1 when left out. "#FF8000" gives 1,
// 128/255 = about 0.502, 0 and alpha 1.
bool ReadColor(const json& j, Color& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float c[4] = {0, 0, 0, 1};
        // i walks the digit pairs after the "#" and k the channels, so 7 characters fill three
        // channels and 9 fill four.
        for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return false;
            c[k] = (hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    // List values are taken as they stand, neither divided by 255 nor limited to 0..1.
    float f[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, 3, 4, f)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// Builds the curve aside and writes out only at the end, so any error leaves the old curve whole.
// An empty object is accepted and gives a curve without keys that clamps.
bool ReadCurve(const json& j, AnimationCurve& out, std::string& error) {
    if (!j.is_object()) {
        error = "expected {\"keys\": [[time, value, inTangent, outTangent], ...], \"wrapMode\": ...}";
        return false;
    }
    AnimationCurve::WrapMode wrap = AnimationCurve::WrapMode::Clamp;
    std::vector<Keyframe> keys;
    for (auto& [key, value] : j.items()) {
        if (key == "wrapMode") {
            // A value that is not a text simply compares unequal and ends in the error below.
            if (value == "Clamp") {
                wrap = AnimationCurve::WrapMode::Clamp;
            } else if (value == "Loop") {
                wrap = AnimationCurve::WrapMode::Loop;
            } else {
                error = "wrapMode: expected \"Clamp\" or \"Loop\"";
                return false;
            }
        } else if (key == "keys") {
            if (!value.is_array()) {
                error = "keys: expected a list";
                return false;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                // The tangents start at 0, so the key [0.5, 1] becomes time 0.5, value 1 and flat
                // tangents.
                float f[4] = {0, 0, 0, 0};
                const json& k = value[i];
                // The sizes are tested here because ReadFloats would also let three numbers
                // through, a key with only one tangent.
                if (!k.is_array() || (k.size() != 2 && k.size() != 4) || !ReadFloats(k, 2, 4, f)) {
                    error =
                        "keys/" + std::to_string(i) + ": expected [time, value] or [time, value, in, out]";
                    return false;
                }
                keys.push_back({f[0], f[1], f[2], f[3]});
            }
        } else {
            // Refused rather than skipped, so that a misspelt member does not pass unnoticed.
            error = "unknown member '" + key + "' (keys, wrapMode)";
            return false;
        }
    }
    out = AnimationCurve(std::move(keys), wrap);
    return true;
}

}  // namespace JsonValues

JsonFieldBinder::JsonFieldBinder(const json& fields, std::string file, std::string place)
    : fields_(fields), file_(std::move(file)), place_(std::move(place)) {}

// Null means the member is absent; a JSON null comes back as a value, and each caller decides
// about it.
const json* JsonFieldBinder::Take(const char* name) {
    if (!fields_.is_object()) return nullptr;
    auto it = fields_.find(name);
    if (it == fields_.end()) return nullptr;
    // Noted before the value is checked, so a member with a wrong value is not reported a second
    // time as unknown.
    taken_.emplace_back(name);
    return &*it;
}

// Does not stop the binding: the other fields are still read, and one pass logs all the mistakes
// it meets.
void JsonFieldBinder::Fail(const std::string& where, const std::string& message) {
    ok_ = false;
    Log::Error("{0}: {1}/{2}: {3}", file_, place_, where, message);
}

void JsonFieldBinder::CheckUnknownMembers(const std::string& componentType, const char* kind) {
    if (!fields_.is_object()) return;
    for (auto& [key, value] : fields_.items()) {
        // These two are let through although no field took them, in list records as well as in
        // components.
        if (key == "type" || key == "enabled") continue;
        if (std::find(taken_.begin(), taken_.end(), key) != taken_.end()) continue;
        ok_ = false;
        Log::Error("{0}: {1}: unknown field '{2}' of {3} '{4}'", file_, place_, key, kind, componentType);
    }
}

// Fills a list of records through two callbacks: resize makes room in the target, then bind fills
// entry i from a binder of its own.
void JsonFieldBinder::RecordList(const char* name, const char* recordType,
                                 const std::function<void(std::size_t)>& resize,
                                 const std::function<void(std::size_t, FieldBinder&)>& bind) {
    const json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) {
        Fail(name, std::string("expected a list of ") + recordType + " records");
        return;
    }
    // All entries are checked before resize, so one that is not an object leaves the target list
    // untouched.
    for (std::size_t i = 0; i < j->size(); ++i)
        if (!(*j)[i].is_object()) {
            Fail(std::string(name) + "/" + std::to_string(i), std::string("expected a ") + recordType + " record {...}");
            return;
        }
    resize(j->size());
    for (std::size_t i = 0; i < j->size(); ++i) {
        // The nested place ends in the list's name and the index, so a message about the third
        // record of "steps" points to "steps/2".
        JsonFieldBinder record((*j)[i], file_, place_ + "/" + name + "/" + std::to_string(i));
        bind(i, record);
        record.CheckUnknownMembers(recordType, "record");
        // The record's binder ends with this round, so its failure and its references must be
        // handed to this one or they would be lost.
        if (!record.ok()) ok_ = false;
        for (Reference& r : record.references()) references_.push_back(std::move(r));
    }
}

// Only true and false are accepted; the numbers 0 and 1 are errors, and v then stays as it was.
void JsonFieldBinder::Bool(const char* name, bool& v) {
    if (const json* j = Take(name)) {
        if (j->is_boolean())
            v = j->get<bool>();
        else
            Fail(name, "expected true or false");
    }
}

// ReadInt writes v only on success, so a refused value leaves the default in place.
void JsonFieldBinder::Int(const char* name, int& v) {
    if (const json* j = Take(name))
        if (!JsonValues::ReadInt(*j, v)) Fail(name, "expected an integer");
}

void JsonFieldBinder::Float(const char* name, float& v) {
    if (const json* j = Take(name))
        if (!JsonValues::ReadFloat(*j, v)) Fail(name, "expected a number");
}

void JsonFieldBinder::String(const char* name, std::string& v) {
    if (const json* j = Take(name)) {
        if (j->is_string())
            v = j->get<std::string>();
        else
            Fail(name, "expected a text");
    }
}

void JsonFieldBinder::Vec2(const char* name, Vector2& v) {
    if (const json* j = Take(name))
        if (!JsonValues::ReadVector2(*j, v)) Fail(name, "expected [x, y]");
}

// A list of two numbers passes as well; z is then ReadVector3's default.
void JsonFieldBinder::Vec3(const char* name, Vector3& v) {
    if (const json* j = Take(name))
        if (!JsonValues::ReadVector3(*j, v)) Fail(name, "expected [x, y, z]");
}

void JsonFieldBinder::ColorValue(const char* name, Color& v) {
    if (const json* j = Take(name))
        if (!JsonValues::ReadColor(*j, v))
            Fail(name, "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])");
}

// Stores the position of a name in names, or a number directly. With the names "Left" and "Right",
// both "Right" and 1 give 1, while 2 is out of range 0..1. Names must match exactly, including
// case. A count of 0 means no names are known: any integer passes and a text is an error.
void JsonFieldBinder::Enum(const char* name, int& v, const char* const* names, int count) {
    const json* j = Take(name);
    if (!j) return;
    if (j->is_string()) {
        const std::string& s = j->get_ref<const std::string&>();
        for (int i = 0; i < count; ++i)
            if (s == names[i]) {
                v = i;
                return;
            }
        std::string known;
        for (int i = 0; i < count; ++i) known += (i ? ", " : "") + std::string(names[i]);
        Fail(name, count ? "unknown value '" + s + "' (one of: " + known + ")" : "expected a number");
        return;
    }
    int n = 0;
    if (!JsonValues::ReadInt(*j, n)) {
        Fail(name, "expected a name or a number");
    } else if (count > 0 && (n < 0 || n >= count)) {
        Fail(name, "value " + std::to_string(n) + " is out of range 0.." + std::to_string(count - 1));
    } else {
        v = n;
    }
}

// Reads every entry even after a bad one, so that each is reported, but replaces v only if all
// were good. An empty list therefore empties v. When expected is null, read must report its own
// errors.
template <class T, class Read>
void JsonFieldBinder::List(const char* name, std::vector<T>& v, const char* expected, Read read) {
    const json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) {
        Fail(name, "expected a list");
        return;
    }
    std::vector<T> out;
    bool good = true;
    for (std::size_t i = 0; i < j->size(); ++i) {
        // A fresh value for each entry, so nothing carries over from the one before.
        T value{};
        if (read((*j)[i], value)) {
            out.push_back(value);
        } else {
            good = false;
            if (expected) Fail(std::string(name) + "/" + std::to_string(i), expected);
        }
    }
    if (good) v = std::move(out);
}

void JsonFieldBinder::IntList(const char* name, std::vector<int>& v) {
    List(name, v, "expected an integer", [](const json& j, int& out) { return JsonValues::ReadInt(j, out); });
}

// Follows the rules of Enum for each entry, but names and numbers out of range share one message.
// That text is put together beforehand and must outlive the List call, which only holds a pointer
// to it.
void JsonFieldBinder::EnumList(const char* name, std::vector<int>& v, const char* const* names, int count) {
    std::string expected = count ? "expected one of: " : "expected a number";
    for (int i = 0; i < count; ++i) expected += (i ? ", " : "") + std::string(names[i]);
    List(name, v, expected.c_str(), [&](const json& j, int& out) {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            for (int i = 0; i < count; ++i)
                if (s == names[i]) {
                    out = i;
                    return true;
                }
            return false;
        }
        return JsonValues::ReadInt(j, out) && (count == 0 || (out >= 0 && out < count));
    });
}

void JsonFieldBinder::FloatList(const char* name, std::vector<float>& v) {
    List(name, v, "expected a number",
         [](const json& j, float& out) { return JsonValues::ReadFloat(j, out); });
}

// Numbers are not turned into texts; an entry such as 5 is an error.
void JsonFieldBinder::StringList(const char* name, std::vector<std::string>& v) {
    List(name, v, "expected a text", [](const json& j, std::string& out) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    });
}

// Handles the field types that have no method of their own in the binder's interface. The type
// tells what value points to, so the two must agree or the casts are wrong. A type not listed here
// is an error only when the JSON really sets that field.
void JsonFieldBinder::Typed(const char* name, std::type_index type, void* value) {
    if (type == typeid(const Sprite*))
        SpriteValue(name, *static_cast<const Sprite**>(value));
    else if (type == typeid(std::vector<const Sprite*>))
        SpriteList(name, *static_cast<std::vector<const Sprite*>*>(value));
    else if (type == typeid(const AudioClip*))
        AudioValue(name, *static_cast<const AudioClip**>(value));
    else if (type == typeid(AnimationCurve))
        CurveValue(name, *static_cast<AnimationCurve*>(value));
    else if (Take(name))
        Fail(name, std::string("templates cannot set a field of type ") + type.name());
}

// A JSON null clears the field, whereas an absent member keeps the default. An unknown name is an
// error and changes nothing.
void JsonFieldBinder::SpriteValue(const char* name, const Sprite*& v) {
    const json* j = Take(name);
    if (!j) return;
    if (j->is_null()) {
        v = nullptr;
    } else if (!j->is_string()) {
        Fail(name, "expected a sprite name");
    } else if (const Sprite* s = Sprites::TryLoad(j->get<std::string>())) {
        v = s;
    } else {
        Fail(name, "unknown sprite '" + j->get<std::string>() + "'");
    }
}

void JsonFieldBinder::SpriteList(const char* name, std::vector<const Sprite*>& v) {
    std::string field = name;
    // List does not hand over the index, so the function counts its own calls in i. That works
    // because List calls it exactly once per entry, in order. It passes null for expected, since
    // the messages here are more exact and would otherwise appear twice.
    List(name, v, nullptr, [this, &field, i = std::size_t{0}](const json& j, const Sprite*& out) mutable {
        // Counted up before any return, so null and bad entries keep the later positions right.
        std::string where = field + "/" + std::to_string(i++);
        if (j.is_null()) {
            // Kept as an empty entry, so the sprites after it hold their places.
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            Fail(where, "expected a sprite name");
            return false;
        }
        out = Sprites::TryLoad(j.get<std::string>());
        if (!out) Fail(where, "unknown sprite '" + j.get<std::string>() + "'");
        return out != nullptr;
    });
}

// Same rules as SpriteValue, but the clip belongs to the asset cache: the stored pointer is good
// only until ClearCache.
void JsonFieldBinder::AudioValue(const char* name, const AudioClip*& v) {
    const json* j = Take(name);
    if (!j) return;
    if (j->is_null()) {
        v = nullptr;
    } else if (!j->is_string()) {
        Fail(name, "expected an audio clip name");
    } else if (const AudioClip* clip = Assets::Load<AudioClip>(j->get<std::string>())) {
        v = clip;
    } else {
        Fail(name, "unknown audio clip '" + j->get<std::string>() + "'");
    }
}

// ReadCurve's own message is passed on, so it names the key or member at fault.
void JsonFieldBinder::CurveValue(const char* name, AnimationCurve& v) {
    if (const json* j = Take(name)) {
        std::string error;
        if (!JsonValues::ReadCurve(*j, v, error)) Fail(name, error);
    }
}

// Only notes the path, the wanted type and the assign function. A null is treated like an absent
// member: no reference is made and the field is left alone.
void JsonFieldBinder::ObjectPath(const char* name, const std::string& typeName,
                                 std::function<bool(GameObject*)> assign) {
    const json* j = Take(name);
    if (!j || j->is_null()) return;
    if (!j->is_string()) {
        Fail(name, "expected a path");
        return;
    }
    Reference r;
    r.place = place_ + "/" + name;
    r.typeName = typeName;
    r.paths.push_back(j->get<std::string>());
    r.assign = std::move(assign);
    references_.push_back(std::move(r));
}

// Unlike a single path, a null is an error here, both for the list and for an entry. An empty list
// still makes a reference, one without paths.
void JsonFieldBinder::ObjectPathList(const char* name, const std::string& typeName,
                                     std::function<int(const std::vector<GameObject*>&)> assign) {
    const json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) {
        Fail(name, "expected a list of paths");
        return;
    }
    Reference r;
    r.place = place_ + "/" + name;
    r.typeName = typeName;
    r.list = true;
    for (std::size_t i = 0; i < j->size(); ++i) {
        if (!(*j)[i].is_string()) {
            Fail(std::string(name) + "/" + std::to_string(i), "expected a path");
            // One bad entry drops the whole reference, as r is added only after the loop.
            return;
        }
        r.paths.push_back((*j)[i].get<std::string>());
    }
    r.assignList = std::move(assign);
    references_.push_back(std::move(r));
}
