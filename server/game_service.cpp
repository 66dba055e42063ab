// The game's endpoints: field checks, storage, and the operators' values.
//
// A storage failure is always an error status: an empty 200 to a fetch means "new player" to the
// game, and its next save would overwrite the real record.
#include "server/game_service.h"

#include <algorithm>

#include "protocol/paths.h"
#include "server/save_record.h"

namespace knifecase::server {
namespace {

constexpr size_t maxEmailBytes = 254;

// The account identifier, or nullopt with the refusal to give.
std::optional<std::string> ReadId(const Form& form, HttpReply* refusal) {
    const std::string* id = FindField(form, "Id");
    if (!id || id->empty())
        *refusal = TextReply(400, "Id is missing or empty");
    else if (id->size() > maxIdBytes)
        *refusal = TextReply(400, "Id is longer than 128 bytes");
    else if (!IsPlainText(*id))
        *refusal = TextReply(400, "Id is not plain UTF-8 text");
    else
        return *id;
    return std::nullopt;
}

// The save record of the form, which may be empty only when `mayBeEmpty`; nullopt with the refusal.
std::optional<std::string> ReadSaveFile(const Form& form, bool mayBeEmpty, HttpReply* refusal) {
    const std::string* record = FindField(form, "SaveFile");
    std::string error;
    if (!record || record->empty()) {
        if (mayBeEmpty) return std::string();
        *refusal = TextReply(400, "SaveFile is missing or empty");
    } else if (record->size() > maxSaveFileBytes) {
        *refusal = TextReply(413, "SaveFile is larger than 1 MiB");
    } else if (!IsSaveRecord(*record, &error)) {
        *refusal = TextReply(400, "SaveFile is not a save record: " + error);
    } else {
        return *record;
    }
    return std::nullopt;
}

} // namespace

std::optional<Form> ReadForm(const HttpRequest& request, HttpReply* refusal) {
    bool isForm = request.contentType.starts_with("application/x-www-form-urlencoded");
    if (request.contentType.empty() ? !request.body.empty() : !isForm) {
        *refusal = TextReply(415, "The body must be an application/x-www-form-urlencoded form");
        return std::nullopt;
    }
    std::string error;
    auto form = ParseForm(request.body, &error);
    if (!form) *refusal = TextReply(400, "Malformed form: " + error);
    return form;
}

GameService::GameService(Store& store, OperatorValues& values, ServerClock& clock, Log& log,
                         ServerMetrics& metrics, const ProofOptions& proofs)
    : store_(store), values_(values), clock_(clock), metrics_(metrics), guard_(proofs),
      storageFailing_(log, "storage failure", "storage works again") {}

const std::vector<GameService::Route>& GameService::Routes() {
    static const std::vector<Route> routes = {
        {paths::RegisterUser, "POST", nullptr, nullptr, &GameService::RegisterUser, Storage::Writes},
        {paths::GetUser, "POST", nullptr, &GameService::GetUser, nullptr, Storage::Reads},
        {paths::SetCoin, "POST", nullptr, nullptr, &GameService::SetCoin, Storage::Writes},
        {paths::RegisterEmail, "POST", nullptr, nullptr, &GameService::RegisterEmail, Storage::Writes},
        {paths::Day, "GET", &GameService::Day, nullptr, nullptr, Storage::Reads},
        {paths::DailyMoney, "GET", &GameService::DailyMoney, nullptr, nullptr, Storage::Reads},
        {paths::DailyCase, "GET", &GameService::DailyCase, nullptr, nullptr, Storage::Reads},
        {paths::PromoCode, "POST", &GameService::PromoCode, nullptr, nullptr, Storage::Reads},
        {paths::Time, "GET", &GameService::Time, nullptr, nullptr, Storage::None},
        {paths::Version, "POST", &GameService::Version, nullptr, nullptr, Storage::Reads},
        {paths::PromotionNumber, "GET", &GameService::PromotionNumber, nullptr, nullptr, Storage::Reads},
        {paths::PromotionUrl, "GET", &GameService::PromotionUrl, nullptr, nullptr, Storage::Reads},
        {paths::PromotionImage, "GET", &GameService::PromotionImage, nullptr, nullptr, Storage::Reads},
        {paths::Health, "GET", &GameService::Health, nullptr, nullptr, Storage::Health},
    };
    return routes;
}

std::vector<std::string> GameService::Paths() {
    std::vector<std::string> paths;
    for (const auto& route : Routes())
        paths.push_back(route.path);
    return paths;
}

bool GameService::Serves(const std::string& path) {
    const auto& routes = Routes();
    return std::any_of(routes.begin(), routes.end(), [&](const Route& route) { return path == route.path; });
}

bool GameService::Writes(const std::string& path) {
    const auto& routes = Routes();
    return std::any_of(routes.begin(), routes.end(), [&](const Route& route) {
        return path == route.path && route.storage == Storage::Writes;
    });
}

bool GameService::Waits(const HttpRequest& request) const {
    for (const auto& route : Routes()) {
        if (request.path != route.path) continue;
        // A write may read the account's binding first. The health check asks the database itself.
        if (route.storage == Storage::Health) return !store_.PingsWithoutWaiting();
        return (route.storage == Storage::Writes && !store_.WritesWithoutWaiting()) ||
               (route.storage != Storage::None && !store_.ReadsWithoutWaiting());
    }
    return false;
}

void GameService::Serve(const HttpRequest& request, Respond respond) {
    HttpReply refusal;
    const Route* route = FindRoute(Routes(), request, &refusal);
    if (!route) return respond(std::move(refusal));
    Form form;
    if (std::string_view(route->method) == "POST") {
        auto parsed = ReadForm(request, &refusal);
        if (!parsed) return respond(std::move(refusal));
        form = std::move(*parsed);
    }
    if (route->handler) return respond((this->*route->handler)(form));
    if (route->reader) return (this->*route->reader)(form, std::move(respond));
    auto write = (this->*route->write)(form, &refusal);
    if (!write) return respond(std::move(refusal));
    write->received = request.received;
    auto proof = guard_.Read(form, write->id, clock_.Now(), &refusal);
    if (!proof) return respond(std::move(refusal));
    WriteWithProof(std::move(*write), std::move(*proof), request.client, std::move(respond), false);
}

// A secret is checked against the account's own salt, so its write reads the binding first; a binding
// never changes once made, so the check still holds when the write lands. Any other claim is the same
// for every write, and the store checks it in the write's own statement.
void GameService::WriteWithProof(StoreWrite write, Proof proof, const ClientAddress& client, Respond respond,
                                 bool again) {
    if (proof.kind != Proof::Kind::Secret) {
        write.claim = AccountGuard::Claim(proof, Account{});
        return WriteClaimed(std::move(write), std::move(proof), client, std::move(respond), std::nullopt);
    }
    std::string id = write.id;
    store_.FetchAccountLater(id, [this, write = std::move(write), proof = std::move(proof), client,
                                  respond = std::move(respond), again](AccountLookup lookup) mutable {
        if (!lookup.ok) return respond(StorageFailure(lookup.error));
        if (auto refusal = AccountGuard::Refusal(proof, lookup.account))
            return respond(TextReply(403, *refusal));
        // Anyone can make up Ids and secrets, so the accounts they make cost their address.
        bool makesAccount = !lookup.account.binding && !lookup.account.record;
        if (makesAccount && !again && newAccounts_) {
            if (auto refusal = newAccounts_(client, write.value.size())) return respond(std::move(*refusal));
        }
        write.claim = AccountGuard::Claim(proof, lookup.account);
        // A new binding carries a fresh salt, so the same device's other first write differs from it.
        std::optional<StoreWrite> retry;
        if (!again && !lookup.account.binding) retry = write;
        WriteClaimed(std::move(write), std::move(proof), client, std::move(respond), std::move(retry));
    });
}

void GameService::WriteClaimed(StoreWrite write, Proof proof, const ClientAddress& client, Respond respond,
                               std::optional<StoreWrite> retry) {
    store_.Write(
        std::move(write), [this, proof = std::move(proof), retry = std::move(retry), client,
                           respond = std::move(respond)](WriteResult result, std::string error) mutable {
            if (result == WriteResult::Refused && retry)
                return WriteWithProof(std::move(*retry), std::move(proof), client, std::move(respond), true);
            if (result == WriteResult::Refused)
                return respond(TextReply(403, AccountGuard::BoundElsewhere(proof)));
            respond(Stored(result == WriteResult::Stored, error));
        });
}

// Registration and upload differ only in whether the record may be empty and whether it replaces
// one already held.
std::optional<StoreWrite> GameService::KeepRecord(const Form& form, bool upload, HttpReply* refusal) {
    auto id = ReadId(form, refusal);
    if (!id) return std::nullopt;
    auto record = ReadSaveFile(form, !upload, refusal);
    if (!record) return std::nullopt;
    return StoreWrite{upload ? StoreWrite::Kind::Upload : StoreWrite::Kind::Register, std::move(*id),
                      std::move(*record)};
}

std::optional<StoreWrite> GameService::RegisterUser(const Form& form, HttpReply* refusal) {
    return KeepRecord(form, false, refusal);
}
std::optional<StoreWrite> GameService::SetCoin(const Form& form, HttpReply* refusal) {
    return KeepRecord(form, true, refusal);
}

void GameService::GetUser(const Form& form, Respond respond) {
    HttpReply refusal;
    auto id = ReadId(form, &refusal);
    if (!id) return respond(std::move(refusal));
    auto proof = guard_.Read(form, *id, clock_.Now(), &refusal);
    if (!proof) return respond(std::move(refusal));
    store_.FetchAccountLater(
        *id, [this, proof = std::move(*proof), respond = std::move(respond)](AccountLookup lookup) {
            if (!lookup.ok) return respond(StorageFailure(lookup.error));
            if (auto refused = AccountGuard::Refusal(proof, lookup.account))
                return respond(TextReply(403, *refused));
            respond(TextReply(200, std::move(lookup.account.record).value_or("")));
        });
}

std::optional<StoreWrite> GameService::RegisterEmail(const Form& form, HttpReply* refusal) {
    auto id = ReadId(form, refusal);
    if (!id) return std::nullopt;
    const std::string* email = FindField(form, "Email");
    if (!email) {
        *refusal = TextReply(400, "Email is missing");
        return std::nullopt;
    }
    if (email->size() > maxEmailBytes || !IsPlainText(*email)) {
        *refusal = TextReply(400, "Email must be plain text of at most 254 bytes");
        return std::nullopt;
    }
    return StoreWrite{StoreWrite::Kind::Email, std::move(*id), *email};
}

HttpReply GameService::PromoCode(const Form& form) {
    const std::string* slot = FindField(form, "Promo");
    if (!slot) return TextReply(400, "Promo is missing");
    // A slot the game never asks for holds no code, like an empty one.
    bool known =
        std::any_of(promoSlots.begin(), promoSlots.end(), [&](const char* name) { return *slot == name; });
    if (!known) return TextReply(200, "");
    return StoredValue(values_.Get("promo." + *slot), nullptr);
}

HttpReply GameService::Day(const Form&) {
    return StoredValue(values_.Day(clock_.Now()), nullptr);
}
HttpReply GameService::DailyMoney(const Form&) {
    return StoredValue(values_.Get("dailymoney"), nullptr);
}
HttpReply GameService::DailyCase(const Form&) {
    return StoredValue(values_.Get("dailycase"), nullptr);
}
HttpReply GameService::Time(const Form&) {
    return TextReply(200, FormatUtc(clock_.Now()));
}

// No version set is no failure, so a browser logs no error on every start: 204 and no body.
HttpReply GameService::Version(const Form&) {
    const Lookup version = values_.Get("version");
    if (version.ok && !version.value) return TextReply(204, "");
    return StoredValue(version, nullptr);
}

HttpReply GameService::PromotionNumber(const Form&) {
    return StoredValue(values_.Get("promotion"), nullptr);
}
HttpReply GameService::PromotionUrl(const Form&) {
    return StoredValue(values_.Get("promotion.url"), nullptr);
}

HttpReply GameService::PromotionImage(const Form&) {
    HttpReply reply = StoredValue(values_.Get("promotion.image"), "No promotion picture is set");
    if (reply.status == 200) reply.contentType = "image/png";
    return reply;
}

// Also 503 while the store cannot write (a full disk), though it still reads.
HttpReply GameService::Health(const Form&) {
    std::string error;
    if (!store_.Ping(&error)) {
        HttpReply reply = StorageFailure(error);
        reply.body = "not ok";
        return reply;
    }
    storageFailing_.Over();
    return TextReply(200, "ok");
}

// A value the store answered: its text, or the empty text when unset, or 404 with `missing` when an
// unset value has no meaningful empty answer.
HttpReply GameService::StoredValue(const Lookup& lookup, const char* missing) {
    if (!lookup.ok) return StorageFailure(lookup.error);
    if (!lookup.value && missing) return TextReply(404, missing);
    return TextReply(200, lookup.value.value_or(""));
}

// Every failure is counted; the log tells when failures start, with their cause, and when they end.
HttpReply GameService::StorageFailure(const std::string& error) {
    metrics_.CountStorageFailure();
    storageFailing_.Holds(error);
    return TextReply(503, "Storage failure");
}

HttpReply GameService::Stored(bool ok, const std::string& error) {
    if (!ok) return StorageFailure(error);
    storageFailing_.Over();
    return TextReply(200, "ok");
}

} // namespace knifecase::server
