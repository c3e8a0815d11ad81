/*
 * Formats the lines of the text logs and queues them as actions on the request's log channel.
 * Callers supply clock readings and values; a closure turns them into a line when the runner
 * executes it, and the line is then appended to a file in the running thread's log folder. Lines
 * take one of two routes: on one, an append failure reaches the runner, on the other it is printed
 * on the console. Because closures outlive the call that queued them, they own their strings.
 */
#include "logs/text_log.h"

#include <filesystem>
#include <functional>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "base/number_format.h"
#include "base/secrets.h"
#include "logs/byte_files.h"

namespace qg {
namespace {

constexpr std::string_view debugLog = "debug-log.txt";
constexpr std::string_view timingLog = "timing-log.txt";
constexpr std::string_view luaLog = "lua-log.txt";
constexpr std::string_view httpLog = "http-log.txt";
constexpr std::string_view filesLog = "files-downloaded.txt";

// One value per thread, so a LogFolderScope affects only actions run on the thread that created
// it. Empty means bare file names, resolved against the working directory.
thread_local std::string logFolder;

// Appends the line and CR LF to the log file of that bare name in this
// thread's log folder; a Failure when the file cannot be opened or written.
void appendLogLine(std::string_view fileName, std::string_view line) {
    std::string path = logFolder.empty()
                           ? std::string(fileName)
                           : (std::filesystem::path(logFolder) / std::string(fileName)).string();
    // Every line break ends in CR LF, as a text-mode write on Windows makes it.
    std::string bytes;
    bytes.reserve(line.size() + 2);
    // "a", LF, "b" is written as "a", CR LF, "b", CR LF. A CR already standing before a LF is
    // kept, so that break comes out as CR CR LF.
    for (char c : line) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    bytes += "\r\n";
    appendToFile(path, bytes);
}

using LineFn = std::function<std::string()>;

// What a queued line weighs: a unit, and one more for every logUnitBytes of the
// text it carries, so that long lines (a large form, say) bound the queue too.
std::size_t weightOf(std::size_t textBytes) { return 1 + textBytes / logUnitBytes; }

// A line whose append failures reach the runner; it carries that much text.
void queueLine(const RefType& ref, std::string_view file, std::size_t textBytes, LineFn line) {
    // The closure keeps the file name as a view, so callers must pass one with static storage, as
    // the constants above have.
    queueLogAction(
        ref, [file, line = std::move(line)] { appendLogLine(file, line()); }, weightOf(textBytes));
}

// A line whose append failures are printed after the label and go no further.
void queueCaughtLine(const RefType& ref, std::string_view file, std::string_view label, std::size_t textBytes,
                     LineFn line) {
    // The label is held as a view too and needs the same lifetime as the file name. The try block
    // also covers line(), so a failure to produce the text is reported like a failed append.
    queueLogAction(
        ref,
        [file, label, line = std::move(line)] {
            try {
                appendLogLine(file, line());
            } catch (const std::exception& e) {
                consoleLine(std::string(label) + failureText(e));
            }
        },
        weightOf(textBytes));
}

// The weight counts the message alone, not the time stamp put before it.
void queueDebugLine(const RefType& ref, UtcTime time, std::size_t textBytes, LineFn message) {
    queueCaughtLine(ref, debugLog, "log_debug_msg error:", textBytes, [time, message = std::move(message)] {
        return "[" + padRight(printUtcTime(time), 35) + "] " + message();
    });
}

// At width 8, 12.3 ms is padded with four blanks on the left, which keeps the columns aligned.
std::string durationField(UtcTime start, UtcTime end, std::size_t width) {
    return formatOneDecimal(elapsedMs(start, end), width);
}

std::string luaLine(const std::string& label, UtcTime start, UtcTime end) {
    return "[" + durationField(start, end, 8) + "ms] " + label;
}

std::string httpLine(const std::string& url, UtcTime start, UtcTime end) {
    return "[" + durationField(start, end, 8) + "ms load] " + url;
}

}  // namespace

void queueLogAction(const RefType& ref, LogAction action, std::size_t weight) {
    // Without a channel the action is dropped and never runs.
    if (ref.logChannel) ref.logChannel->put(std::move(action), weight);
}

void log_debug_msg(const RefType& ref, std::string message, const Clock& clock) {
    // The size is read first, because the next statement moves the message into the closure.
    const std::size_t bytes = message.size();
    queueDebugLine(ref, clock(), bytes, [message = std::move(message)] { return message; });
}

void appendTimingLine(const RefType& ref, std::string debugText, std::string timingLine, const Clock& clock) {
    log_debug_msg(ref, std::move(debugText), clock);
    const std::size_t bytes = timingLine.size();
    queueLine(ref, timingLog, bytes, [timingLine = std::move(timingLine)] { return timingLine; });
}

// For a URI the printed form is masked; for plain text the masking comes first and the result is
// then printed. Unlike the page-load log, these overloads mask pwd values as well.
std::string loggedForm(const Uri& uri) { return maskUriText(printed(uri), PwdMasking::mask); }
std::string loggedForm(std::string_view text) { return printed(maskUriText(text, PwdMasking::mask)); }
std::string loggedForm(const std::optional<FormParams>& params) {
    return printed(maskFormParams(params, PwdMasking::mask));
}
std::string loggedForm(const FormParams& params) { return printed(maskFormParams(params, PwdMasking::mask)); }

namespace detail {

void queueRetrievedFile(const RefType& ref, std::string x, std::string y, const Clock& clock) {
    // x is copied into the debug line here, since the closure below still needs to move it.
    log_debug_msg(ref, "retrieve file: " + x, clock);
    const std::size_t bytes = x.size() + y.size();
    queueLine(ref, filesLog, bytes, [x = std::move(x), y = std::move(y)] { return x + "  " + y; });
}

void queueTimeInterval(const RefType& ref, std::string label, UtcTime start, UtcTime end,
                       const Clock& clock) {
    const std::size_t bytes = label.size();
    // This closure copies the label and the next one takes it over, so the two cannot change
    // places as written. The stamp is a fresh clock reading, taken after the measured end.
    queueDebugLine(ref, clock(), bytes, [label, start, end] {
        return "logtime interval: " + label + " [" + durationField(start, end, 7) + "ms]";
    });
    queueLine(ref, timingLog, bytes, [label = std::move(label), start, end] {
        return "  [" + durationField(start, end, 7) + "ms] " + label + " @ " + printUtcTime(start);
    });
}

void queueLuaLogLine(const RefType& ref, std::string label, UtcTime start, UtcTime end, const Clock& clock) {
    const std::size_t bytes = label.size();
    queueDebugLine(ref, clock(), bytes,
                   [label, start, end] { return "lua-log: " + luaLine(label, start, end); });
    // A failed append to this log is printed under its own label, whereas one to the timing log
    // reaches the runner.
    queueCaughtLine(ref, luaLog, "lua_log_line error:", bytes,
                    [label = std::move(label), start, end] { return luaLine(label, start, end); });
}

void queueHttpRetrievalStart(const RefType& ref, const std::string& url, const Clock& clock) {
    // Queued before the download begins, so a download that throws leaves this line without a
    // matching "done" line.
    log_debug_msg(ref, "log-retrieval/start: " + url, clock);
}

void queueHttpRetrievalDone(const RefType& ref, std::string url, UtcTime start, UtcTime end,
                            const Clock& clock) {
    const std::size_t bytes = url.size();
    // Copies the url, which the debug closure below then takes over.
    queueLine(ref, httpLog, bytes, [url, start, end] { return httpLine(url, start, end); });
    queueDebugLine(ref, clock(), bytes, [url = std::move(url), start, end] {
        return "log-retrieval/done: " + httpLine(url, start, end);
    });
}

}  // namespace detail

std::string httpRetrievalLabel(const Uri& uri, const std::optional<FormParams>& requestParams) {
    std::string label = loggedForm(uri);
    // The list follows the URI directly, with no separator; a request without a form adds nothing.
    if (requestParams) label += loggedForm(*requestParams);
    return label;
}

// Keeps the folder that was set before, so scopes can nest. They have to end in reverse order, on
// the thread that created them.
LogFolderScope::LogFolderScope(std::string folder) : previous_(std::exchange(logFolder, std::move(folder))) {}
LogFolderScope::~LogFolderScope() { logFolder = std::move(previous_); }

}  // namespace qg
