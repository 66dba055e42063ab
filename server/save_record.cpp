// Save record check: JSON syntax, nesting depth, and the types of the declared fields.
#include "server/save_record.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>

namespace knifecase::server {
namespace {

enum class Kind { Integer, Flag, Text, KnifeList, PromoList };

struct FieldRule {
    const char* name;
    Kind kind;
};

constexpr FieldRule knifeFields[] = {
    {"knifeID", Kind::Integer}, {"SpriteName", Kind::Text}, {"knifePrice", Kind::Integer},
    {"bought", Kind::Flag},     {"stattrack", Kind::Flag},  {"type", Kind::Text},
    {"weapName", Kind::Text},
};

constexpr FieldRule promoFields[] = {{"boolean", Kind::Integer}, {"name", Kind::Text}};

constexpr FieldRule recordFields[] = {
    {"shopList", Kind::KnifeList}, {"promo", Kind::PromoList},  {"rank", Kind::Integer},
    {"exp", Kind::Integer},        {"money", Kind::Integer},    {"weaps", Kind::Integer},
    {"cases", Kind::Integer},      {"dailyrew", Kind::Integer}, {"today", Kind::Integer},
    {"roulette", Kind::Integer},   {"like", Kind::Integer},     {"lastrekl", Kind::Integer},
    {"name", Kind::Text},          {"name2", Kind::Text},       {"fortunetimedata", Kind::Text},
};

// Deeper nesting than any record has is refused before parsing, so that a hostile text cannot
// make the parser or the value's destructor recurse without bound.
constexpr int maxDepth = 32;

bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

bool IsInt32(const nlohmann::json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!value.is_number_integer()) return false;
    auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

bool CheckObject(const nlohmann::json& object, std::span<const FieldRule> rules, const std::string& where,
                 std::string* error);

bool CheckList(const nlohmann::json& list, std::span<const FieldRule> elementRules, const std::string& where,
               std::string* error) {
    if (!list.is_array()) {
        *error = where + " is not a list";
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        std::string element = where + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            *error = element + " is not an object";
            return false;
        }
        if (!CheckObject(list[i], elementRules, element, error)) return false;
    }
    return true;
}

bool CheckField(const nlohmann::json& value, Kind kind, const std::string& where, std::string* error) {
    switch (kind) {
    case Kind::Integer:
        if (IsInt32(value)) return true;
        *error = where + " is not a 32-bit integer";
        return false;
    case Kind::Flag:
        if (value.is_boolean()) return true;
        *error = where + " is not true or false";
        return false;
    case Kind::Text:
        if (value.is_string()) return true;
        *error = where + " is not a text";
        return false;
    case Kind::KnifeList:
        return CheckList(value, knifeFields, where, error);
    case Kind::PromoList:
        return CheckList(value, promoFields, where, error);
    }
    return false;
}

bool CheckObject(const nlohmann::json& object, std::span<const FieldRule> rules, const std::string& where,
                 std::string* error) {
    for (const auto& rule : rules) {
        auto found = object.find(rule.name);
        if (found == object.end()) continue;
        std::string field = where.empty() ? rule.name : where + "." + rule.name;
        if (!CheckField(*found, rule.kind, field, error)) return false;
    }
    return true;
}

} // namespace

bool IsSaveRecord(std::string_view text, std::string* error) {
    if (!NestingWithin(text, maxDepth)) {
        *error = "nested too deeply";
        return false;
    }
    auto record = nlohmann::json::parse(text, nullptr, false);
    if (record.is_discarded()) {
        *error = "not JSON";
        return false;
    }
    if (!record.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    return CheckObject(record, recordFields, "", error);
}

} // namespace knifecase::server
