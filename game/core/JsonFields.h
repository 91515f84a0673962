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
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace JsonFields {

using Json = nlohmann::ordered_json;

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
        for (auto& element : in) {
            typename T::value_type value{};
            ReadValue(element, value);
            v.push_back(std::move(value));
        }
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
