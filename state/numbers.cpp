// Reading the numbers players type and cards show.
#include "state/numbers.h"

#include <charconv>

namespace state {

// Trims white space from both ends, then lets std::from_chars read the rest as a 32-bit decimal.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // " -7 " gives -7; "12a" stops early, "+7" has no accepted sign and "3000000000" overflows, so
    // these give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace state
