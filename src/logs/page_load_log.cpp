/*
 * Turns one fetched page into a LogItem and writes that item out in two shapes, a database row and
 * a detailed-log line. The entry point checks the state and the session id, packs its arguments
 * into the item and passes it on with the log's file name. Row and entry are both built as
 * finished text in the calling thread, so the work queued for other threads holds no reference to
 * the item. Masking happens during that conversion; the item itself still carries the unmasked
 * addresses and parameters.
 */
#include "logs/page_load_log.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/failure.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "logs/detailed_log_file.h"
#include "logs/text_log.h"
#include "session/session_id.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

std::string sessionEntry(const StateRef& state, std::string_view name) {
    auto value = getStateValue(state, "session", name);
    if (!value) throw UserError("the session state has no \"" + std::string(name) + "\" entry");
    return *value;
}

// An address as the page-load log keeps it: its printed text, secrets masked.
std::string urlText(const Uri& uri) { return maskUriText(printed(uri), PwdMasking::keep); }

// An absent form stays absent, whereas a form without fields gives the printed text of an empty
// list.
std::optional<std::string> parameterText(const OptionalForm& parameters) {
    if (!parameters) return std::nullopt;
    return printed(maskFormParams(*parameters, PwdMasking::keep));
}

// Wrapping the tuple in an optional prints a loaded state as a present value, the counterpart of
// "Nothing". This form carries five sets, while stateText keeps three.
std::string printedState(const StateHolder& state) {
    if (!state) return "Nothing";
    return printed(std::optional(
        std::tie(state->request, state->session, state->character, state->ascension, state->day)));
}

// The request as the log sees it: the state snapshot in place of its holder.
RefType withStateSnapshot(const RefType& ref, const StateHolder& state) {
    // Only the copy gets the new holder; the caller's record keeps pointing at its own.
    RefType snapshot = ref;
    snapshot.stateRef = std::make_shared<StateHolder>(state);
    return snapshot;
}

}  // namespace

void logTurnData(const RefType& ref, std::string statusBefore, LocalTime time, StateHolder stateBefore,
                 Uri requestedUrl, OptionalForm parameters, Uri retrievedUrl, std::string pageText,
                 std::string statusAfter, StateHolder stateAfter) {
    logTimeInterval(ref, "log turn data: " + loggedForm(retrievedUrl), [&] {
        // A copy, because stateAfter itself is moved into the item further down. The lookups that
        // can throw all come before logPageLoad, and a throw here also keeps logTimeInterval from
        // queueing its lines.
        auto snapshot = std::make_shared<StateHolder>(stateAfter);
        std::string character = sessionEntry(snapshot, "character");
        std::string ascension = sessionEntry(snapshot, "ascension number");
        auto sessionId = sessionIdFromCookie(ref.connection.cookie);
        if (!sessionId) throw UserError("the request has no session id for the page-load log");
        // The values follow the order of LogItem's members, not of this function's parameters. The
        // two statuses share a type, as do the two states, so a swap would still compile.
        LogItem item{std::move(time),         std::move(statusBefore), std::move(statusAfter),
                     std::move(stateBefore),  std::move(stateAfter),   std::move(*sessionId),
                     std::move(requestedUrl), std::move(parameters),   std::move(retrievedUrl),
                     std::move(pageText)};
        logPageLoad(ref, detailedLogName(character, ascension), item);
    });
}

void logPageLoad(const RefType& ref, const std::string& fileName, const LogItem& item) {
    log_debug_msg(ref, "writing log: " + fileName);
    // A database that cannot be opened (a damaged file, say) must not silence the
    // detailed log: its entry is queued first, and then the failure passes on.
    std::exception_ptr rowFailure;
    try {
        // The row is computed as the callback is created, so the callback owns it and may run
        // after the item is gone.
        ref.sessionData.withAscensionLogDb(
            withStateSnapshot(ref, item.stateAfter),
            [row = pageLoadRow(item)](Database& db) { dbExec(db, insertPageLoadSql, row); });
    } catch (...) {
        rowFailure = std::current_exception();
    }
    std::string entry = detailedLogEntry(item);
    // Measured before the entry is moved away: 10000 bytes weigh 1 + 10000 / 4096 = 3 units.
    const std::size_t weight = 1 + entry.size() / logUnitBytes;
    queueLogAction(
        ref,
        [fileName, entry = std::move(entry)] {
            appendDetailedLogEntry(getFilePathFor(FolderKind::detailedLog, fileName), entry);
        },
        weight);
    if (rowFailure) std::rethrow_exception(rowFailure);
}

std::string detailedLogEntry(const LogItem& item) {
    LogEntry entry{
        {"time", printLocalTime(item.time)},
        {"type", printed("page load")},
        {"status", printed(item.statusBefore)},
        {"state", printedState(item.stateBefore)},
        {"session id", printed(item.sessionId)},
        {"requested url", urlText(item.requestedUrl)},
        {"parameters", printed(maskFormParams(item.parameters, PwdMasking::keep))},
        {"retrieved url", urlText(item.retrievedUrl)},
        {"page text", printed(item.pageText)},
    };
    return printed(entry);
}

// The order must match the column list of insertPageLoadSql, since values are bound by position.
SqlParams pageLoadRow(const LogItem& item) {
    return {printLocalTime(item.time),  item.statusBefore,
            item.statusAfter,           stateText(item.stateBefore),
            stateText(item.stateAfter), item.sessionId,
            urlText(item.requestedUrl), parameterText(item.parameters),
            urlText(item.retrievedUrl), item.pageText};
}

std::optional<std::string> stateText(const StateHolder& state) {
    if (!state) return std::nullopt;
    using NamedSet = std::pair<std::string, const StateSet&>;
    // The pairs refer to the state's sets without copying them; the list is printed and dropped
    // within this statement.
    return printed(std::vector<NamedSet>{
        {"character", state->character}, {"ascension", state->ascension}, {"day", state->day}});
}

}  // namespace qg
