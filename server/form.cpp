// URL-encoded form parsing and plain-text checks.
#include "server/form.h"

#include <algorithm>
#include <unordered_set>

namespace knifecase::server {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Decodes in a single pass, so "%2541" becomes "%41" and no further. The result may hold any byte,
// zero and control characters included.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie within the text: "%4" at the start has size 2 and fails, "%41"
            // has size 3 and passes.
            if (i + 2 >= text.size()) return std::nullopt;
            int high = HexDigit(text[i + 1]);
            int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// A name that two fields share, or nullptr. Small forms are compared pairwise; larger ones go through
// a hash set, so that a body of many fields costs time in proportion to its length.
const std::string* RepeatedName(const Form& form) {
    constexpr size_t pairwiseUpTo = 8;
    if (form.size() <= pairwiseUpTo) {
        for (size_t i = 0; i < form.size(); ++i) {
            for (size_t k = i + 1; k < form.size(); ++k) {
                if (form[i].name == form[k].name) return &form[i].name;
            }
        }
        return nullptr;
    }
    std::unordered_set<std::string_view> names;
    names.reserve(form.size());
    for (const auto& field : form) {
        if (!names.insert(field.name).second) return &field.name;
    }
    return nullptr;
}

} // namespace

// Splits at "&" and "=" before decoding, so an escaped %26 or %3D stays part of a name or value.
// Names are compared after decoding, so "a" and "%61" count as the same field.
std::optional<Form> ParseForm(std::string_view body, std::string* error) {
    Form form;
    while (!body.empty()) {
        size_t end = std::min(body.find('&'), body.size());
        std::string_view pair = body.substr(0, end);
        // After the last pair there is no "&" to skip; the bound keeps the removal within the
        // body, which ends up empty and ends the loop.
        body.remove_prefix(std::min(end + 1, body.size()));
        if (pair.empty()) continue;
        // Only the first "=" separates: "a=b=c" has the value "b=c", and "a" alone has an empty
        // value.
        size_t equals = std::min(pair.find('='), pair.size());
        auto name = PercentDecode(pair.substr(0, equals), true);
        auto value = PercentDecode(pair.substr(std::min(equals + 1, pair.size())), true);
        if (!name || !value) {
            *error = "bad percent escape";
            return std::nullopt;
        }
        if (name->empty()) {
            *error = "a field without a name";
            return std::nullopt;
        }
        form.push_back({std::move(*name), std::move(*value)});
    }
    if (const std::string* twice = RepeatedName(form)) {
        *error = "field " + *twice + " given twice";
        return std::nullopt;
    }
    return form;
}

// An absent field gives nullptr, a field with an empty value a pointer to an empty string.
const std::string* FindField(const Form& form, std::string_view name) {
    for (const auto& field : form) {
        if (field.name == name) return &field.value;
    }
    return nullptr;
}

std::string EncodeFormValue(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up shift to a digit index of 0 to 15; 0xE9 is written as
    // %E9.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Accepts well-formed UTF-8 without control characters; tabs and line breaks are refused too, and
// empty text passes.
bool IsPlainText(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) return false;
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // Keeps the lead byte's payload bits. For C3 A9 that is 3, and the next byte's 0x29 makes
        // it 0xE9.
        unsigned code = length == 1 ? c : c & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        static constexpr unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, such as C0 80 for zero, values past Unicode's end, and
        // surrogates.
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        if (code >= 0x80 && code < 0xa0) return false;
        i += length;
    }
    return true;
}

} // namespace knifecase::server
