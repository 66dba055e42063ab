// Save record check: JSON syntax, nesting depth, and the types of the declared fields, on simdjson, which
// checks a 4 KiB record in a few microseconds.
#include "server/save_record.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <simdjson.h>
#include <span>

#include "protocol/save_record.h"

namespace knifecase::server {
namespace {

using protocol::Field;
using protocol::Kind;

// Deeper nesting than any record has is refused by the parser.
constexpr size_t maxDepth = 32;

// Where a value sits ("shopList[3].bought"), put into words only for an error.
struct Where {
    const Where* parent = nullptr;
    std::string_view field;
    size_t index = 0; // in a list, when `field` is empty

    std::string Text() const {
        if (!parent) return "";
        std::string above = parent->Text();
        if (field.empty()) return above + "[" + std::to_string(index) + "]";
        return above.empty() ? std::string(field) : above + "." + std::string(field);
    }
};

bool CheckObject(simdjson::dom::object object, std::span<const Field> rules, const Where& where,
                 std::string* error);

bool Fail(const Where& where, const char* what, std::string* error) {
    *error = where.Text() + what;
    return false;
}

bool CheckList(simdjson::dom::element value, std::span<const Field> elementRules, const Where& where,
               std::string* error) {
    simdjson::dom::array list;
    if (value.get_array().get(list) != simdjson::SUCCESS) return Fail(where, " is not a list", error);
    size_t index = 0;
    for (simdjson::dom::element item : list) {
        Where element{&where, {}, index++};
        simdjson::dom::object object;
        if (item.get_object().get(object) != simdjson::SUCCESS)
            return Fail(element, " is not an object", error);
        if (!CheckObject(object, elementRules, element, error)) return false;
    }
    return true;
}

bool CheckField(simdjson::dom::element value, const Field& rule, const Where& where, std::string* error) {
    switch (rule.kind) {
    case Kind::Integer: {
        std::int64_t number = 0;
        bool fits = value.is_int64() && value.get_int64().get(number) == simdjson::SUCCESS &&
                    number >= std::numeric_limits<std::int32_t>::min() &&
                    number <= std::numeric_limits<std::int32_t>::max();
        return fits || Fail(where, " is not a 32-bit integer", error);
    }
    case Kind::Flag:
        return value.is_bool() || Fail(where, " is not true or false", error);
    case Kind::Text:
        return value.is_string() || Fail(where, " is not a text", error);
    case Kind::List:
        return CheckList(value, rule.elements, where, error);
    }
    return false;
}

// Every field the rules declare is checked, each time it appears.
bool CheckObject(simdjson::dom::object object, std::span<const Field> rules, const Where& where,
                 std::string* error) {
    for (auto field : object) {
        for (const auto& rule : rules) {
            if (field.key != rule.name) continue;
            if (!CheckField(field.value, rule, Where{&where, rule.name}, error)) return false;
        }
    }
    return true;
}

} // namespace

bool IsSaveRecord(std::string_view text, std::string* error) {
    // A parser keeps its buffers between records, one per thread, sized for ordinary records; a rare
    // large one gets a parser of its own, so that no thread holds on to megabytes.
    constexpr size_t reusedUpTo = 64 * 1024;
    thread_local simdjson::dom::parser reused;
    simdjson::dom::parser once;
    simdjson::dom::parser& parser = text.size() <= reusedUpTo ? reused : once;
    if (parser.max_depth() != maxDepth && parser.allocate(std::max(text.size(), size_t(4096)), maxDepth)) {
        *error = "out of memory";
        return false;
    }
    simdjson::dom::element record;
    auto failure = parser.parse(text.data(), text.size()).get(record);
    if (failure != simdjson::SUCCESS) {
        *error = failure == simdjson::DEPTH_ERROR ? "nested too deeply" : "not JSON";
        return false;
    }
    simdjson::dom::object object;
    if (record.get_object().get(object) != simdjson::SUCCESS) {
        *error = "not a JSON object";
        return false;
    }
    return CheckObject(object, protocol::saveRecordFields, Where{}, error);
}

} // namespace knifecase::server
