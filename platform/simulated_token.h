// The identity tokens the sign-in simulators hand out: compact RS256 JWTs signed with the test key of
// platform/simulated_sign_in_key.h, which only a server started to trust the simulators believes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct SimulatedIdentity {
    std::string issuer;  // one of the simulated issuers
    std::string subject; // the provider's user id
    std::string email;   // Google's accounts only
};

// Issued now and valid for a week. A console's clock may be a made-up day while a server outside it
// keeps the real one: the token holds by both clocks. Empty where this build cannot sign.
std::string SimulatedIdToken(const SimulatedIdentity& identity, std::int64_t deviceTime);

// Google's stable user id for an e-mail address, as the simulator makes it up: the same address gives
// the same id on every device.
std::string SimulatedGoogleSubject(const std::string& email);

} // namespace platform
