// The backup screen: files carry the save record whole with a checksum, so that a damaged or foreign
// file is refused before anything changes; a move code binds this device's account to another device.
#include "state/Backup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "game/backend.h"
#include "game/services.h"
#include "localisation/backup_messages.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/sha256.h"
#include "protocol/paths.h"
#include "state/DBManager.h"
#include "state/SaveLoad.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
namespace m = localisation::messages;
using B = Backup;

platform::Ref<Backup> Backup::backup;

namespace {

constexpr std::string_view kFirstLine = "knifecase backup 1\n";
constexpr std::string_view kSumPrefix = "sha256 ";
// Far more than any save record: a larger file is no backup of ours and is not read whole.
constexpr std::uintmax_t kLargestFile = 4 * 1024 * 1024;
constexpr int kRefused = 403;
constexpr int kTooMany = 429;
constexpr int kDeviceMethod = 3;
constexpr std::size_t kLongestId = 128;

using Form = std::vector<std::pair<std::string, std::string>>;

// What the server says of a move code that is no longer good, after "code: ".
constexpr std::string_view kExpired = "code: this code has expired";

std::optional<std::string> ReadWhole(const std::string& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kLargestFile) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return text.str();
}

// An account identifier the backend gave back: plain text of the length any account has.
bool IsAccountId(const std::string& id) {
    if (id.empty() || id.size() > kLongestId) return false;
    for (unsigned char c : id)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace

void Backup::Describe(platform::ClassBuilder<Backup>& c) {
    c.Slot(&B::backup);
    c.Field("backuppanel", &B::backuppanel).Field("path", &B::path).Field("status", &B::status);
    c.Field("code", &B::code).Field("codehint", &B::codehint).Field("codeinput", &B::codeinput);
    c.Field("confirm", &B::confirm).Field("confirmtxt", &B::confirmtxt);
    c.Field("titletxt", &B::titletxt).Field("savetxt", &B::savetxt).Field("loadtxt", &B::loadtxt);
    c.Field("filetxt", &B::filetxt).Field("movetxt", &B::movetxt).Field("codecaption", &B::codecaption);
    c.Field("heretxt", &B::heretxt).Field("yestxt", &B::yestxt).Field("notxt", &B::notxt);
    c.Op("Open", &B::Open)
        .Op("OpenAtSignIn", &B::OpenAtSignIn)
        .Op("Close", &B::Close)
        .Op("SaveToFile", &B::SaveToFile);
    c.Op("LoadFromFile", &B::LoadFromFile).Op("GetMoveCode", &B::GetMoveCode).Op("MoveHere", &B::MoveHere);
    c.Op("ConfirmYes", &B::ConfirmYes).Op("ConfirmNo", &B::ConfirmNo);
    c.Op("Export", &B::Export).Op("Import", &B::Import).Op("MoveCode", &B::MoveCode).Op("Redeem", &B::Redeem);
}

void Backup::Awake() {
    backup = this;
}

// ---- The screen ---------------------------------------------------------------------------------------

void Backup::Open() {
    Show(false);
}

void Backup::OpenAtSignIn() {
    Show(true);
}

void Backup::Show(bool centred) {
    if (backuppanel) {
        platform::Vec2& at = backuppanel->rect.anchoredPosition;
        if (!builtPosition_) builtPosition_ = at;
        at = centred ? platform::Vec2{0, 0} : *builtPosition_;
    }
    const std::pair<platform::Text*, const localisation::Message*> captions[] = {
        {titletxt.get(), &m::backupTitle},
        {savetxt.get(), &m::saveToFile},
        {loadtxt.get(), &m::loadFromFile},
        {filetxt.get(), &m::backupFileCaption},
        {movetxt.get(), &m::moveToDevice},
        {codecaption.get(), &m::moveCodeCaption},
        {heretxt.get(), &m::moveHere},
        {yestxt.get(), &m::yes},
        {notxt.get(), &m::no}};
    for (const auto& [label, message] : captions)
        if (label) label->text = localisation::Say(engine(), *message);
    // In the page the browser asks where a file goes; on the desktop the player may edit the path.
    const bool page = static_cast<bool>(device().files.download);
    if (path) {
        path->gameObject().SetActive(!page);
        if (path->text.empty()) path->SetText(DefaultPath());
    }
    if (filetxt) filetxt->gameObject().SetActive(!page);
    Say("");
    if (confirm) confirm->SetActive(false);
    asked_ = Asked::Nothing;
    if (backuppanel) backuppanel->SetActive(true);
}

void Backup::Close() {
    if (confirm) confirm->SetActive(false);
    asked_ = Asked::Nothing;
    if (backuppanel) backuppanel->SetActive(false);
}

void Backup::Say(const std::string& text) {
    if (status) status->text = text;
}

// "knifecase-backup-2026-01-05-120000.knifecase": a new name for every backup, in the order they were made.
std::string Backup::FileName() const {
    std::string stamp = Now().ToText(); // "YYYY-MM-DD HH:MM:SS"
    std::erase(stamp, ':');
    std::replace(stamp.begin(), stamp.end(), ' ', '-');
    return "knifecase-backup-" + stamp + ".knifecase";
}

std::string Backup::DefaultPath() const {
    const std::string& folder = device().files.folder;
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / FileName()).string();
}

