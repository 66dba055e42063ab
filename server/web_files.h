// The browser build's files, served at "/" beside the backend: only files below one folder.
#pragma once

#include <string>

#include "server/http_types.h"

namespace knifecase::server {

class WebFiles {
public:
    // `root` is a canonical folder path (no symbolic links, no trailing slash).
    explicit WebFiles(std::string root);

    HttpReply Handle(const HttpRequest& request) const;

    // The file below the root that a request path names, or the empty text when it names none: a bad
    // percent escape, a NUL, a "." or ".." segment, a hidden name, or a link out of the folder.
    std::string Resolve(const std::string& path) const;
    // True when the path names a folder below the root (whose index a path without its closing slash
    // would serve with the wrong base for its relative links).
    bool IsFolder(const std::string& path) const;

private:
    std::string root_;
};

} // namespace knifecase::server
