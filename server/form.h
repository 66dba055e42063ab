// URL-encoded form bodies: parsing, and the text checks shared by every field the server keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace knifecase::server {

struct FormField {
    std::string name;
    std::string value;
};

using Form = std::vector<FormField>;

// Parses an application/x-www-form-urlencoded body. A bad percent escape, an empty field name or
// a field given twice makes the body malformed: nullopt, with the reason in *error.
std::optional<Form> ParseForm(std::string_view body, std::string* error);

// Undoes percent escapes (and, in a form, "+" for a space); nullopt for a bad escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// The value of the named field, or nullptr when the form lacks it.
const std::string* FindField(const Form& form, std::string_view name);

// Percent-encodes text for a form body (the admin command's client side).
std::string EncodeFormValue(std::string_view text);

// True for valid UTF-8 without control characters: what an identifier, a code or a link may hold.
bool IsPlainText(std::string_view text);

} // namespace knifecase::server
