// The platform's language names for locale codes, from the desktop's environment or the browser.
#pragma once

#include <string>

namespace launch {

// The platform's name of the language of a locale: POSIX ("ru_RU.UTF-8") or a browser's ("ru-RU")
// both give "Russian".
std::string LanguageOfLocale(const std::string& locale);

} // namespace launch
