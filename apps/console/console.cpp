// The console's commands, each answered with exactly one JSON line.
#include "apps/console/console.h"

#include <cmath>
#include <iostream>

#include "apps/console/path.h"
#include "platform/engine.h"
#include "platform/json.h"

namespace console {

using platform::Json;

namespace {

// Splits a line on spaces; a word starting with a quote is a JSON string and may hold spaces. Quoted
// words are remembered, so that a JSON argument written as a string stays one.
bool Tokenize(std::string_view line, std::vector<std::string>& words, std::vector<bool>& quoted,
              std::string& error) {
    std::size_t at = 0;
    while (at < line.size()) {
        // Trailing blanks are skipped here as well, and the check below then ends the loop without
        // adding an empty word.
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        if (at >= line.size()) break;
        if (line[at] == '"') {
            std::size_t end = at + 1;
            // A backslash takes the next character with it, so \" does not close the word. A
            // backslash at the very end carries end past the line, which is why the check below
            // uses >=.
            while (end < line.size() && line[end] != '"')
                end += line[end] == '\\' ? 2 : 1;
            if (end >= line.size()) {
                error = "unterminated quoted argument";
                return false;
            }
            // The slice includes both quotes, so the JSON parser decodes the escapes. With
            // exceptions turned off a bad escape gives a discarded value, which is not a string.
            const Json parsed = Json::parse(line.substr(at, end + 1 - at), nullptr, false);
            if (!parsed.is_string()) {
                error = "bad quoted argument";
                return false;
            }
            words.push_back(parsed.get<std::string>());
            quoted.push_back(true);
            // No blank is needed after the closing quote: "a"b gives the quoted word a and then
            // the bare word b.
            at = end + 1;
        } else {
            std::size_t end = at;
            // A quote inside a bare word is an ordinary character, so x"y z" becomes the two words
            // x"y and z".
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            words.emplace_back(line.substr(at, end - at));
            quoted.push_back(false);
            at = end;
        }
    }
    return true;
}

Json Ok() {
    return Json{{"ok", true}};
}
Json Fail(const std::string& message) {
    return Json{{"ok", false}, {"error", message}};
}
Json OkValue(Json value) {
    return Json{{"ok", true}, {"value", std::move(value)}};
}

// Game time as the replies show it: to the microsecond, whole seconds without a fraction.
Json TimeValue(double t) {
    // Hides the noise of adding up frame times: 0.30000000000000004 becomes 0.3, and 1.9999999996
    // becomes 2, which is then written as an integer.
    const double rounded = std::round(t * 1e6) / 1e6;
    // Below 9e15 a double holds whole numbers exactly and the cast to long long cannot overflow;
    // larger times stay floating point.
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 9e15)
        return Json(static_cast<long long>(rounded));
    return Json(rounded);
}

Json OkTime(double t) {
    return Json{{"ok", true}, {"time", TimeValue(t)}};
}

// A command argument as a JSON value; a quoted word is a text, and "sprite:NAME" stays a text for the
// operation to look up.
bool ArgumentValue(const std::string& word, bool quoted, Json& out) {
    // The quoted flag decides between text and number: "5" in quotes gives the text 5, a bare 5
    // gives the number.
    if (quoted || word.starts_with("sprite:")) {
        out = word;
        return true;
    }
    // A bare word that is not JSON, such as hello, is refused rather than taken as text; true,
    // null, 3 and [1,2] pass.
    out = Json::parse(word, nullptr, false);
    return !out.is_discarded();
}

// The whole word must be a JSON number, so 1e3 gives 1000 while +5, .5 and 5s are refused.
bool ParseNumber(const std::string& word, double& out) {
    const Json parsed = Json::parse(word, nullptr, false);
    if (!parsed.is_number()) return false;
    out = parsed.get<double>();
    return std::isfinite(out);
}

// Words are joined by one space each, however many blanks stood between them; only blanks inside a
// quoted word survive. With from at or past the end the result is empty.
std::string Join(const std::vector<std::string>& words, std::size_t from) {
    std::string joined;
    for (std::size_t i = from; i < words.size(); ++i)
        joined += (i > from ? " " : "") + words[i];
    return joined;
}

// No indent keeps the reply on one line, since line breaks inside strings are escaped. Invalid
// UTF-8 is replaced, where the default handler would throw.
std::string Dump(const Json& reply) {
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

// Only a reference to the engine is kept, so the engine must outlive the console.
Console::Console(platform::Engine& engine, ServerControl server)
    : engine_(engine), server_(std::move(server)) {}

// Blocks until the command is done: each Advance without a reply has run one frame of the game.
std::string Console::Execute(std::string_view line) {
    std::optional<std::string> reply = Begin(line);
    while (!reply)
        reply = Advance();
    return *reply;
}

std::optional<std::string> Console::Begin(std::string_view line) {
    // A new line drops an unfinished wait or until, even if the line is blank or a comment.
    advance_ = nullptr;
    std::size_t first = line.find_first_not_of(" \t\r");
    // An empty string, unlike nullopt, counts as a reply, so Execute stops there and RunConsole
    // prints nothing. The blanks skipped are the same three as in Tokenize, so a line that gets
    // past this check yields at least one word, and Run may read w[0].
    if (first == std::string_view::npos || line[first] == '#') return std::string();
    std::vector<std::string> words;
    std::vector<bool> quoted;
    std::string error;
    Json reply;
    if (!Tokenize(line, words, quoted, error)) {
        reply = Fail(error);
    } else {
        // An exception from a command becomes a failure reply, so one bad command does not end the
        // session.
        try {
            reply = Run(words, quoted);
        } catch (const std::exception& e) {
            reply = Fail(std::string("the command stopped: ") + e.what());
        }
    }
    // A command that needs frames has set advance_, and the null that Run returned for it is only
    // a placeholder.
    if (advance_) return std::nullopt;
    return Dump(reply);
}

std::optional<std::string> Console::Advance() {
    if (!advance_) return Dump(Fail("no command is running"));
    try {
        // The check comes before the frame, so wait 0, or an until that already holds, is answered
        // without running one.
        if (std::optional<Json> reply = advance_()) {
            // Cleared only after the call has returned, because clearing destroys the closure and
            // the values it captured.
            advance_ = nullptr;
            return Dump(*reply);
        }
        engine_.Frame(engine_.FrameSeconds());
        return std::nullopt;
    } catch (const std::exception& e) {
        // A check or a frame that throws ends the command, so the next Advance does not run it
        // again.
        advance_ = nullptr;
        return Dump(Fail(std::string("the command stopped: ") + e.what()));
    }
}

// Each branch checks its word count first; n includes the command itself, so get PATH has n equal
// to 2. The error strings returned by the helpers follow one rule: empty means success.
Json Console::Run(const std::vector<std::string>& w, const std::vector<bool>& quoted) {
    const std::string& command = w[0];
    const std::size_t n = w.size();
    if (command == "get" || command == "list") {
        if (n != 2) return Fail(command + " takes one path");
        Resolved r = Resolve(engine_.registry, w[1]);
        if (!r.error.empty()) return Fail(r.error);
        Json value;
        // get gives only the count of a list; list gives its elements.
        std::string e = command == "get" ? Read(r.node, value) : ReadList(r.node, value);
        return e.empty() ? OkValue(value) : Fail(e);
    }
    if (command == "set") {
        if (n != 3) return Fail("set takes a path and a JSON value");
        Json value;
        // Checked before the path, so a malformed value is reported even when the path is wrong
        // too.
        if (!ArgumentValue(w[2], quoted[2], value)) return Fail("the value is not JSON: " + w[2]);
        Resolved r = Resolve(engine_.registry, w[1]);
        if (!r.error.empty()) return Fail(r.error);
        std::string e = Write(r.node, value);
        return e.empty() ? Ok() : Fail(e);
    }
    if (command == "type") {
        if (n < 3) return Fail("type takes a path and a text");
        Resolved r = Resolve(engine_.registry, w[1]);
        if (!r.error.empty()) return Fail(r.error);
        // The path may end at the object or at any component on it, such as a Text beside the
        // input field; the input field is then looked up on that object.
        platform::GameObject* object = r.node.object      ? r.node.object
                                       : r.node.component ? &r.node.component->gameObject()
                                                          : nullptr;
        auto* input = object ? object->GetComponent<platform::InputField>() : nullptr;
        if (!input) return Fail("not an input field");
        // The remaining words are joined, so a text with single spaces needs no quotes.
        std::string e = input->Type(Join(w, 2));
        return e.empty() ? Ok() : Fail(e);
    }
    if (command == "call") {
        if (n < 2) return Fail("call takes PATH.Operation and its arguments");
        const std::string& target = w[1];
        // The last dot splits off the operation: in Shop.panel.Open the path is Shop.panel and the
        // operation is Open.
        const std::size_t dot = target.rfind('.');
        if (dot == std::string::npos) return Fail("call needs PATH.Operation");
        Resolved r = Resolve(engine_.registry, target.substr(0, dot));
        if (!r.error.empty()) return Fail(r.error);
        // A path ending in an @ name still carries its object, so it has to be refused explicitly.
        if (!r.node.pseudo.empty()) return Fail("operations belong to components");
        platform::Component* component = r.node.component;
        const std::string op = target.substr(dot + 1);
        if (!component && r.node.object) {
            // When the path ends at an object, its components are searched for the operation. The
            // loop runs to the end, so the last component that has it is used.
            for (const auto& c : r.node.object->components())
                if (c->Info().Op(op)) component = c.get();
        }
        if (!component) return Fail("not a component: " + target.substr(0, dot));
        // Looked up again because a component named directly by the path has not been checked for
        // the operation yet.
        const platform::OpInfo* info = component->Info().Op(op);
        if (!info) return Fail(component->Info().name + " has no operation " + op);
        std::vector<Json> args;
        // All arguments are converted before the operation is invoked, so a bad one leaves nothing
        // half done.
        for (std::size_t i = 2; i < n; ++i) {
            Json value;
            if (!ArgumentValue(w[i], quoted[i], value)) return Fail("argument is not JSON: " + w[i]);
            args.push_back(value);
        }
        std::string e = info->invoke(*component, args);
        return e.empty() ? Ok() : Fail(e);
    }
    if (command == "tap") {
        if (n != 2) return Fail("tap takes an object path");
        // tap takes a scene path for Find, not a class path for Resolve as get and set do.
        platform::GameObject* object = engine_.scene.Find(w[1]);
        if (!object) return Fail("no object at " + w[1]);
        // Refused before the click, so a script cannot press a button whose object or ancestors
        // are switched off.
        if (!object->activeInHierarchy()) return Fail("object " + w[1] + " is not shown");
        auto* button = object->GetComponent<platform::Button>();
        if (!button) return Fail("object " + w[1] + " has no button");
        std::string e = button->Click();
        return e.empty() ? Ok() : Fail(e);
    }
    if (command == "wait") {
        double seconds = 0;
        if (n != 2 || !ParseNumber(w[1], seconds) || seconds < 0)
            return Fail("wait takes a number of seconds");
        // As Engine::RunFor: a paused game gives up after the same number of real seconds.
        const double until = engine_.time.time + seconds;
        // Example: wait 5 begun at unscaled time 100 gives up at 106. The extra second lets a
        // running game reach its game-time target first.
        const double realLimit = engine_.time.unscaledTime + seconds + 1.0;
        advance_ = [this, until, realLimit]() -> std::optional<Json> {
            // The small tolerance absorbs rounding: ten frames of 0.1 add up to
            // 0.9999999999999999, which must count as 1 and not cost another frame.
            if (engine_.time.time + 1e-9 < until && engine_.time.unscaledTime < realLimit)
                return std::nullopt;
            // Both ways of finishing reply ok, so a caller learns from the time whether the game
            // clock really advanced.
            return OkTime(engine_.time.time);
        };
        return nullptr;
    }
    if (command == "until") {
        double limit = 60;
        // The spaces around == are required, since it has to arrive as a word of its own.
        if ((n != 4 && n != 5) || w[2] != "==") return Fail("until takes PATH == VALUE [MAXSECONDS]");
        Json expected;
        if (!ArgumentValue(w[3], quoted[3], expected)) return Fail("the value is not JSON: " + w[3]);
        if (n == 5 && (!ParseNumber(w[4], limit) || limit < 0)) return Fail("bad number of seconds: " + w[4]);
        // The limit counts game time from now, 60 seconds unless a fifth word gives another.
        const double deadline = engine_.time.time + limit;
        // Everything but the console is captured by copy, because Run has returned and its locals
        // are gone before the first check.
        advance_ = [this, w, limitWord = n == 5 ? w[4] : w[3], expected, deadline]() -> std::optional<Json> {
            // Resolved afresh for each check, since objects can appear, vanish or be replaced
            // between frames. A path that does not resolve yet counts as not equal, not as a
            // failure.
            Resolved r = Resolve(engine_.registry, w[1]);
            Json value;
            // Compared before the deadline, so a value that arrives with the last frame still
            // succeeds. JSON comparison treats 1 and 1.0 as equal, but not 1 and the text "1".
            if (r.error.empty() && Read(r.node, value).empty() && value == expected)
                return OkTime(engine_.time.time);
            if (engine_.time.time + 1e-9 < deadline) return std::nullopt;
            return Fail(w[1] + " did not become " + w[3] + " within " + limitWord + " s" +
                        (r.error.empty() ? " (it is " + value.dump() + ")" : " (" + r.error + ")"));
        };
        return nullptr;
    }
    if (command == "pref") {
        if (n >= 3 && w[1] == "get" && n == 3) {
            auto value = engine_.prefs.Get(w[2]);
            // A missing key is not an error; it reads as null.
            if (!value) return OkValue(nullptr);
            if (auto* i = std::get_if<std::int32_t>(&*value)) return OkValue(*i);
            return OkValue(std::get<std::string>(*value));
        }
        if (n >= 3 && w[1] == "del" && n == 3) {
            engine_.prefs.DeleteKey(w[2]);
            return Ok();
        }
        if (n >= 5 && w[1] == "set" && w[3] == "int" && n == 5) {
            double number = 0;
            // Range and wholeness are checked before the cast, because casting a double that does
            // not fit is undefined. Both 1.5 and 2147483648 are refused.
            if (!ParseNumber(w[4], number) || number != std::floor(number) ||
                std::fabs(number) > 2147483647.0)
                return Fail("not a 32-bit whole number: " + w[4]);
            engine_.prefs.SetInt(w[2], static_cast<std::int32_t>(number));
            return Ok();
        }
        // Four words are enough: with nothing after text, Join returns an empty string and that is
        // stored.
        if (n >= 4 && w[1] == "set" && w[3] == "text") {
            engine_.prefs.SetString(w[2], Join(w, 4));
            return Ok();
        }
        return Fail("pref get KEY | pref set KEY int N | pref set KEY text S | pref del KEY");
    }
    if (command == "log") {
        if (n != 1) return Fail("log takes nothing");
        Json events = Json::array();
        for (Json& e : engine_.TakeEvents())
            events.push_back(std::move(e));
        return Json{{"ok", true}, {"events", events}};
    }
    if (command == "net") {
        if (n != 2 || (w[1] != "on" && w[1] != "off")) return Fail("net on | net off");
        engine_.SetReachable(w[1] == "on");
        return Ok();
    }
    if (command == "device") {
        if (n < 3 || (w[1] != "language" && w[1] != "id")) return Fail("device language NAME | device id ID");
        (w[1] == "language" ? engine_.device.systemLanguage : engine_.device.uniqueIdentifier) = Join(w, 2);
        return Ok();
    }
    if (command == "ads") {
        if (n != 2) return Fail("ads load | ads finish | ads abandon | ads fail");
        std::string e;
        if (w[1] == "load")
            e = engine_.ads.SimulateLoad();
        else if (w[1] == "finish")
            e = engine_.ads.SimulateFinish();
        else if (w[1] == "abandon")
            e = engine_.ads.SimulateAbandon();
        else if (w[1] == "fail")
            e = engine_.ads.SimulateFail();
        else
            return Fail("ads load | ads finish | ads abandon | ads fail");
        return e.empty() ? Ok() : Fail(e);
    }
    if (command == "platform") {
        if (n == 5 && w[1] == "signin" && w[2] == "ok") {
            engine_.gamesPlatform.SetNextSignIn(platform::PlatformUser{w[3], w[4]});
            return Ok();
        }
        if (n == 3 && w[1] == "signin" && w[2] == "fail") {
            // No user stands for a sign-in that fails.
            engine_.gamesPlatform.SetNextSignIn(std::nullopt);
            return Ok();
        }
        return Fail("platform signin ok NAME ID | platform signin fail");
    }
    if (command == "social") {
        if (n == 5 && w[1] == "login" && w[2] == "ok") {
            engine_.social.SetNextLogin(platform::SocialLogin{false, w[3], w[4]});
            return Ok();
        }
        if (n == 3 && w[1] == "login" && w[2] == "cancel") {
            // A default SocialLogin stands for the cancelled login.
            engine_.social.SetNextLogin(platform::SocialLogin{});
            return Ok();
        }
        return Fail("social login ok ID FIRSTNAME | social login cancel");
    }
    if (command == "google") {
        using Status = platform::GoogleAccount::Status;
        if (n == 6 && w[1] == "signin" && w[2] == "ok") {
            engine_.google.SetNextSignIn(platform::GoogleAccount{Status::Ok, w[3], w[4], w[5], "", {}});
            return Ok();
        }
        if (n == 3 && w[1] == "signin" && w[2] == "cancel") {
            engine_.google.SetNextSignIn(platform::GoogleAccount{Status::Cancelled, "", "", "", "", {}});
            return Ok();
        }
        if (n == 3 && w[1] == "signin" && w[2] == "error") {
            engine_.google.SetNextSignIn(
                platform::GoogleAccount{Status::Error, "", "", "", "", {"the simulated sign-in failed"}});
            return Ok();
        }
        return Fail("google signin ok EMAIL NAME PICTUREURL | google signin cancel | google signin error");
    }
    if (command == "server") {
        // Testing set alone is enough for an embedded backend, since Backend::Control fills all
        // three functions together.
        if (!server_.set) return Fail("no embedded backend runs in this console");
        if (n >= 4 && w[1] == "set") {
            std::string e = server_.set(w[2], Join(w, 3));
            return e.empty() ? Ok() : Fail(e);
        }
        double seconds = 0;
        if (n == 3 && w[1] == "clock" && ParseNumber(w[2], seconds)) {
            // The cast drops the fraction towards zero: 1.9 moves the clock by 1 second, -1.9 by
            // -1.
            server_.moveClock(static_cast<long long>(seconds));
            return Ok();
        }
        if (n == 3 && w[1] == "record") {
            auto record = server_.record(w[2]);
            // The record goes out as one JSON string, not as parsed JSON, and as null when there
            // is none.
            return OkValue(record ? Json(*record) : Json(nullptr));
        }
        return Fail("server set NAME VALUE | server clock SECONDS | server record ID");
    }
    if (command == "dump") {
        if (n > 2) return Fail("dump takes at most one object path");
        platform::GameObject* object = engine_.scene.Find(n == 2 ? w[1] : "");
        if (!object) return Fail("no object at " + w[1]);
        return OkValue(DumpTree(*object));
    }
    if (command == "quit") {
        if (n != 1) return Fail("quit takes nothing");
        // Only sets a flag: this command still gets its reply, and RunConsole stops before it
        // reads another line.
        quit_ = true;
        return Ok();
    }
    return Fail("unknown command: " + command);
}

int RunConsole(Console& console, std::istream& in, std::ostream& out) {
    std::string line;
    // The flag is tested before getline, so input after quit stays unread in the stream.
    while (!console.QuitRequested() && std::getline(in, line)) {
        const std::string reply = console.Execute(line);
        // Flushed after each reply, because a program driving the console through a pipe waits for
        // it before sending the next command.
        if (!reply.empty()) out << reply << '\n' << std::flush;
    }
    // Failed commands show up only in their replies, not in the exit status.
    return 0;
}

} // namespace console
