#pragma once
// The five text logs and the timers. No caller writes a log file: every line is
// an action on the request's log channel, run in order by the log-action runner
// (logs/log_runner.h), which opens the file, appends the line and CR LF, and
// closes it. Clock readings are taken in the caller's thread; the rest of a line
// is produced when its action runs. URIs and parameter lists printed here have
// their secrets masked; a caller of log_debug_msg masks what it passes.
//
// A record without a log channel logs nothing.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/form.h"
#include "base/time.h"
#include "base/uri.h"
#include "session/ref_type.h"

namespace qg {

// Puts the action at the end of the record's log channel and returns, at once
// unless the log runner is far behind (logChannelBudget). An action that
// carries much text weighs a unit for every logUnitBytes of it.
void queueLogAction(const RefType& ref, LogAction action, std::size_t weight = 1);
inline constexpr std::size_t logUnitBytes = 4096;
// What the log channel may hold before its producers wait: some thousands of
// lines, or some megabytes of page-load entries.
inline constexpr std::size_t logChannelBudget = 4096;

// One line "[%-35s] %s" (the printed UTC time now, the message) in "debug-log.txt";
// a failure of the append is printed as "log_debug_msg error:" and its text.
void log_debug_msg(const RefType& ref, std::string message, const Clock& clock = utcNow);

// The debug line, then the timing line in "timing-log.txt" (its failure reaches the runner).
void appendTimingLine(const RefType& ref, std::string debugText, std::string timingLine,
                      const Clock& clock = utcNow);

// The value's masked printed form, as logTime and logRetrievedFile show it.
std::string loggedForm(const Uri& uri);
std::string loggedForm(std::string_view text);
std::string loggedForm(const std::optional<FormParams>& params);
std::string loggedForm(const FormParams& params);

// "logtime url: " + value in the debug log, "label: value" in the timing log.
template <class T>
void logTime(const RefType& ref, const std::string& label, const T& value, const Clock& clock = utcNow) {
    std::string shown = loggedForm(value);
    appendTimingLine(ref, "logtime url: " + shown, label + ": " + shown, clock);
}

// The HTTP log's text for a fetch: the masked URI, then, when the request
// carried a form, its masked parameters as a printed list.
std::string httpRetrievalLabel(const Uri& uri, const std::optional<FormParams>& requestParams);

namespace detail {
// The lines that the operations below queue, once their action has returned.
void queueRetrievedFile(const RefType& ref, std::string x, std::string y, const Clock& clock);
void queueTimeInterval(const RefType& ref, std::string label, UtcTime start, UtcTime end, const Clock& clock);
void queueLuaLogLine(const RefType& ref, std::string label, UtcTime start, UtcTime end, const Clock& clock);
void queueHttpRetrievalStart(const RefType& ref, const std::string& url, const Clock& clock);
void queueHttpRetrievalDone(const RefType& ref, std::string url, UtcTime start, UtcTime end,
                            const Clock& clock);

// Runs the action between two clock readings and hands them to `done`, which
// is not called when the action fails; gives the action's result.
template <class F, class Done>
decltype(auto) timed(F&& action, const Clock& clock, Done&& done) {
    UtcTime start = clock();
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        std::forward<F>(action)();
        done(start, clock());
    } else {
        auto result = std::forward<F>(action)();
        done(start, clock());
        return result;
    }
}
}  // namespace detail

// "retrieve file: " + x in the debug log; x, two blanks and y in "files-downloaded.txt".
template <class X, class Y>
void logRetrievedFile(const RefType& ref, const X& x, const Y& y, const Clock& clock = utcNow) {
    detail::queueRetrievedFile(ref, loggedForm(x), loggedForm(y), clock);
}

// Runs the action and gives its result; then "logtime interval: %s [%7.1fms]"
// in the debug log and "  [%7.1fms] %s @ %s" (duration, label, start) in the timing log.
template <class F>
decltype(auto) logTimeInterval(const RefType& ref, std::string label, F&& action,
                               const Clock& clock = utcNow) {
    return detail::timed(std::forward<F>(action), clock, [&](UtcTime start, UtcTime end) {
        detail::queueTimeInterval(ref, std::move(label), start, end, clock);
    });
}

// Runs the action and gives its result; then "[%8.1fms] %s" in "lua-log.txt"
// (a failure printed as "lua_log_line error:") and "lua-log: " + that line in the debug log.
template <class F>
decltype(auto) lua_log_line(const RefType& ref, std::string label, F&& action, const Clock& clock = utcNow) {
    return detail::timed(std::forward<F>(action), clock, [&](UtcTime start, UtcTime end) {
        detail::queueLuaLogLine(ref, std::move(label), start, end, clock);
    });
}

// Runs the download of the URI and gives its result. The url is the text of
// httpRetrievalLabel: "log-retrieval/start: " + url goes to the debug log before
// the download; after it, "[%8.1fms load] %s" to "http-log.txt" and
// "log-retrieval/done: " + that line to the debug log.
template <class F>
decltype(auto) logHttpRetrieval(const RefType& ref, const Uri& uri,
                                const std::optional<FormParams>& requestParams, F&& action,
                                const Clock& clock = utcNow) {
    std::string url = httpRetrievalLabel(uri, requestParams);
    detail::queueHttpRetrievalStart(ref, url, clock);
    return detail::timed(std::forward<F>(action), clock, [&](UtcTime start, UtcTime end) {
        detail::queueHttpRetrievalDone(ref, std::move(url), start, end, clock);
    });
}

// While it lives, the logging actions that this thread runs append to files in
// the folder (the working directory when empty). The log-action runner holds one.
class LogFolderScope {
  public:
    explicit LogFolderScope(std::string folder);
    ~LogFolderScope();
    LogFolderScope(const LogFolderScope&) = delete;
    LogFolderScope& operator=(const LogFolderScope&) = delete;

  private:
    std::string previous_;
};

}  // namespace qg
