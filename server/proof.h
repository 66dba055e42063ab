// Proof that a request comes from an account's owner: a device secret, or an identity token that a
// sign-in provider signed. An account is bound to the first proof that writes it; from then on only
// that proof reads or changes it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/clock.h"
#include "server/form.h"
#include "server/http_types.h"
#include "server/store.h"

namespace knifecase::server {

// The public keys of one issuer's PEM file (RSA of 2048 bits or more, or EC P-256).
class PublicKeys;

// Reads every public key of a PEM text; nullptr with the reason when it holds none or one of another kind.
std::shared_ptr<const PublicKeys> ReadPublicKeys(const std::string& pem, std::string* error);

// A sign-in provider whose tokens are believed: its `iss`, one audience it issues for us, its keys.
struct TokenIssuer {
    std::string issuer;
    std::string audience;
    std::shared_ptr<const PublicKeys> keys;
};

struct ProofOptions {
    // Unproved requests reach unbound accounts, as before accounts were bound (old clients, load tests).
    bool allowUnproved = false;
    // The sign-in simulators' issuers with the test key that ships in the source tree.
    bool trustSimulatedSignIn = false;
    std::vector<TokenIssuer> issuers;
};

// What a verified token says of its holder.
struct TokenIdentity {
    std::string issuer;
    std::string subject;
};

// A token's claims may be off by this much from the server's clock.
inline constexpr auto tokenLeeway = std::chrono::seconds(60);
inline constexpr size_t maxTokenBytes = 16 * 1024;

class TokenVerifier {
public:
    explicit TokenVerifier(std::vector<TokenIssuer> issuers) : issuers_(std::move(issuers)) {}

    // The identity when `token` is a compact JWS (RS256 or ES256) signed by a configured issuer for
    // its audience, valid at `now` and naming `id` (as `sub`, or as `email` when the id is an e-mail
    // address); otherwise nullopt with the reason in *reason.
    std::optional<TokenIdentity> Verify(std::string_view token, const std::string& id, TimePoint now,
                                        std::string* reason) const;

private:
    std::vector<TokenIssuer> issuers_;
};

// The proof a request carries.
struct Proof {
    enum class Kind { None, Secret, Token };
    Kind kind = Kind::None;
    std::string secret;
    TokenIdentity identity;
};

// Decides, per request, whether its proof opens the account.
class AccountGuard {
public:
    explicit AccountGuard(const ProofOptions& options);

    // The request's proof for the account `id`, or nullopt with the refusal: 400 for a malformed
    // secret, 403 for a token that fails or for no proof where one is required.
    std::optional<Proof> Read(const Form& form, const std::string& id, TimePoint now,
                              HttpReply* refusal) const;
    // The 403 reply's text when the proof does not open the account; nullopt when it does.
    static std::optional<std::string> Refusal(const Proof& proof, const Account& account);
    // The binding a write with this proof stores: the account's own when it is bound, a new one when
    // a proof binds it now, none for an unproved write.
    static std::optional<AccountBinding> Claim(const Proof& proof, const Account& account);
    // The 403 reply's text when a write was refused because the account was bound by another proof.
    static std::string BoundElsewhere(const Proof& proof);

private:
    TokenVerifier verifier_;
    bool allowUnproved_;
};

// A device secret as the game makes it: 64 lowercase hexadecimal characters.
bool IsDeviceSecret(std::string_view text);
// A binding to a device secret, with a fresh random salt.
AccountBinding BindDeviceSecret(const std::string& secret);
// True when the secret is the one the binding was made with; compared in constant time.
bool SecretMatches(const AccountBinding& binding, const std::string& secret);

} // namespace knifecase::server
