// The player's own files in the browser: a backup goes out as a download and comes back through the
// browser's file picker, whose answer waits for the main loop like an HTTP reply.
#include <emscripten.h>

#include <map>

#include "platform/web/web.h"

namespace web {

namespace {

// Larger files are no backup of the game's; they come back as no text.
constexpr int kLargestFile = 4 * 1024 * 1024;

// clang-format off
EM_JS(void, OfferDownload, (const char* name, const char* text, int length), {
    const blob = new Blob([HEAPU8.slice(text, text + length)], {type: "application/octet-stream"});
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
});

// Calls knifecase_file_chosen(id, bytes, length) once a file is read; nothing when none is chosen.
EM_JS(void, ChooseFile, (int id, int largest), {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = ".knifecase,text/plain";
    input.onchange = function() {
        const file = input.files && input.files[0];
        if (!file) return;
        const read = file.size > largest ? Promise.resolve(new ArrayBuffer(0)) : file.arrayBuffer();
        read.then(function(buffer) {
            const bytes = new Uint8Array(buffer);
            const pointer = _malloc(bytes.length + 1);
            HEAPU8.set(bytes, pointer);
            _knifecase_file_chosen(id, pointer, bytes.length);
            _free(pointer);
        });
    };
    input.click();
});
// clang-format on

using Chosen = std::function<void(std::optional<std::string>)>;

std::map<int, Chosen>& Waiting() {
    static std::map<int, Chosen> waiting;
    return waiting;
}

} // namespace

platform::PlayerFiles BrowserFiles(platform::Engine& engine) {
    platform::PlayerFiles files;
    files.download = [](const std::string& name, const std::string& text) {
        OfferDownload(name.c_str(), text.data(), static_cast<int>(text.size()));
        return std::string();
    };
    files.choose = [&engine](Chosen chosen) {
        static int next = 1;
        const int id = next++;
        Waiting()[id] = [&engine, chosen = std::move(chosen)](std::optional<std::string> text) {
            engine.Post([chosen, text = std::move(text)] { chosen(text); });
        };
        ChooseFile(id, kLargestFile);
    };
    return files;
}

} // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void knifecase_file_chosen(int id, const char* bytes, int length) {
    auto& waiting = web::Waiting();
    const auto found = waiting.find(id);
    if (found == waiting.end()) return;
    const web::Chosen chosen = std::move(found->second);
    waiting.erase(found);
    chosen(std::string(bytes, static_cast<std::size_t>(length)));
}
