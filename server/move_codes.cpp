// The move-code endpoints. A code is 40 random bits that live 15 minutes and work once; only its hash
// is stored, and guessing is bounded per address, issuing per account and per address.
#include "server/move_codes.h"

#include <algorithm>
#include <cctype>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <stdexcept>

#include "protocol/paths.h"
#include "server/game_service.h"

namespace knifecase::server {
namespace {

// Beyond this many keys, windows that have ended are forgotten.
constexpr size_t keptWindows = 10000;

constexpr const char* wrongCode = "code: this code is wrong or was used already";
constexpr const char* expiredCode = "code: this code has expired";

std::int64_t Seconds(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// An IPv6 client counts by its /64, which is what one subscriber is usually given.
std::string AddressKey(ClientAddress address) {
    if (!address.IsV4()) std::fill(address.bytes.begin() + 8, address.bytes.end(), 0);
    return address.Text();
}

HttpReply TooMany(long long wait, const char* what) {
    HttpReply reply = TextReply(429, std::string("Too many ") + what + "; try again later");
    reply.headers.emplace_back("Retry-After", std::to_string(wait));
    return reply;
}

} // namespace

std::string NewMoveCode() {
    unsigned char bytes[moveCodeLength];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a move code");
    std::string code;
    // 256 is a multiple of the alphabet's 32 letters, so every letter is as likely.
    for (unsigned char byte : bytes)
        code += moveCodeAlphabet[byte % moveCodeAlphabet.size()];
    return code;
}

std::optional<std::string> NormalMoveCode(std::string_view typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (moveCodeAlphabet.find(upper) == std::string_view::npos) return std::nullopt;
        code += upper;
    }
    if (code.size() != moveCodeLength) return std::nullopt;
    return code;
}

std::string MoveCodeHash(const std::string& code) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(code.data()), code.size(), digest);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// ---- Allowance ----------------------------------------------------------------------------------------

long long Allowance::Left(const Window& window, TimePoint now) const {
    auto left = std::chrono::duration_cast<std::chrono::seconds>(window.start + window_ - now).count();
    return std::max<long long>(left, 1);
}

Allowance::Window& Allowance::Current(const std::string& key, TimePoint now) {
    if (windows_.size() > keptWindows)
        std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
    Window& window = windows_[key];
    if (window.count == 0 || now - window.start >= window_ || now < window.start) window = {now, 0};
    return window;
}

std::optional<long long> Allowance::Wait(const std::string& key, TimePoint now) {
    std::lock_guard lock(mutex_);
    const Window& window = Current(key, now);
    if (window.count < most_) return std::nullopt;
    return Left(window, now);
}

std::optional<long long> Allowance::Take(const std::string& key, TimePoint now) {
    std::lock_guard lock(mutex_);
    Window& window = Current(key, now);
    if (window.count >= most_) return Left(window, now);
    ++window.count;
    return std::nullopt;
}

void Allowance::GiveBack(const std::string& key, TimePoint taken) {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(key);
    if (found == windows_.end()) return;
    Window& window = found->second;
    // A window begun since holds none of the uses taken before it.
    if (window.count > 0 && window.start <= taken && taken - window.start < window_) --window.count;
}

// ---- Endpoints ----------------------------------------------------------------------------------------

MoveCodes::MoveCodes(Store& store, ServerClock& clock, const ProofOptions& proofs)
    : store_(store), clock_(clock), guard_(proofs) {}

bool MoveCodes::Serves(const std::string& path) {
    return path == paths::MoveCode || path == paths::MoveHere;
}

std::vector<std::string> MoveCodes::Paths() {
    return {paths::MoveCode, paths::MoveHere};
}

HttpReply MoveCodes::Handle(const HttpRequest& request) {
    if (request.method != "POST") {
        HttpReply reply = TextReply(405, "Method not allowed; use POST");
        reply.headers.emplace_back("Allow", "POST");
        return reply;
    }
    HttpReply refusal;
    auto form = ReadForm(request, &refusal);
    if (!form) return refusal;
    std::string address = AddressKey(request.client);
    return request.path == paths::MoveCode ? Issue(*form, address) : Redeem(*form, address);
}

// Only the device that the account is bound to gets a code: an unbound account has no owner to prove,
// and a provider's account moves by signing in with that provider on the new device.
HttpReply MoveCodes::Issue(const Form& form, const std::string& address) {
    const std::string* id = FindField(form, "Id");
    if (!id || id->empty() || id->size() > maxIdBytes || !IsPlainText(*id))
        return TextReply(400, "Id must be plain text of 1 to 128 bytes");
    TimePoint now = clock_.Now();
    HttpReply refusal;
    auto proof = guard_.Read(form, *id, now, &refusal);
    if (!proof) return refusal;
    if (proof->kind != Proof::Kind::Secret)
        return TextReply(403, "proof: only a device account moves with a code; sign in the same way there");
    if (auto wait = codesPerAccount_.Wait(*id, now)) return TooMany(*wait, "move codes");
    if (auto wait = codesPerAddress_.Wait(address, now)) return TooMany(*wait, "move codes");
    AccountLookup lookup = store_.FetchAccount(*id);
    if (!lookup.ok) return TextReply(503, "Storage failure");
    if (!lookup.account.binding) return TextReply(403, "proof: this account is not bound to this device yet");
    if (auto refused = AccountGuard::Refusal(*proof, lookup.account)) return TextReply(403, *refused);
    // Only codes given count, so that a stranger's refused tries cost the owner none of the account's.
    if (auto wait = codesPerAccount_.Take(*id, now)) return TooMany(*wait, "move codes");
    if (auto wait = codesPerAddress_.Take(address, now)) {
        codesPerAccount_.GiveBack(*id, now);
        return TooMany(*wait, "move codes");
    }
    std::string code = NewMoveCode();
    // The code names the binding checked here: should a redeem of the last code move the account away
    // before this one is kept, this one moves nothing.
    MoveCode kept{*id, MoveCodeHash(code), Seconds(now + moveCodeLife), lookup.account.binding->value};
    std::string error;
    if (!store_.KeepMoveCode(kept, Seconds(now), &error)) return TextReply(503, "Storage failure");
    return TextReply(200, code);
}

HttpReply MoveCodes::Redeem(const Form& form, const std::string& address) {
    const std::string* secret = FindField(form, "Secret");
    if (!secret || !IsDeviceSecret(*secret))
        return TextReply(400, "Secret must be 64 lowercase hexadecimal characters");
    TimePoint now = clock_.Now();
    // Counted as wrong before the store is asked, so that guesses sent together cannot all pass, and
    // given back once the code proves good.
    if (auto wait = wrongCodesPerAddress_.Take(address, now)) return TooMany(*wait, "wrong move codes");
    const std::string* typed = FindField(form, "Code");
    auto code = typed ? NormalMoveCode(*typed) : std::nullopt;
    if (!code) return TextReply(403, wrongCode);
    MoveCodeRedeemed redeemed =
        store_.RedeemMoveCode(MoveCodeHash(*code), Seconds(now), BindDeviceSecret(*secret));
    using Outcome = MoveCodeRedeemed::Outcome;
    if (redeemed.outcome == Outcome::Unknown) return TextReply(403, wrongCode);
    if (redeemed.outcome == Outcome::Expired) return TextReply(403, expiredCode);
    wrongCodesPerAddress_.GiveBack(address, now);
    if (redeemed.outcome == Outcome::Failed) return TextReply(503, "Storage failure");
    if (redeemed.outcome == Outcome::Refused) return TextReply(403, wrongCode);
    return TextReply(200, redeemed.id);
}

} // namespace knifecase::server