// Nothing is saved or replaced before the player's own progress has loaded.
bool Backup::Ready() {
    if (prefs().GetInt(keys::GoToTimer) == 1) return true;
    Say(localisation::Say(engine(), m::backupNotReady));
    return false;
}

// A roll under way, or a won knife waiting for Keep or Sell, would land in the progress that replaced it.
bool Backup::NoDropWaiting() {
    if (game::PendingDropNow().SpriteName.empty()) return true;
    Say(localisation::Say(engine(), m::backupDropFirst));
    return false;
}

void Backup::Ask(Asked what, const std::string& question) {
    asked_ = what;
    if (confirmtxt) confirmtxt->text = question;
    if (confirm) confirm->SetActive(true);
}

void Backup::ConfirmYes() {
    const Asked what = std::exchange(asked_, Asked::Nothing);
    if (confirm) confirm->SetActive(false);
    if (what == Asked::Load) Replace(std::exchange(pendingRecord_, {}));
    if (what == Asked::Move) StartRoutine(Redeem(std::exchange(pendingCode_, {})));
}

void Backup::ConfirmNo() {
    asked_ = Asked::Nothing;
    pendingRecord_.clear();
    pendingCode_.clear();
    if (confirm) confirm->SetActive(false);
}

// ---- Saving and loading -------------------------------------------------------------------------------

void Backup::SaveToFile() {
    const auto& download = device().files.download;
    if (!download) return Export(path ? path->text : DefaultPath());
    if (!Ready()) return;
    game::SaveNow();
    const std::string problem = download(FileName(), state::BackupText(prefs().GetString(keys::SaveData)));
    Say(problem.empty() ? localisation::Say(engine(), m::backupDownloaded)
                        : localisation::Say(engine(), m::backupNotSaved) + problem);
}

void Backup::Export(std::string file) {
    if (!Ready()) return;
    if (file.empty()) file = DefaultPath();
    if (file.empty()) {
        Say(localisation::Say(engine(), m::backupNotSaved) + std::strerror(ENOENT));
        return;
    }
    // The state as it stands goes into the record first, and up to the server as every save does.
    game::SaveNow();
    std::error_code ignored;
    const std::filesystem::path target(file);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    errno = 0;
    if (!platform::WritePrivateFile(file, state::BackupText(prefs().GetString(keys::SaveData)))) {
        Say(localisation::Say(engine(), m::backupNotSaved) + (errno ? std::strerror(errno) : file));
        return;
    }
    Say(localisation::Say(engine(), m::backupSavedTo) + file);
    Log("Backup: saved to " + file);
}

void Backup::LoadFromFile() {
    const auto& choose = device().files.choose;
    if (!choose) return OfferFile(path ? path->text : "", false);
    if (!Ready()) return;
    platform::Ref<Backup> self(this);
    choose([self](std::optional<std::string> text) {
        if (self && text) self->Offer(*text, false);
    });
}

void Backup::Import(std::string file) {
    OfferFile(file, true);
}

void Backup::OfferFile(const std::string& file, bool confirmed) {
    if (!Ready()) return;
    const std::optional<std::string> text = ReadWhole(file);
    if (!text) {
        Say(localisation::Say(engine(), m::backupUnreadable));
        return;
    }
    Offer(*text, confirmed);
}

void Backup::Offer(const std::string& text, bool confirmed) {
    if (!Ready() || !NoDropWaiting()) return;
    const state::BackupContent content = state::ReadBackup(text);
    using Fault = state::BackupContent::Fault;
    if (content.fault != Fault::None) {
        Say(localisation::Say(engine(),
                              content.fault == Fault::Foreign ? m::backupForeign : m::backupDamaged));
        return;
    }
    // A file whose checksum holds but whose record the game would not load is damaged all the same.
    const state::ParsedRecord parsed = state::ParseRecord(content.record);
    if (!parsed.error.empty()) {
        Log("Backup: the file's record is unreadable (" + parsed.error + ")");
        Say(localisation::Say(engine(), m::backupDamaged));
        return;
    }
    if (confirmed) return Replace(content.record);
    pendingRecord_ = content.record;
    Ask(Asked::Load, localisation::Say(engine(), m::backupConfirm) + std::to_string(parsed.record.money) +
                         localisation::Say(engine(), m::backupConfirmKnives) +
                         std::to_string(parsed.record.shopList.size()));
}

// The record becomes the state as a fetched one does, then goes up to the server.
void Backup::Replace(const std::string& record) {
    if (!Ready() || !NoDropWaiting()) return;
    prefs().SetString(keys::SaveData, record);
    game::ReloadInventory();
    game::SaveNow();
    Say(localisation::Say(engine(), m::backupLoaded));
    Log("Backup: a backup replaced the progress");
}

// ---- Moving -------------------------------------------------------------------------------------------

void Backup::GetMoveCode() {
    StartRoutine(MoveCode());
}

