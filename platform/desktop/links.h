// Opens web and store links with the desktop's opener, never through a shell.
#pragma once

#include <string>

namespace desktop {

// Only http, https and market links leave the game; anything else (files, scripts) stays inside.
bool IsOpenableLink(const std::string& url);

// The link as a desktop browser takes it: a store link becomes the store's web page for the same app.
std::string BrowserLink(const std::string& url);

// Starts the opener program with the browser link as its one argument; returns an error text.
std::string OpenLink(const std::string& url, const std::string& program = "xdg-open");

} // namespace desktop
