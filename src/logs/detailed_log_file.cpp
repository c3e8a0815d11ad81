#include "logs/detailed_log_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/failure.h"
#include "base/literal.h"
#include "logs/byte_files.h"
#include "platform/platform.h"

namespace qg {
namespace {

namespace fs = std::filesystem;

// Where the last line of a file of that size begins: just after its last line
// feed before `size`, searched backwards piece by piece.
std::uintmax_t lastLineStart(std::ifstream& in, const std::string& path, std::uintmax_t size) {
    constexpr std::uintmax_t pieceSize = 65536;
    std::string piece;
    for (std::uintmax_t end = size; end > 0;) {
        std::uintmax_t begin = end > pieceSize ? end - pieceSize : 0;
        piece.resize(end - begin);
        in.seekg(static_cast<std::streamoff>(begin));
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!in) throw Failure(path + ": cannot read its end");
        if (auto lf = piece.rfind('\n'); lf != std::string::npos) return begin + lf + 1;
        end = begin;
    }
    return 0;
}

// How much of a torn last line stays: all of it when it reads as an entry;
// all but its final CR when it reads without it, as a log written with CR LF
// and torn between the two leaves it; otherwise nothing.
std::size_t keptOfTornLine(std::string_view line) {
    if (readLogEntryLine(line)) return line.size();
    if (line.ends_with('\r') && readLogEntryLine(line.substr(0, line.size() - 1))) return line.size() - 1;
    return 0;
}

// What must go before the next entry of the log at path: nothing, or the line
// feed that its torn last line lacks. A torn line that does not read is cut off.
std::string mendTornEnd(const std::string& path) {
    std::error_code error;
    std::uintmax_t size = fs::file_size(platform::filesystemPath(path), error);
    if (error || size == 0) return {};  // a new log, or one the append will fail on
    // A log that can't be read is not appended to: an entry put after a torn
    // line it could not see would make the whole log unreadable.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure(path + ": cannot be read");
    char last = '\n';
    in.seekg(static_cast<std::streamoff>(size - 1));
    if (!in.get(last)) throw Failure(path + ": cannot read its end");
    if (last == '\n') return {};
    std::uintmax_t start = lastLineStart(in, path, size);
    std::string line(size - start, '\0');
    in.seekg(static_cast<std::streamoff>(start));
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    if (!in) throw Failure(path + ": cannot read its end");
    std::uintmax_t kept = start + keptOfTornLine(line);
    if (kept < size) {
        in.close();
        fs::resize_file(platform::filesystemPath(path), kept, error);
        if (error) throw Failure(path + ": " + error.message());
    }
    return kept > start ? "\n" : "";
}

}  // namespace

std::string detailedLogName(std::string_view character, std::string_view ascension) {
    return std::string(character) + "-" + std::string(ascension) + "-detailed.txt";
}

std::optional<LogEntry> readLogEntryLine(std::string_view line) { return readAsMaybe<LogEntry>(line); }

void appendDetailedLogEntry(const std::string& path, std::string_view entry) {
    std::string bytes = mendTornEnd(path);
    bytes.append(entry);
    bytes += '\n';
    appendToFile(path, bytes);  // the whole entry in one write
}

}  // namespace qg
