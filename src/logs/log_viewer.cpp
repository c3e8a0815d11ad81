/*
 * Builds the two logs pages: a table of the logs in the folder, or the turn summary of one log.
 * File names are taken apart by parseLogFileName for the listing, whose links carry
 * "name-ascension"; logNameFromQuery turns such a link's query back into the name that logPage
 * completes to a file path. Either form of a log, plain or compressed, is fed in pieces to one
 * DetailedLogReader, whose summary lines become the page.
 */
#include "logs/log_viewer.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/failure.h"
#include "base/form.h"
#include "base/literal.h"
#include "base/pattern.h"
#include "logs/byte_files.h"
#include "logs/decompressed_file.h"
#include "logs/detailed_log_reader.h"
#include "platform/platform.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t pieceSize = 65536;

// Each character found in `characters` gives way to the string at the same position in `by`, so
// `by` needs an entry for each of them. Replacements are not scanned again: the "&" of a new
// "&lt;" stays as it is.
std::string replaced(std::string_view text, std::string_view characters, const std::vector<std::string>& by) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        std::size_t which = characters.find(c);
        if (which == std::string_view::npos)
            out += c;
        else
            out += by[which];
    }
    return out;
}

std::string escapedLine(std::string_view line) { return replaced(line, "<>", {"&lt;", "&gt;"}); }
std::string escapedName(std::string_view name) { return replaced(name, "&<>", {"&amp;", "&lt;", "&gt;"}); }

// The name as it stands in a link: percent-encoded, its full stops too, since
// the logs page takes the name only up to the first full stop.
std::string linkedName(std::string_view name) { return replaced(urlEncode(name), ".", {"%2E"}); }

std::string link(const LogFileEntry& entry) {
    std::string ascension = entry.ascension.str();
    std::string a = "<a href=\"custom-logs?which=" + linkedName(entry.character) + "-" + ascension + "\">" +
                    ascension + "</a>";
    return entry.compressed ? "<small>" + a + "</small>" : a;
}

std::string listingPage() {
    std::vector<LogFileEntry> logs;
    for (const auto& file :
         fs::directory_iterator(platform::filesystemPath(getDirectoryFor(FolderKind::detailedLog)))) {
        if (auto entry = parseLogFileName(platform::pathText(file.path().filename())))
            logs.push_back(std::move(*entry));
    }
    // Puts a character's logs next to each other, which the grouping below relies on, with the
    // highest ascension first. A log present both plain and compressed has two equal entries,
    // which keep the order the folder gave them.
    std::stable_sort(logs.begin(), logs.end(), [](const LogFileEntry& a, const LogFileEntry& b) {
        return a.character != b.character ? a.character < b.character : a.ascension > b.ascension;
    });
    std::string page = "<html><table>\n";
    // Each round makes one table row: `end` runs to the first log of another character, where the
    // next round starts.
    for (std::size_t start = 0; start < logs.size();) {
        std::string links = link(logs[start]);
        std::size_t end = start + 1;
        for (; end < logs.size() && logs[end].character == logs[start].character; ++end)
            links += ", " + link(logs[end]);
        page += "<tr><td>" + escapedName(logs[start].character) + "</td><td>" + links + "</td></tr>\n";
        start = end;
    }
    return page + "</table></html>";
}

// The pieces arrive in this thread although another one decompresses, so the reader needs no lock.
void readCompressed(const std::string& path, DetailedLogReader& reader) {
    readDecompressedFile(path, [&](std::string_view bytes) { reader.feed(bytes); });
}

void readPlain(ByteFileReader& file, DetailedLogReader& reader) {
    std::vector<char> buffer(pieceSize);
    while (std::size_t count = file.read(buffer.data(), buffer.size())) reader.feed({buffer.data(), count});
}

std::string logPage(const std::string& name) {
    DetailedLogReader reader(LineEnds::crlf);
    std::string compressedPath = getFilePathFor(FolderKind::detailedLog, name + "-detailed.txt.bz2");
    std::optional<ByteFileReader> plain;
    // The compressed copy is preferred when it exists. Otherwise `plain` holds the opened log, and
    // an empty `plain` below means that the copy is to be read.
    if (!fs::is_regular_file(platform::filesystemPath(compressedPath))) {
        try {
            plain.emplace(getFilePathFor(FolderKind::detailedLog, name + "-detailed.txt"));
        } catch (const Failure&) {
            // The compression may have put the copy in its place just now.
            if (!fs::is_regular_file(platform::filesystemPath(compressedPath))) throw;
        }
    }
    if (plain)
        readPlain(*plain, reader);
    else
        readCompressed(compressedPath, reader);

    std::string page = "<html><pre>";
    bool first = true;
    // finish() gives the lines without line feeds, so they are put between the lines and none
    // follows the last.
    for (const std::string& line : reader.finish()) {
        if (!first) page += '\n';
        first = false;
        page += escapedLine(line);
    }
    return page + "</pre></html>";
}

}  // namespace

// "a-b-12-detailed.txt.bz2" gives character "a-b", ascension 12 and compressed: the first group
// takes as much as it can, so only the last number before "-detailed" is the ascension.
std::optional<LogFileEntry> parseLogFileName(std::string_view name) {
    static const Pattern listing("^(.+)-([0-9]+)-detailed(.txt|.txt.bz2)$");
    auto matches = listing.matchAll(name);
    if (matches.size() != 1) return std::nullopt;
    const MatchGroups& groups = matches.front();
    // The full stops in the pattern match any character, so a name ending in "-detailed_txt" gets
    // this far and is turned away here.
    if (groups.at(2) != ".txt" && groups.at(2) != ".txt.bz2") return std::nullopt;
    // Decimal whatever zeros lead it: "010" is ascension 10.
    auto ascension = readAsMaybe<BigInt>(groups.at(1));
    if (!ascension) return std::nullopt;
    return LogFileEntry{groups.at(0), std::move(*ascension), groups.at(2) == ".txt.bz2"};
}

// The value ends at the first full stop, so "which=a%2Eb-12" gives "a.b-12", while a bare full
// stop would cut the name short.
std::optional<std::string> logNameFromQuery(std::string_view query) {
    static const Pattern which("which=([^.]+)");
    auto matches = which.matchAll(query);
    if (matches.size() != 1 || matches.front().size() != 1) return std::nullopt;
    std::string name = urlDecode(matches.front().front());
    // Looked for after decoding, so that "a%2Fb", which becomes "a/b", is refused as well: the
    // name goes into a file path and must not name another folder or drive.
    if (name.find_first_of("/\\:") != std::string::npos) return std::nullopt;
    return name;
}

std::string customLogsPage(const std::optional<std::string>& logName) {
    return logName ? logPage(*logName) : listingPage();
}

}  // namespace qg
