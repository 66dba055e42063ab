// Request counters.
#include "server/counters.h"

#include <algorithm>

namespace knifecase::server {

// The extra row in counts_ is for "other", which joins paths_ only in the body. The rows are made
// at their final number here because atomics cannot be moved, so the vector could not grow later.
RequestCounters::RequestCounters(std::vector<std::string> paths)
    : paths_(std::move(paths)), counts_(paths_.size() + 1) {
    paths_.push_back("other");
}

void RequestCounters::Count(const std::string& path, int status) {
    // The search stops short of the last entry, so a path not listed yields the index of "other".
    size_t index = std::find(paths_.begin(), paths_.end() - 1, path) - paths_.begin();
    // Status 404 gives 4 and so index 3; codes under 100 or over 599 fall into the first or last
    // class.
    size_t statusClass = static_cast<size_t>(std::clamp(status / 100, 1, 5) - 1);
    ++counts_[index][statusClass];
}

std::string RequestCounters::Text() const {
    std::string text = "# TYPE knifecase_requests_total counter\n";
    for (size_t i = 0; i < paths_.size(); ++i) {
        for (size_t statusClass = 0; statusClass < 5; ++statusClass) {
            auto count = counts_[i][statusClass].load();
            if (count == 0) continue;
            text += "knifecase_requests_total{path=\"" + paths_[i] + "\",status=\"" +
                    std::to_string(statusClass + 1) + "xx\"} " + std::to_string(count) + "\n";
        }
    }
    text += "# TYPE knifecase_storage_failures_total counter\n";
    text += "knifecase_storage_failures_total " + std::to_string(storageFailures_.load()) + "\n";
    return text;
}

} // namespace knifecase::server
