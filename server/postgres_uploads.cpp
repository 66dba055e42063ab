// Planning the uploads written together.
#include "server/postgres_uploads.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace knifecase::server::postgres {
namespace {

// What tells the uploads of one account under one claim apart: only the latest received needs writing.
auto AccountAndClaim(const QueuedUpload& upload) {
    // The tuple holds references into the upload, so it may be used only while that upload lives.
    // The account comes first and therefore leads the sort order.
    const Parameters& p = upload.parameters;
    return std::tie(p[0], p[2], p[3], p[4]);
}

// A missing order of receipt counts as 0, behind positive ones; text that is no number makes stoll
// throw.
std::int64_t OrderOf(const QueuedUpload& upload) {
    return std::stoll(upload.parameters[5].value_or("0"));
}

// "$1" becomes "$(1 + shift)", and so on.
std::string ShiftParameters(const std::string& sql, size_t shift) {
    std::string shifted;
    for (size_t at = 0; at < sql.size(); ++at) {
        shifted += sql[at];
        if (sql[at] != '$') continue;
        // The digits are read as a whole: with a shift of 6, "$12" becomes "$18", not "$7"
        // followed by "2".
        size_t end = at + 1;
        while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end])))
            ++end;
        shifted += std::to_string(std::stoul(sql.substr(at + 1, end - at - 1)) + shift);
        at = end - 1;
    }
    return shifted;
}

} // namespace

UploadPlan PlanUploads(std::vector<QueuedUpload>& batch, std::chrono::steady_clock::time_point late,
                       const std::string& lateError) {
    std::vector<size_t> order(batch.size());
    for (size_t at = 0; at < order.size(); ++at)
        order[at] = at;
    // Uploads with equal keys become neighbours, the latest received first. With account b
    // received 5th, then a 3rd and a 7th, the order is 2, 1, 0, which gives latest {2, 0} and
    // latestOf {0, 2, 2}.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        auto keyA = AccountAndClaim(batch[a]);
        auto keyB = AccountAndClaim(batch[b]);
        return keyA < keyB || (keyA == keyB && OrderOf(batch[a]) > OrderOf(batch[b]));
    });
    UploadPlan plan{{}, std::vector<size_t>(batch.size())};
    for (size_t at : order) {
        if (batch[at].queued < late) {
            batch[at].error = lateError;
            // Pointing at itself keeps AnswerOlder from overwriting this error.
            plan.latestOf[at] = at;
            continue;
        }
        if (plan.latest.empty() || AccountAndClaim(batch[plan.latest.back()]) != AccountAndClaim(batch[at]))
            plan.latest.push_back(at);
        plan.latestOf[at] = plan.latest.back();
    }
    return plan;
}

// Call this once the outcomes of the planned uploads are set, since it copies them as they stand.
void AnswerOlder(std::vector<QueuedUpload>& batch, const UploadPlan& plan) {
    for (size_t at = 0; at < batch.size(); ++at) {
        if (plan.latestOf[at] == at) continue;
        batch[at].result = batch[plan.latestOf[at]].result;
        batch[at].error = batch[plan.latestOf[at]].error;
    }
}

std::string BatchUploadSql(size_t rows) {
    const std::string single = Sql(Statement::UploadRecord);
    // Adding 8 stops at the opening parenthesis, so the row keeps both of its own. Row 2 then
    // starts at $13.
    size_t values = single.find(" VALUES (") + 8;
    size_t conflict = single.find(" ON CONFLICT");
    const std::string row = single.substr(values, conflict - values);
    std::string sql = single.substr(0, values);
    for (size_t at = 0; at < rows; ++at)
        sql += (at ? ", " : "") + ShiftParameters(row, at * uploadParameters);
    return sql + single.substr(conflict) + " RETURNING id";
}

// The rows must follow the numbering of BatchUploadSql, with exactly uploadParameters values from
// each upload.
Parameters BatchParameters(const std::vector<QueuedUpload>& batch, const std::vector<size_t>& rows) {
    Parameters parameters;
    parameters.reserve(rows.size() * uploadParameters);
    for (size_t at : rows)
        parameters.insert(parameters.end(), batch[at].parameters.begin(), batch[at].parameters.end());
    return parameters;
}

void MarkWritten(std::vector<QueuedUpload>& batch, const std::vector<size_t>& rows,
                 const std::vector<std::string>& changed) {
    for (size_t at : rows) {
        // RETURNING names just the rows inserted or updated, so an absent id means the write was
        // refused.
        bool stored = std::find(changed.begin(), changed.end(), *batch[at].parameters[0]) != changed.end();
        batch[at].result = stored ? WriteResult::Stored : WriteResult::Refused;
    }
}

} // namespace knifecase::server::postgres
