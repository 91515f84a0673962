/*
 * Exercises JsonFields::Write and JsonFields::Read through one sample record. The record's static
 * Fields pairs each key with its member, and the to_json and from_json overloads pass the record
 * on to JsonFields, so nlohmann's own conversions and get_to work on it. The tests pin down the
 * member order on writing, what absent and null members do on reading, and which malformed inputs
 * throw.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/core/JsonFields.h"

namespace {

using Json = nlohmann::ordered_json;

// A record of the kinds of fields the game's saves hold.
struct Sample {
    int count = 10;
    std::string name = "默认";
    std::optional<std::vector<int>> grids;
    std::map<int, std::vector<std::string>> lists;

    // Self is deduced so that one list serves both directions: a const Sample when writing, a
    // mutable one when reading.
    template <class Self, class Field>
    static void Fields(Self& s, Field&& f) {
        f("count", s.count);
        f("name", s.name);
        f("grids", s.grids);
        f("lists", s.lists);
    }
};

void to_json(Json& j, const Sample& r) {
    JsonFields::Write(j, r);
}
void from_json(const Json& j, Sample& r) {
    JsonFields::Read(j, r);
}

TEST(JsonFields, WritesMembersInFieldOrder) {
    Sample s;
    s.lists[7] = {"a"};
    EXPECT_EQ(Json(s).dump(), R"({"count":10,"name":"默认","grids":null,"lists":{"7":["a"]}})");
    s.grids = std::vector<int>{3, 7};
    EXPECT_EQ(Json(s)["grids"], Json::parse("[3,7]"));
}

TEST(JsonFields, ReadsPresentMembersOnly) {
    struct Case {
        const char* json;
        int count;
        std::string name;
        std::optional<std::vector<int>> grids;
    };
    const Case cases[] = {
        {"{}", 10, "默认", std::vector<int>{9}},  // absent: untouched
        {R"({"count": 3, "grids": [1, 2]})", 3, "默认", std::vector<int>{1, 2}},
        // null keeps a value, and empties an optional one
        {R"({"count": null, "name": null, "grids": null})", 10, "默认", std::nullopt},
        {R"({"grids": []})", 10, "默认", std::vector<int>{}},
    };
    for (const auto& c : cases) {
        Sample s;
        // Starting from {9} tells the outcomes apart: an absent key leaves {9}, null gives nullopt
        // and [] gives an empty vector.
        s.grids = std::vector<int>{9};
        Json::parse(c.json).get_to(s);
        EXPECT_EQ(s.count, c.count) << c.json;
        EXPECT_EQ(s.name, c.name) << c.json;
        EXPECT_EQ(s.grids, c.grids) << c.json;
    }
}

TEST(JsonFields, RejectsMalformedMembers) {
    for (const char* text :
         {R"({"lists": {"x": []}})", R"({"lists": []})", R"({"grids": {}})", R"({"count": "3"})", "[]"}) {
        Sample s;
        EXPECT_ANY_THROW(Json::parse(text).get_to(s)) << text;
    }
}

}  // namespace
