// The device secret: drawn once from the system's cryptographic source and kept in the device's own
// settings. It proves the device account to the backend and is never shown, logged or put in an address.
#pragma once

#include <string>

namespace platform {

// 256 random bits as 64 lowercase hexadecimal digits; empty when the source gave nothing.
std::string NewDeviceSecret();
// Whether a text is a secret of that form.
bool IsDeviceSecret(const std::string& text);

// A small text file that only its owner may read (mode 0600): written beside and moved over, so that
// a crash mid-write leaves the old file whole. false when it could not be kept.
bool WritePrivateFile(const std::string& path, const std::string& text);
// An existing file becomes readable by its owner alone.
void MakePrivate(const std::string& path);

} // namespace platform
