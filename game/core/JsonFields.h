#pragma once
// JSON forms of plain records, written from one list of their fields. A record lists its
// fields once, in declaration order:
//
//   struct FoodImpact {
//       int id = 0;
//       std::string food;
//       template <class Self, class Field>
//       static void Fields(Self& self, Field&& field) {
//           field("id", self.id);
//           field("food", self.food);
//       }
//   };
//   void to_json(nlohmann::ordered_json& j, const FoodImpact& r) { JsonFields::Write(j, r); }
//   void from_json(const nlohmann::ordered_json& j, FoodImpact& r) { JsonFields::Read(j, r); }
//
// Members are named after the fields and written in that order. Reading takes the members that
// are present and leaves the others (and those holding null) at the record's initial values, so
// files written by older versions still load. Maps keyed by integers become objects keyed by
// the decimal ids; std::optional is null when empty.
//
// Integers are read into their type with a range check: a whole number beyond the type's range
// is clamped with a warning that names the file (see Source) and the field; a fraction, a text
// or any other kind of value where an integer belongs makes the whole read fail.
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace JsonFields {

using Json = nlohmann::ordered_json;

// The file being read and the path of the member being read in it, for the warnings.
struct ReadContext {
    std::string file;
    std::vector<std::string> path;
    std::string Where() const {
        std::string w = file.empty() ? std::string("?") : file;
        for (std::size_t i = 0; i < path.size(); ++i) w += (i == 0 ? " " : ".") + path[i];
        return w;
    }
};
inline thread_local ReadContext* currentRead = nullptr;

// Names the file for the reads made while it lives.
class Source {
  public:
    explicit Source(std::string file) : previous_(currentRead) {
        context_.file = std::move(file);
        currentRead = &context_;
    }
    ~Source() { currentRead = previous_; }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

  private:
    ReadContext context_;
    ReadContext* previous_;
};

class PathPart {
  public:
    explicit PathPart(std::string part) {
        if (currentRead) currentRead->path.push_back(std::move(part));
    }
    ~PathPart() {
        if (currentRead) currentRead->path.pop_back();
    }
    PathPart(const PathPart&) = delete;
    PathPart& operator=(const PathPart&) = delete;
};

inline void WarnClamped(const std::string& shown, long long clamped) {
    Log::Warning("{0} 的值 {1} 超出范围，已改为 {2}", currentRead ? currentRead->Where() : std::string("?"), shown,
                 clamped);
}

template <class T>
void ReadInteger(const Json& in, T& v) {
    static_assert(sizeof(T) <= 4, "the limits of T must be exact as doubles");
    using Limits = std::numeric_limits<T>;
    if (in.is_number_integer() && !in.is_number_unsigned()) {
        auto n = in.get<int64_t>();
        if (std::cmp_less(n, Limits::min()) || std::cmp_greater(n, Limits::max())) {
            v = n < 0 ? Limits::min() : Limits::max();
            WarnClamped(std::to_string(n), static_cast<long long>(v));
            return;
        }
        v = static_cast<T>(n);
    } else if (in.is_number_unsigned()) {
        auto n = in.get<uint64_t>();
        if (std::cmp_greater(n, Limits::max())) {
            v = Limits::max();
            WarnClamped(std::to_string(n), static_cast<long long>(v));
            return;
        }
        v = static_cast<T>(n);
    } else if (in.is_number_float()) {
        double d = in.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) throw std::runtime_error(fmt::format("expected an integer, found {}", d));
        if (d < static_cast<double>(Limits::min()) || d > static_cast<double>(Limits::max())) {
            v = d < 0 ? Limits::min() : Limits::max();
            WarnClamped(fmt::format("{}", d), static_cast<long long>(v));
            return;
        }
        v = static_cast<T>(d);
    } else {
        throw std::runtime_error(std::string("expected an integer, found ") + in.type_name());
    }
}

template <class T>
struct IsIntMap : std::false_type {};
template <class V>
struct IsIntMap<std::map<int, V>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class V>
struct IsVector<std::vector<V>> : std::true_type {};

template <class T>
void WriteValue(Json& out, const T& v) {
    if constexpr (IsIntMap<T>::value) {
        out = Json::object();
        for (auto& [key, item] : v) WriteValue(out[std::to_string(key)], item);
    } else if constexpr (IsOptional<T>::value) {
        if (v)
            WriteValue(out, *v);
        else
            out = nullptr;
    } else if constexpr (IsVector<T>::value) {
        out = Json::array();
        for (auto& item : v) {
            Json element;
            WriteValue(element, item);
            out.push_back(std::move(element));
        }
    } else {
        out = v;
    }
}

inline int ParseKey(const std::string& key) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (key.empty() || ec != std::errc() || ptr != key.data() + key.size())
        throw std::runtime_error("map key is not an integer: \"" + key + "\"");
    return value;
}

template <class T>
void ReadValue(const Json& in, T& v) {
    if constexpr (IsIntMap<T>::value) {
        if (!in.is_object())
            throw std::runtime_error(std::string("expected an object, found ") + in.type_name());
        v.clear();
        for (auto& [key, item] : in.items()) {
            PathPart part(key);
            typename T::mapped_type value{};
            ReadValue(item, value);
            v[ParseKey(key)] = std::move(value);
        }
    } else if constexpr (IsOptional<T>::value) {
        if (in.is_null()) {
            v.reset();
        } else {
            typename T::value_type value{};
            ReadValue(in, value);
            v = std::move(value);
        }
    } else if constexpr (IsVector<T>::value) {
        if (!in.is_array())
            throw std::runtime_error(std::string("expected an array, found ") + in.type_name());
        v.clear();
        std::size_t index = 0;
        for (auto& element : in) {
            PathPart part(std::to_string(index++));
            typename T::value_type value{};
            ReadValue(element, value);
            v.push_back(std::move(value));
        }
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        ReadInteger(in, v);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!in.is_boolean()) throw std::runtime_error(std::string("expected true or false, found ") + in.type_name());
        v = in.get<bool>();
    } else {
        in.get_to(v);
    }
}

struct Writer {
    Json& j;
    template <class T>
    void operator()(const char* name, const T& v) const {
        WriteValue(j[name], v);
    }
};

struct Reader {
    const Json& j;
    template <class T>
    void operator()(const char* name, T& v) const {
        auto it = j.find(name);
        if (it == j.end()) return;
        if (it->is_null() && !IsOptional<T>::value) return;
        PathPart part(name);
        ReadValue(*it, v);
    }
};

template <class R>
void Write(Json& j, const R& record) {
    j = Json::object();
    R::Fields(record, Writer{j});
}

template <class R>
void Read(const Json& j, R& record) {
    if (!j.is_object()) throw std::runtime_error(std::string("expected an object, found ") + j.type_name());
    R::Fields(record, Reader{j});
}

}  // namespace JsonFields
