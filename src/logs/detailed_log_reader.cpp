/*
 * Turns the lines of a detailed log into records and, at the end, into summary lines. Pieces fed
 * to the reader go through lines_, which calls back line() for each line; recordOf then picks the
 * entry's values, parses the status JSON, writes the trace and gives a record or nothing. Records
 * gather in records_ until finish() takes the last line and passes them to summarizeTurns, so
 * finish() comes after the last feed(). Status JSON that does not fit throws, while a needed field
 * that is missing or does not read only leaves the entry without a record.
 */
#include "logs/detailed_log_reader.h"

#include <cmath>

#include "base/console.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/literal.h"
#include "base/time.h"
#include "logs/log_lines.h"
#include "logs/text_log.h"

namespace qg {
namespace {

// The first pair with the key wins when a key is repeated. The pointer leads into the entry, so it
// is good only while the entry lives unchanged.
const std::string* valueOf(const LogEntry& entry, std::string_view key) {
    for (const auto& [name, value] : entry) {
        if (name == key) return &value;
    }
    return nullptr;
}

// A zoned time as the writer prints it, "2011-05-01 12:00:00.5 CEST", read and
// given back in its printed form; the zone is any non-empty rest of the text.
std::optional<std::string> readZonedTime(std::string_view text) {
    // In "2011-05-01 12:00:00.5 CEST" the spaces are at 10 and 21, so the first 21 characters are
    // read as a time and "CEST" is the zone. The clock reading is parsed as if it were UTC only to
    // check it and print it evenly; it is not converted between zones.
    std::size_t dateEnd = text.find(' ');
    std::size_t timeEnd = dateEnd == std::string_view::npos ? dateEnd : text.find(' ', dateEnd + 1);
    if (timeEnd == std::string_view::npos || timeEnd + 1 == text.size()) return std::nullopt;
    auto time = readUtcTime(std::string(text.substr(0, timeEnd)) + " UTC");
    if (!time) return std::nullopt;
    std::string shown = printUtcTime(*time);
    shown.resize(shown.size() - 3);  // in place of "UTC"
    return shown.append(text.substr(timeEnd + 1));
}

// Nothing stands both for a missing key and for a value that does not read as T; callers cannot
// tell the two apart.
template <class T>
std::optional<T> readValue(const LogEntry& entry, std::string_view key) {
    const std::string* value = valueOf(entry, key);
    return value ? readAsMaybe<T>(*value) : std::nullopt;
}

// Unlike the fields read by readValue, a URL is stored as its bare text, not as a printed literal.
std::optional<Uri> readUrl(const LogEntry& entry, std::string_view key) {
    const std::string* value = valueOf(entry, key);
    return value ? Uri::parseReference(*value) : std::nullopt;
}

[[noreturn]] void statusMismatch(std::string_view what) {
    throw Failure("the status in the detailed log does not match: " + std::string(what));
}

// The reference leads into the JSON document, which must outlive it.
const JsonValue& member(const JsonValue& object, std::string_view name) {
    const JsonValue* value = jsonMember(object, name);
    if (!value) statusMismatch("no member \"" + std::string(name) + "\"");
    return *value;
}

const JsonValue& objectMember(const JsonValue& object, std::string_view name) {
    const JsonValue& value = member(object, name);
    if (!isJsonObject(value)) statusMismatch("\"" + std::string(name) + "\" is no object");
    return value;
}

std::string stringMember(const JsonValue& object, std::string_view name) {
    auto text = jsonString(member(object, name));
    if (!text) statusMismatch("\"" + std::string(name) + "\" is no string");
    return *text;
}

// Checks the "status" object at once, so a document without it fails here, before a caller looks
// for single members.
JsonDocument parseStatus(std::string_view status) {
    auto document = parseJson(status);
    if (!document || !isJsonObject(*document)) statusMismatch("it is no JSON object");
    objectMember(*document, "status");
    return std::move(*document);
}

// A number with a fraction is cut to its whole part; the game sends whole numbers.
BigInt turnsThisRunOf(const JsonDocument& status) {
    const JsonValue& turns = member(objectMember(status, "status"), "turnsthisrun");
    // The integer forms are tried first because a double holds whole numbers exactly only up to
    // 2^53. A 12.7 reaches the double case and gives 12; a string "12" falls through to the text
    // case.
    if (turns.IsInt64()) return turns.GetInt64();
    if (turns.IsUint64()) return turns.GetUint64();
    if (turns.IsNumber()) return BigInt(std::trunc(turns.GetDouble()));
    auto text = jsonString(turns);
    auto number = text ? readAsMaybe<BigInt>(*text) : std::nullopt;
    if (!number) statusMismatch("\"turnsthisrun\" is no whole number");
    return *number;
}

std::pair<std::string, std::string> lastAdventureOf(const JsonDocument& status) {
    const JsonValue& lastAdventure = objectMember(objectMember(status, "status"), "lastadv");
    return {stringMember(lastAdventure, "name"), stringMember(lastAdventure, "link")};
}

// The address's secrets (pwd among them) are masked, as on every console line.
std::string traceLine(std::int64_t lineNumber, const std::optional<BigInt>& turns,
                      const std::optional<Uri>& url, const std::optional<std::string>& time) {
    return "(" + printed(lineNumber) + "," + printed(turns) + "," +
           (url ? "Just " + loggedForm(*url) : "Nothing") + "," + (time ? "Just " + *time : "Nothing") + ")";
}

[[noreturn]] void entryMismatch(std::int64_t lineNumber) {
    throw Failure("line " + std::to_string(lineNumber) + " of the detailed log does not match an entry");
}

std::optional<LogRecord> recordOf(std::int64_t lineNumber, const LogEntry& entry) {
    const std::string* timeValue = valueOf(entry, "time");
    auto time = timeValue ? readZonedTime(*timeValue) : std::nullopt;
    auto status = readValue<std::string>(entry, "status");
    auto requestedUrl = readUrl(entry, "requested url");
    auto retrievedUrl = readUrl(entry, "retrieved url");
    auto parameters = readValue<std::optional<FormParams>>(entry, "parameters");
    auto pageText = readValue<std::string>(entry, "page text");

    // Kept beyond the block so that the last adventure can be read from the same document without
    // parsing the status again.
    std::optional<JsonDocument> statusJson;
    std::optional<BigInt> turns;
    if (status) {
        statusJson = parseStatus(*status);
        turns = turnsThisRunOf(*statusJson);
    }
    // A record needs these five fields and a page text other than this exact reply. The time is
    // not needed: it only goes into the trace.
    bool givesRecord = !(pageText && *pageText == "no|in a fight") && status && requestedUrl && parameters &&
                       retrievedUrl && pageText;
    // Written before the early return, so lines that give no record are traced too. A status that
    // does not fit has thrown by now and leaves no trace line.
    consoleLine(traceLine(lineNumber, turns, requestedUrl, time));
    if (!givesRecord) return std::nullopt;
    // turns and statusJson are set whenever status is, which givesRecord has checked. "lastadv" is
    // looked up only here, so a bad one fails the reading only for an entry that gives a record.
    return LogRecord{std::move(*turns), std::move(*requestedUrl), std::move(*parameters),
                     lastAdventureOf(*statusJson)};
}

}  // namespace

LogEntry readLogEntry(std::string_view line) {
    auto entry = readLogEntryLine(line);
    if (!entry) throw Failure("a line of the detailed log does not match an entry");
    return std::move(*entry);
}

std::optional<LogRecord> readLogRecord(std::int64_t lineNumber, std::string_view line) {
    auto entry = readLogEntryLine(line);
    if (!entry) entryMismatch(lineNumber);
    return recordOf(lineNumber, *entry);
}

BigInt statusTurnsThisRun(std::string_view status) { return turnsThisRunOf(parseStatus(status)); }

std::pair<std::string, std::string> statusLastAdventure(std::string_view status) {
    return lastAdventureOf(parseStatus(status));
}

// The callback holds this object's address. It is first called from feed() or finish(), when the
// members declared after lines_ are built as well.
DetailedLogReader::DetailedLogReader(LineEnds ends)
    : lines_(ends, [this](std::string_view line, bool terminated) { this->line(line, terminated); }) {}

void DetailedLogReader::feed(std::string_view piece) { lines_.feed(piece); }

void DetailedLogReader::line(std::string_view line, bool terminated) {
    // Counted before the line is read, so the first line is 1 and lines without a record keep
    // their number in traces and failures.
    ++lineNumber_;
    auto entry = readLogEntryLine(line);
    if (!entry) {
        if (!terminated) return;  // torn by a kill mid-write
        entryMismatch(lineNumber_);
    }
    if (auto record = recordOf(lineNumber_, *entry)) records_.push_back(std::move(*record));
}

std::vector<std::string> DetailedLogReader::finish() {
    // Must come before the count: a last line without its line feed is handed on only here and may
    // still add a record.
    lines_.finish();
    consoleLine("parsed length OK: " + std::to_string(records_.size()));
    return summarizeTurns(records_);
}

std::vector<std::string> parseDetailedLog(std::string_view text) {
    DetailedLogReader reader;
    reader.feed(text);
    return reader.finish();
}

}  // namespace qg
