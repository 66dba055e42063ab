// Signing the simulators' tokens with OpenSSL. The page has no OpenSSL and no simulated providers.
#include "platform/simulated_token.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/json.h"
#include "protocol/simulated_sign_in.h"

#ifndef __EMSCRIPTEN__
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/simulated_sign_in_key.h"
#endif

namespace platform {

namespace {

#ifndef __EMSCRIPTEN__
// Builds compact RS256 tokens for simulated sign-ins and derives a made-up user id from an e-mail
// address. SimulatedIdToken encodes header and claims with Base64Url, joins them with a dot, and
// has SignRs256 sign that exact text. A failed signature comes back as an empty string, and the
// whole token is then empty. Under Emscripten the helpers are not compiled: the token is empty and
// the user id is the address itself.
constexpr std::int64_t kLifetimeSeconds = 7 * 24 * 3600;

// Collects bytes in bits and emits a digit for each 6 pending bits. Digits already emitted stay in
// the upper bits, so every lookup masks with 0x3F. The single byte 0x4D gives 010011 (T), then the
// two bits left.
std::string Base64Url(const std::uint8_t* data, std::size_t size) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        bits = (bits << 8) | data[i];
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 0x3F];
        }
    }
    // Left-over bits are filled up with zeros on the right: 01 becomes 010000 (Q), so 0x4D ends as
    // "TQ". No "=" padding follows, as JWT requires.
    if (count > 0) out += alphabet[(bits << (6 - count)) & 0x3F];
    return out;
}

std::string Base64Url(const std::string& text) {
    return Base64Url(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string SignRs256(const std::string& input) {
    // A length of -1 makes OpenSSL read the key as a NUL-terminated string.
    BIO* bio = BIO_new_mem_buf(simulated_sign_in::PrivateKeyPem, -1);
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::vector<std::uint8_t> signature;
    std::size_t size = 0;
    // The first EvP_DigestSign call has no buffer and only reports the room needed; the second one
    // signs.
    if (key && context && EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size()) == 1) {
        signature.resize(size);
        if (EVP_DigestSign(context, signature.data(), &size,
                           reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1)
            size = 0;
        // Trims to the length really written, or to nothing after a failure, which the return
        // below turns into an empty string.
        signature.resize(size);
    }
    // Both calls accept null, so a failure at any step above still passes through here and
    // releases whatever was created.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return signature.empty() ? std::string() : Base64Url(signature.data(), signature.size());
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0F];
    }
    return hex;
}
#endif

} // namespace

std::string SimulatedIdToken(const SimulatedIdentity& identity, std::int64_t deviceTime) {
#ifdef __EMSCRIPTEN__
    (void)identity, (void)deviceTime;
    return {};
#else
    // With the real clock at 1,000,000 and the device at 400,000, iat is 400,000 and exp is
    // 1,604,800, so both clocks fall inside the span.
    const std::int64_t realTime =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    Json claims{{"iss", identity.issuer},
                {"aud", knifecase::simulated_sign_in::Audience},
                {"sub", identity.subject},
                {"iat", std::min(realTime, deviceTime)},
                {"exp", std::max(realTime, deviceTime) + kLifetimeSeconds}};
    // Without an address the claim is left out altogether, not sent as an empty text.
    if (!identity.email.empty()) claims["email"] = identity.email;
    const std::string input =
        Base64Url(Json{{"alg", "RS256"}, {"typ", "JWT"}}.dump()) + "." + Base64Url(claims.dump());
    const std::string signature = SignRs256(input);
    return signature.empty() ? std::string() : input + "." + signature;
#endif
}

// The id is "g" and the first 20 hash digits, 21 characters in all. The address is hashed as
// given, so a different letter case makes a different id.
std::string SimulatedGoogleSubject(const std::string& email) {
#ifdef __EMSCRIPTEN__
    return email;
#else
    // Google's ids are 21 digits; the simulator's are the address's hash, as stable and as opaque.
    return "g" + Sha256Hex(email).substr(0, 20);
#endif
}

} // namespace platform
