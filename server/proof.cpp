// Device secrets and identity tokens: checking them, and what an account is bound to.
#include "server/proof.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <stdexcept>

#include "protocol/simulated_sign_in.h"

namespace knifecase::server {

// Lets a unique_ptr release an OpenSSL key on each way out, including the early returns of
// ReadPublicKeys.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyFree>;

// Owns the keys read from one PEM text. There may be several, and a token signed by any one of
// them passes the signature check.
class PublicKeys {
public:
    std::vector<KeyPointer> keys;
};

namespace {

using Json = nlohmann::json;

// Written as 32 hexadecimal characters in the binding's key.
constexpr size_t saltBytes = 16;
constexpr size_t secretChars = 64;
// Applied once, when keys are read; SignatureHolds checks the kind of a key but not its size.
constexpr int leastRsaBits = 2048;
constexpr size_t es256SignatureBytes = 64;

// Capitals are refused because a secret is hashed as text: "AB" and "ab" would give different
// hashes.
bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Undoes Hex: "a7" gives 10 << 4 | 7 = 167. Odd lengths and other characters give nullopt, while
// an empty text gives empty bytes.
std::optional<std::string> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        if (!IsLowerHex(text[i]) || !IsLowerHex(text[i + 1])) return std::nullopt;
        auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        bytes += static_cast<char>(value(text[i]) << 4 | value(text[i + 1]));
    }
    return bytes;
}

// Returns the 32 raw bytes of SHA-256 over the salt's bytes followed by the secret's text.
// BindDeviceSecret and SecretMatches both go through here, so changing the order or the hash would
// make stored bindings stop matching.
std::string SaltedHash(const std::string& salt, const std::string& secret) {
    std::string input = salt + secret;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha256(), nullptr);
    // The joined text holds a copy of the secret, which would otherwise stay behind in freed
    // memory.
    OPENSSL_cleanse(input.data(), input.size());
    return std::string(reinterpret_cast<char*>(digest), size);
}

// Base64url without padding, as JWS writes it; anything else (padding, other letters, bits left over
// that are not zero) is refused, so that one token has one spelling.
std::optional<std::string> DecodeBase64Url(std::string_view text) {
    // One letter left over after groups of four carries 6 bits, too few for a byte.
    if (text.empty() || text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '-'             ? 62
                    : c == '_'             ? 63
                                           : -1;
        if (value < 0) return std::nullopt;
        // Older bits may fall off the top of the buffer; at most 12 bits are still waiting at any
        // time, and those sit at the bottom.
        buffer = buffer << 6 | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(buffer >> bits & 0xff);
        }
    }
    // "TWE" decodes to "Ma" with two zero bits left over. "TWF" would give the same two bytes but
    // leaves 01, so it is refused.
    if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return bytes;
}

