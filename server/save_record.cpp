// Save record check: JSON syntax, nesting depth, and the types of the declared fields.
#include "server/save_record.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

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

// Checks the record while it is parsed, without building it: a 4 KiB upload is checked in a few
// microseconds, and a text of any size costs no more memory than its nesting.
class RecordChecker : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string error;

    bool null() override { return Arrive(Arrival::Other); }
    bool boolean(bool) override { return Arrive(Arrival::Flag); }
    bool number_integer(number_integer_t value) override {
        bool fits = value >= std::numeric_limits<std::int32_t>::min() &&
                    value <= std::numeric_limits<std::int32_t>::max();
        return Arrive(fits ? Arrival::Int32 : Arrival::Other);
    }
    bool number_unsigned(number_unsigned_t value) override {
        bool fits = value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int32_t>::max());
        return Arrive(fits ? Arrival::Int32 : Arrival::Other);
    }
    bool number_float(number_float_t, const string_t&) override { return Arrive(Arrival::Other); }
    bool string(string_t&) override { return Arrive(Arrival::Text); }
    bool binary(binary_t&) override { return Arrive(Arrival::Other); }
    bool start_object(std::size_t) override { return Arrive(Arrival::Object); }
    bool start_array(std::size_t) override { return Arrive(Arrival::List); }
    bool end_object() override { return Leave(); }
    bool end_array() override { return Leave(); }

    bool key(string_t& name) override {
        Frame& top = frames_.back();
        top.pending = nullptr;
        for (const auto& rule : top.rules) {
            if (name == rule.name) top.pending = &rule;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        if (error.empty()) error = "not JSON";
        return false;
    }

private:
    enum class Arrival { Int32, Flag, Text, Object, List, Other };

    // An object or list being read. `rules` hold for an object's fields, or for each object of a list;
    // a value the record does not declare is read but not checked.
    struct Frame {
        bool object;
        bool checked;
        std::span<const FieldRule> rules;
        const char* label = "";             // the field that holds it
        const FieldRule* pending = nullptr; // the rule of the object's current field
        size_t count = 0;                   // the list's elements so far
    };

    bool Arrive(Arrival arrival) {
        if (frames_.empty()) {
            if (arrival != Arrival::Object) return Fail("not a JSON object");
            return Enter(arrival, true, recordFields, "");
        }
        Frame& top = frames_.back();
        if (!top.object) {
            ++top.count;
            if (!top.checked) return Enter(arrival, false, {}, "");
            if (arrival != Arrival::Object)
                return Fail(Path() + "[" + std::to_string(top.count - 1) + "] is not an object");
            return Enter(arrival, true, top.rules, "");
        }
        const FieldRule* rule = top.pending;
        top.pending = nullptr;
        if (!rule) return Enter(arrival, false, {}, "");
        std::string field = Path() + (frames_.size() > 1 ? "." : "") + rule->name;
        switch (rule->kind) {
        case Kind::Integer:
            return arrival == Arrival::Int32 || Fail(field + " is not a 32-bit integer");
        case Kind::Flag:
            return arrival == Arrival::Flag || Fail(field + " is not true or false");
        case Kind::Text:
            return arrival == Arrival::Text || Fail(field + " is not a text");
        case Kind::KnifeList:
        case Kind::PromoList:
            if (arrival != Arrival::List) return Fail(field + " is not a list");
            return Enter(arrival, true,
                         rule->kind == Kind::KnifeList ? std::span<const FieldRule>(knifeFields)
                                                       : std::span<const FieldRule>(promoFields),
                         rule->name);
        }
        return false;
    }

    // Starts a frame when the value is an object or a list; a plain value needs none.
    bool Enter(Arrival arrival, bool checked, std::span<const FieldRule> rules, const char* label) {
        if (arrival == Arrival::Object || arrival == Arrival::List)
            frames_.push_back({arrival == Arrival::Object, checked, rules, label});
        return true;
    }

    bool Leave() {
        frames_.pop_back();
        return true;
    }

    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Where the innermost frame is: "shopList[3]" and the like.
    std::string Path() const {
        std::string path;
        for (size_t i = 1; i < frames_.size(); ++i) {
            const Frame& parent = frames_[i - 1];
            if (parent.object)
                path += (i > 1 ? "." : "") + std::string(frames_[i].label);
            else
                path += "[" + std::to_string(parent.count - 1) + "]";
        }
        return path;
    }

    std::vector<Frame> frames_;
};

} // namespace

bool IsSaveRecord(std::string_view text, std::string* error) {
    if (!NestingWithin(text, maxDepth)) {
        *error = "nested too deeply";
        return false;
    }
    RecordChecker checker;
    if (nlohmann::json::sax_parse(text, &checker)) return true;
    *error = checker.error.empty() ? "not JSON" : checker.error;
    return false;
}

} // namespace knifecase::server
