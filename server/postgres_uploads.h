// Uploads written together: of one account's uploads only the latest received is written, the
// accounts in the order of their identifiers (one lock order for every process), many rows in one
// statement and so in one transaction.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "server/sql_store.h"

namespace knifecase::server::postgres {

// An upload's parameters: id, record, the claim's kind, key and value, the order of receipt.
inline constexpr size_t uploadParameters = 6;
// Most uploads written by one statement.
inline constexpr size_t maxBatch = 64;

struct QueuedUpload {
    Parameters parameters;
    WriteDone done;
    std::chrono::steady_clock::time_point queued;
    WriteResult result = WriteResult::Failed;
    std::string error = {};
};

// Which uploads of a batch are written: `latest` in the order of their accounts; `latestOf[i]` the
// upload whose outcome upload i shares (i itself for those written and those answered already).
struct UploadPlan {
    std::vector<size_t> latest;
    std::vector<size_t> latestOf;
};

// Uploads queued before `late` are answered with a failure, not written.
UploadPlan PlanUploads(std::vector<QueuedUpload>& batch, std::chrono::steady_clock::time_point late,
                       const std::string& lateError);
// The older uploads of an account take the outcome of its latest.
void AnswerOlder(std::vector<QueuedUpload>& batch, const UploadPlan& plan);

// The upload statement for `rows` records at once, answering with the accounts it changed: those it
// left out were bound to another proof.
std::string BatchUploadSql(size_t rows);
// The parameters of those uploads, one after the other.
Parameters BatchParameters(const std::vector<QueuedUpload>& batch, const std::vector<size_t>& rows);
// Marks the uploads written: stored when `changed` names their account, refused otherwise.
void MarkWritten(std::vector<QueuedUpload>& batch, const std::vector<size_t>& rows,
                 const std::vector<std::string>& changed);

} // namespace knifecase::server::postgres