// The false argument makes the parser return a discarded value instead of throwing, so bad input
// from a client ends as nullopt.
std::optional<Json> ParseObject(const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// The pointer leads into the claims and is valid only as long as they are. A claim that is missing
// and one that is not a text both give null.
const std::string* TextClaim(const Json& claims, const char* name) {
    auto found = claims.find(name);
    return found != claims.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// Fractions are accepted, as JWT times may have them; a number written as a text is not.
std::optional<double> TimeClaim(const Json& claims, const char* name) {
    auto found = claims.find(name);
    if (found == claims.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

// The claim may be one text or a list of them. In a list one match is enough, and entries that are
// not texts are passed over.
bool HasAudience(const Json& claims, const std::string& audience) {
    auto found = claims.find("aud");
    if (found == claims.end()) return false;
    if (found->is_string()) return *found == audience;
    if (!found->is_array()) return false;
    for (const Json& each : *found) {
        if (each.is_string() && each == audience) return true;
    }
    return false;
}

// A compact JWS split and decoded: its header's algorithm, its claims (with the ones every token
// must have), the signed part and the signature. Nullopt with the reason when it is none.
struct ParsedToken {
    std::string alg;
    Json claims;
    // A view into the caller's token, which must outlive this struct. The signature covers these
    // encoded bytes as received, so they are never built again from the decoded JSON.
    std::string_view input;
    std::string signature;
};

std::optional<ParsedToken> ParseToken(std::string_view token, std::string* reason) {
    *reason = "malformed";
    size_t first = token.find('.');
    // Without a first dot the second is npos too, so the test below catches both cases. A third
    // dot is refused as well.
    size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (token.size() > maxTokenBytes || second == std::string_view::npos ||
        token.find('.', second + 1) != std::string_view::npos)
        return std::nullopt;
    auto header = DecodeBase64Url(token.substr(0, first));
    auto payload = DecodeBase64Url(token.substr(first + 1, second - first - 1));
    auto signature = DecodeBase64Url(token.substr(second + 1));
    auto head = header ? ParseObject(*header) : std::nullopt;
    auto claims = payload ? ParseObject(*payload) : std::nullopt;
    // A "crit" header lists extensions the receiver must understand. None are handled here, so a
    // token carrying it is refused.
    if (!head || !claims || !signature || head->contains("crit")) return std::nullopt;
    const std::string* alg = TextClaim(*head, "alg");
    // The header is not yet verified at this point, so it may choose only between these two;
    // "none" and the shared-key algorithms end here.
    if (!alg || (*alg != "RS256" && *alg != "ES256")) {
        *reason = "algorithm not allowed";
        return std::nullopt;
    }
    const std::string* subject = TextClaim(*claims, "sub");
    // Verify, TimeProblem and NamesId dereference these claims without looking again, so dropping
    // one of these tests would let them follow a null pointer or an empty optional.
    if (!TextClaim(*claims, "iss") || !subject || subject->empty() || !TimeClaim(*claims, "exp") ||
        !TimeClaim(*claims, "iat"))
        return std::nullopt;
    return ParsedToken{*alg, std::move(*claims), token.substr(0, second), std::move(*signature)};
}

// Why the token is not valid at `now`, or the empty text when it is.
std::string TimeProblem(const Json& claims, TimePoint now) {
    double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    double leeway = std::chrono::duration<double>(tokenLeeway).count();
    auto notBefore = TimeClaim(claims, "nbf");
    // The leeway allows for clocks that disagree. With a leeway of 60 seconds, an expiry of 1000
    // would still pass at 1059 and fail at 1060.
    if (seconds >= *TimeClaim(claims, "exp") + leeway) return "expired";
    // The same leeway works the other way for a token issued by a clock that runs ahead. "nbf" is
    // optional, unlike "exp" and "iat".
    if (*TimeClaim(claims, "iat") > seconds + leeway || (notBefore && *notBefore > seconds + leeway))
        return "not yet valid";
    return "";
}

// An e-mail identifier is named by the token's e-mail address, which the provider must not have
// marked unverified (some write the flag as a text); any other by its subject.
bool NamesId(const Json& claims, const std::string& id) {
    // The '@' in the identifier decides which claim is compared. Both comparisons are exact,
    // including upper and lower case.
    if (id.find('@') == std::string::npos) return *TextClaim(claims, "sub") == id;
    const std::string* email = TextClaim(claims, "email");
    auto verified = claims.find("email_verified");
    // A missing flag does not count as unverified; just the value false, or the text "false",
    // does.
    bool unverified = verified != claims.end() && (*verified == false || *verified == "false");
    return email && *email == id && !unverified;
}

// JWS writes an ES256 signature as the two numbers of 32 bytes each; OpenSSL takes it in DER.
std::optional<std::string> EcdsaDer(const std::string& signature) {
    // Checked before the two halves are read, since the reads below take 64 bytes whatever the
    // text holds.
    if (signature.size() != es256SignatureBytes) return std::nullopt;
    auto* bytes = reinterpret_cast<const unsigned char*>(signature.data());
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(bytes, 32, nullptr);
    BIGNUM* s = BN_bin2bn(bytes + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes over r and s only when it succeeds. Until then they are freed here on
    // their own; afterwards ECDSA_SIG_free releases them with the signature. The free functions
    // accept null, so one branch covers each failed allocation.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig, r, s) != 1) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(sig);
        return std::nullopt;
    }
    // Starting from null makes OpenSSL allocate the buffer, which OPENSSL_free must then release.
    // The size varies, because DER drops leading zero bytes and adds one where the top bit is set.
    unsigned char* der = nullptr;
    int size = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    if (size <= 0) return std::nullopt;
    std::string result(reinterpret_cast<char*>(der), size_t(size));
    OPENSSL_free(der);
    return result;
}

bool IsRsa(EVP_PKEY* key) {
    return EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA;
}

// An EC key alone is not enough, as ES256 is defined for this one curve; "prime256v1" is OpenSSL's
// name for P-256.
bool IsP256(EVP_PKEY* key) {
    char group[64] = {};
    return EVP_PKEY_get_base_id(key) == EVP_PKEY_EC &&
           EVP_PKEY_get_group_name(key, group, sizeof group, nullptr) == 1 &&
           std::string(group) == "prime256v1";
}

// The signature checked with the algorithm the header names, and only with a key of that kind.
bool SignatureHolds(const std::string& alg, EVP_PKEY* key, std::string_view input,
                    const std::string& signature) {
    std::optional<std::string> checked = signature;
    // The algorithm comes from the token and the key from the server's settings. Requiring them to
    // agree keeps a token from having a key used in a way it was not meant for.
    if (alg == "RS256" ? !IsRsa(key) : !IsP256(key)) return false;
    if (alg == "ES256") checked = EcdsaDer(signature);
    if (!checked) return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // A null context stops the chain before its first use. EVP_DigestVerify returns 1 for a good
    // signature, 0 for a bad one and possibly a negative number on errors, hence the comparison
    // with 1.
    bool holds =
        context && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(checked->data()), checked->size(),
                         reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(context);
    // A failed check leaves entries in the thread's error queue, where later OpenSSL code could
    // take them for its own.
    ERR_clear_error();
    return holds;
}

// The three issuers share one set of keys and one audience. Were the keys unreadable, the pointer
// would be null and Verify would report their tokens as badly signed.
std::vector<TokenIssuer> SimulatedIssuers() {
    std::string error;
    auto keys = ReadPublicKeys(simulated_sign_in::PublicKeyPem, &error);
    std::vector<TokenIssuer> issuers;
    for (const char* issuer :
         {simulated_sign_in::GamesIssuer, simulated_sign_in::SocialIssuer, simulated_sign_in::GoogleIssuer}) {
        issuers.push_back({issuer, simulated_sign_in::Audience, keys});
    }
    return issuers;
}

// The simulated issuers join the configured ones only when the option asks for them; Verify then
// treats both alike.
std::vector<TokenIssuer> TrustedIssuers(const ProofOptions& options) {
    std::vector<TokenIssuer> issuers = options.issuers;
    if (options.trustSimulatedSignIn) {
        auto simulated = SimulatedIssuers();
        issuers.insert(issuers.end(), simulated.begin(), simulated.end());
    }
    return issuers;
}

// Refusal and BoundElsewhere share these texts, so a client gets the same answer whichever of the
// two finds the conflict.
const char* const deviceElsewhere = "bound: this account belongs to another device";
const char* const signInElsewhere = "bound: this account belongs to another sign-in";
const char* const proofRequired = "proof: proof required";

} // namespace

std::shared_ptr<const PublicKeys> ReadPublicKeys(const std::string& pem, std::string* error) {
    auto keys = std::make_shared<PublicKeys>();
    // The BIO reads straight from the caller's text without copying it, so it must be freed before
    // that text goes away.
    BIO* input = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    while (input) {
        KeyPointer key(PEM_read_bio_PUBKEY(input, nullptr, nullptr, nullptr));
        // Running out of keys also shows as a failed read. That is the usual way out of the loop,
        // and the error it leaves is cleared below.
        if (!key) break;
        keys->keys.push_back(std::move(key));
    }
    BIO_free(input);
    ERR_clear_error();
    if (keys->keys.empty()) {
        *error = "holds no PEM public key (-----BEGIN PUBLIC KEY-----)";
        return nullptr;
    }
    // One unsuitable key refuses the whole set, so a wrong entry shows up when keys are read
    // rather than later as a bad signature.
    for (const auto& key : keys->keys) {
        bool rsa = IsRsa(key.get()) && EVP_PKEY_get_bits(key.get()) >= leastRsaBits;
        if (!rsa && !IsP256(key.get())) {
            *error = "holds a key that is neither RSA of 2048 bits or more nor EC P-256";
            return nullptr;
        }
    }
    return keys;
}

// Returns the identity with an empty reason, or nullopt with the reason filled in. The signature
// is judged before audience, times and account, so those reasons are given only for tokens a
// trusted key has signed.
std::optional<TokenIdentity> TokenVerifier::Verify(std::string_view token, const std::string& id,
                                                   TimePoint now, std::string* reason) const {
    auto parsed = ParseToken(token, reason);
    if (!parsed) return std::nullopt;
    const std::string issuer = *TextClaim(parsed->claims, "iss");
    // One issuer may be listed several times, with other keys or another audience. The flags
    // gather over all its entries, and the reason names the furthest step that any of them
    // reached.
    bool known = false, signedHere = false, forUs = false;
    for (const TokenIssuer& trusted : issuers_) {
        if (trusted.issuer != issuer) continue;
        known = true;
        if (!trusted.keys) continue;
        bool holds = false;
        for (const auto& key : trusted.keys->keys)
            holds = holds || SignatureHolds(parsed->alg, key.get(), parsed->input, parsed->signature);
        signedHere = signedHere || holds;
        // Signature and audience must hold for the same entry: a key listed for one audience does
        // not vouch for another.
        forUs = forUs || (holds && HasAudience(parsed->claims, trusted.audience));
    }
    *reason = !known        ? "unknown issuer"
              : !signedHere ? "bad signature"
              : !forUs      ? "wrong audience"
                            : TimeProblem(parsed->claims, now);
    // An empty reason means that nothing has failed so far, so the account is compared last and an
    // earlier reason is kept.
    if (reason->empty() && !NamesId(parsed->claims, id)) *reason = "names another account";
    if (!reason->empty()) return std::nullopt;
    // The subject is returned even when the account was named by e-mail, so a binding rests on
    // issuer and subject.
    return TokenIdentity{issuer, *TextClaim(parsed->claims, "sub")};
}

AccountGuard::AccountGuard(const ProofOptions& options)
    : verifier_(TrustedIssuers(options)), allowUnproved_(options.allowUnproved) {}

// Turns the form's fields into a proof, or fills in the refusal and returns nullopt. Fields of the
// wrong form get 400; a token that fails its checks or a missing proof gets 403. Whether the proof
// fits the account is a separate question, answered by Refusal.
std::optional<Proof> AccountGuard::Read(const Form& form, const std::string& id, TimePoint now,
                                        HttpReply* refusal) const {
    const std::string* secret = FindField(form, "Secret");
    const std::string* token = FindField(form, "IdToken");
    // An empty field counts as not sent, so a form with an empty Secret and a filled IdToken is
    // read as a token.
    if (secret && secret->empty()) secret = nullptr;
    if (token && token->empty()) token = nullptr;
    if (secret && token) {
        *refusal = TextReply(400, "Send Secret or IdToken, not both");
        return std::nullopt;
    }
    if (secret) {
        if (IsDeviceSecret(*secret)) return Proof{Proof::Kind::Secret, *secret, {}};
        *refusal = TextReply(400, "Secret must be 64 lowercase hexadecimal characters");
        return std::nullopt;
    }
    if (token) {
        std::string reason;
        auto identity = verifier_.Verify(*token, id, now, &reason);
        if (identity) return Proof{Proof::Kind::Token, {}, std::move(*identity)};
        *refusal = TextReply(403, "token: " + reason);
        return std::nullopt;
    }
    if (allowUnproved_) return Proof{};
    *refusal = TextReply(403, proofRequired);
    return std::nullopt;
}

// Nullopt means that nothing stands against the proof. An account without a binding accepts any,
// even none, and Claim then says what it becomes bound to.
std::optional<std::string> AccountGuard::Refusal(const Proof& proof, const Account& account) {
    if (!account.binding) return std::nullopt;
    const AccountBinding& binding = *account.binding;
    switch (proof.kind) {
    case Proof::Kind::None:
        return proofRequired;
    case Proof::Kind::Secret:
        // The kind is compared first because key and value mean different things: salt and hash
        // for a device, issuer and subject for a provider.
        if (binding.kind == deviceBinding && SecretMatches(binding, proof.secret)) return std::nullopt;
        return deviceElsewhere;
    case Proof::Kind::Token:
        // The issuer counts as well as the subject, since a subject is unique only within its
        // issuer.
        if (binding == AccountBinding{providerBinding, proof.identity.issuer, proof.identity.subject})
            return std::nullopt;
        return signInElsewhere;
    }
    return proofRequired;
}

// An existing binding is returned unchanged and without comparing the proof, so ask Refusal first.
// An unbound account with no proof stays unbound.
std::optional<AccountBinding> AccountGuard::Claim(const Proof& proof, const Account& account) {
    if (account.binding) return account.binding;
    switch (proof.kind) {
    case Proof::Kind::None:
        return std::nullopt;
    case Proof::Kind::Secret:
        // The salt is new on each call, so two claims from one secret differ. Compare them through
        // SecretMatches, not with ==.
        return BindDeviceSecret(proof.secret);
    case Proof::Kind::Token:
        return AccountBinding{providerBinding, proof.identity.issuer, proof.identity.subject};
    }
    return std::nullopt;
}

// Picks the text from the proof alone, for callers that know of the conflict but have no account
// at hand to give to Refusal.
std::string AccountGuard::BoundElsewhere(const Proof& proof) {
    switch (proof.kind) {
    case Proof::Kind::Secret:
        return deviceElsewhere;
    case Proof::Kind::Token:
        return signInElsewhere;
    case Proof::Kind::None:
        break;
    }
    return proofRequired;
}

bool IsDeviceSecret(std::string_view text) {
    return text.size() == secretChars && std::all_of(text.begin(), text.end(), IsLowerHex);
}

AccountBinding BindDeviceSecret(const std::string& secret) {
    unsigned char salt[saltBytes];
    // Throwing leaves the account unbound rather than bound with a salt that was never filled.
    if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("no random bytes for a salt");
    std::string saltText(reinterpret_cast<char*>(salt), sizeof salt);
    std::string hash = SaltedHash(saltText, secret);
    return {deviceBinding, Hex(salt, sizeof salt),
            Hex(reinterpret_cast<const unsigned char*>(hash.data()), hash.size())};
}

// Hashes the offered secret with the stored salt and compares the results. A key or value that is
// not lowercase hexadecimal matches nothing.
bool SecretMatches(const AccountBinding& binding, const std::string& secret) {
    auto salt = FromHex(binding.key);
    auto stored = FromHex(binding.value);
    if (!salt || !stored) return false;
    std::string hash = SaltedHash(*salt, secret);
    // The sizes must agree first, as CRYPTO_memcmp reads the same number of bytes from both. Its
    // running time does not tell where the first difference lies.
    return hash.size() == stored->size() && CRYPTO_memcmp(hash.data(), stored->data(), hash.size()) == 0;
}

} // namespace knifecase::server
