// Save record check: JSON syntax and nesting depth on simdjson, which parses a 4 KiB record in a few
// microseconds, then the record's shape by the reader the game loads with.
#include "server/save_record.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <simdjson.h>

#include "protocol/save_record.h"

namespace knifecase::server {
namespace {

// Deeper nesting than any record has is refused by the parser.
constexpr size_t maxDepth = 32;

// The shape reader's view of a simdjson value.
class SimdjsonView {
public:
    explicit SimdjsonView(simdjson::dom::element value) : value_(value) {}

    bool IsObject() const { return value_.is_object(); }
    bool IsList() const { return value_.is_array(); }
    bool IsText() const { return value_.is_string(); }
    bool IsFlag() const { return value_.is_bool(); }

    std::optional<std::int64_t> Whole() const {
        std::int64_t number = 0;
        if (value_.is_int64() && value_.get_int64().get(number) == simdjson::SUCCESS) return number;
        // Beyond 64 bits signed is beyond every range a shape asks for.
        if (value_.is_uint64()) return std::numeric_limits<std::int64_t>::max();
        return std::nullopt;
    }

    template <class F> void Members(F f) const {
        simdjson::dom::object object;
        if (value_.get_object().get(object) != simdjson::SUCCESS) return;
        for (auto field : object)
            if (!f(field.key, SimdjsonView(field.value))) return;
    }

    template <class F> void Elements(F f) const {
        simdjson::dom::array list;
        if (value_.get_array().get(list) != simdjson::SUCCESS) return;
        for (simdjson::dom::element element : list)
            if (!f(SimdjsonView(element))) return;
    }

private:
    simdjson::dom::element value_;
};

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
    protocol::ShapeReader<SimdjsonView> reader(protocol::recordRules);
    if (reader.ReadObject(SimdjsonView(record), protocol::saveRecordFields)) return true;
    *error = reader.errors().front().Text();
    return false;
}

} // namespace knifecase::server