platform::Routine Backup::MoveCode() {
    if (!Ready()) co_return;
    if (prefs().GetInt(keys::whatlog) != kDeviceMethod) {
        Say(localisation::Say(engine(), m::moveOnlyDevice));
        co_return;
    }
    Form form{{"Id", prefs().GetString(keys::googleid)}, {"Secret", device().secret}};
    const platform::HttpReply reply =
        co_await PostForm(game::BackendUrl(engine(), knifecase::paths::MoveCode), std::move(form));
    if (reply.failed()) {
        Log("MoveCode: " + reply.error);
        const localisation::Message& said = reply.status == kTooMany   ? m::moveTooMany
                                            : reply.status == kRefused ? m::moveOnlyDevice
                                            : reply.status == 0        ? m::serverUnreachable
                                                                       : m::serverTrouble;
        Say(localisation::Say(engine(), said));
        co_return;
    }
    if (code) code->text = state::ShownMoveCode(reply.body);
    if (codehint) codehint->text = localisation::Say(engine(), m::moveCodeHint);
    Say("");
}

void Backup::MoveHere() {
    if (!NoDropWaiting()) return;
    pendingCode_ = codeinput ? codeinput->text : "";
    Ask(Asked::Move, localisation::Say(engine(), m::moveConfirm));
}

// Also from the sign-in screen, before any account has loaded: a device whose own account moved away
// takes one back, or a new device starts with the moved one.
platform::Routine Backup::Redeem(std::string typed) {
    if (!NoDropWaiting()) co_return;
    const bool signedIn = prefs().GetInt(keys::GoToTimer) == 1;
    Form form{{"Code", typed}, {"Secret", device().secret}};
    const platform::HttpReply reply =
        co_await PostForm(game::BackendUrl(engine(), knifecase::paths::MoveHere), std::move(form));
    if (reply.failed() || !IsAccountId(reply.body)) {
        Log("Redeem: " + (reply.failed() ? reply.error : "no account in the reply"));
        const bool expired = reply.status == kRefused && reply.body.starts_with(kExpired);
        const localisation::Message& said = expired                    ? m::moveExpiredCode
                                            : reply.status == kRefused ? m::moveWrongCode
                                            : reply.status == kTooMany ? m::moveTooMany
                                            : reply.status == 0        ? m::serverUnreachable
                                                                       : m::serverTrouble;
        Say(localisation::Say(engine(), said));
        co_return;
    }
    // The account is this device's from now on, also after a restart, whatever the fetch below does.
    const std::string id = reply.body;
    device().uniqueIdentifier = id;
    if (device().keepIdentifier && !device().keepIdentifier(id))
        Log("Redeem: the moved account's identifier could not be kept for the next start");
    if (!signedIn) {
        // The sign-in of this device now fetches and loads the moved account as any start does.
        Close();
        game::SignIn(kDeviceMethod);
        co_return;
    }
    Form fetch{{"Id", id}, {"SaveFile", ""}, {"Secret", device().secret}};
    const platform::HttpReply fetched =
        co_await PostForm(game::BackendUrl(engine(), knifecase::paths::GetUser), std::move(fetch));
    const std::string record = fetched.body.empty() ? "{}" : fetched.body;
    if (fetched.failed() || !state::ParseRecord(record).error.empty()) {
        Log("Redeem: the moved account's record did not load");
        Say(localisation::Say(engine(), m::serverTrouble));
        co_return;
    }
    prefs().SetString(keys::googleid, id);
    prefs().SetInt(keys::whatlog, kDeviceMethod);
    if (DBManager::dBManager) DBManager::dBManager->PlayMoved(id, {"Secret", device().secret});
    prefs().SetString(keys::SaveData, record);
    game::ReloadInventory();
    game::CheckName();
    if (codeinput) codeinput->SetText("");
    Say(localisation::Say(engine(), m::moveDone));
    Log("Redeem: the account moved to this device");
}

// ---- The file -----------------------------------------------------------------------------------------

namespace state {

std::string BackupText(const std::string& record) {
    const std::string body = std::string(kFirstLine) + record + "\n";
    return body + std::string(kSumPrefix) + platform::Sha256Hex(body) + "\n";
}

// Every byte counts: the sum covers both lines, and its own line must be exactly one sum.
BackupContent ReadBackup(std::string_view text) {
    BackupContent content;
    if (!text.starts_with(kFirstLine)) {
        content.fault = BackupContent::Fault::Foreign;
        return content;
    }
    const std::size_t recordEnd = text.find('\n', kFirstLine.size());
    const std::string_view body = text.substr(0, recordEnd == std::string_view::npos ? 0 : recordEnd + 1);
    const std::string_view sum = text.substr(body.size());
    const std::string expected = std::string(kSumPrefix) + platform::Sha256Hex(body) + "\n";
    if (body.empty() || sum != expected) {
        content.fault = BackupContent::Fault::Damaged;
        return content;
    }
    content.record = std::string(body.substr(kFirstLine.size(), body.size() - kFirstLine.size() - 1));
    return content;
}

std::string ShownMoveCode(const std::string& code) {
    if (code.size() != 8) return code;
    return code.substr(0, 4) + "-" + code.substr(4);
}

} // namespace state
