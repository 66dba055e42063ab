// The JSON library and the serialiser for plain records: declared field order and names, one line
// without spaces. Included only where JSON values are built or read.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/reflect.h"

namespace platform {

// One line without spaces; a text that is not UTF-8 has its bad bytes replaced.
inline std::string JsonText(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class T> std::string ToJsonText(const T& record) {
    return JsonText(ToJson(&record, TypeOf<T>()));
}

// Fills record from text, or leaves it untouched and returns the reason when the text is no such record.
template <class T> std::string FromJsonText(std::string_view text, T& record) {
    const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) return "not valid JSON";
    T fresh{};
    if (std::string error = FromJson(&fresh, TypeOf<T>(), parsed); !error.empty()) return error;
    record = std::move(fresh);
    return {};
}

} // namespace platform
