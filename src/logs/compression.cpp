#include "logs/compression.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"
#include "logs/byte_files.h"
#include "logs/bzip2_stream.h"
#include "platform/platform.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t logPieceSize = 65536;
constexpr std::size_t copyPieceSize = 32760;

// Ends a run at an interruption; never leaves the run.
struct Interrupted {};

void pause(const CompressionPacing& pacing) {
    if (pacing.pause.count() > 0) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_for(lock, pacing.stop, pacing.pause, [] { return false; });
    }
    if (pacing.stop.stop_requested()) throw Interrupted{};
}

// While it lives, the character's run is the only one: a second run waits for it.
class CharacterRun {
  public:
    CharacterRun(std::string character, std::stop_token stop) : character_(std::move(character)) {
        std::unique_lock lock(mutex);
        if (!ended.wait(lock, stop, [&] { return !running.contains(character_); })) throw Interrupted{};
        running.insert(character_);
    }
    ~CharacterRun() {
        {
            std::lock_guard lock(mutex);
            running.erase(character_);
        }
        ended.notify_all();
    }
    CharacterRun(const CharacterRun&) = delete;
    CharacterRun& operator=(const CharacterRun&) = delete;

  private:
    static inline std::mutex mutex;
    static inline std::condition_variable_any ended;
    static inline std::set<std::string> running;
    std::string character_;
};

// A file that is removed when its owner ends, unless it was kept.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        std::error_code ignored;
        if (!kept_) fs::remove(platform::filesystemPath(path_), ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    std::string path_;
    bool kept_ = false;
};

// The plain logs of the character's ascensions before the current one, lowest first.
std::vector<std::string> earlierLogs(const std::string& character, const BigInt& currentAscension) {
    const std::string prefix = character + "-";
    const std::string suffix = "-detailed.txt";
    std::vector<std::pair<BigInt, std::string>> logs;
    for (const auto& entry :
         fs::directory_iterator(platform::filesystemPath(getDirectoryFor(FolderKind::detailedLog)))) {
        std::string name = platform::pathText(entry.path().filename());
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix)) {
            continue;
        }
        std::string number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        bool plainDecimal = number.front() != '0' && std::all_of(number.begin(), number.end(),
                                                                 [](char c) { return c >= '0' && c <= '9'; });
        if (!plainDecimal || BigInt(number) >= currentAscension || !entry.is_regular_file()) continue;
        logs.emplace_back(BigInt(number), getFilePathFor(FolderKind::detailedLog, name));
    }
    std::sort(logs.begin(), logs.end());
    std::vector<std::string> paths;
    for (auto& log : logs) paths.push_back(std::move(log.second));
    return paths;
}

void writeCompressedCopy(const std::string& log, const std::string& copy, const CompressionPacing& pacing) {
    ByteFileWriter out(copy);
    Bzip2Compressor compressor([&](std::string_view piece) {
        out.write(piece);
        pause(pacing);
    });
    readFilePieces(log, logPieceSize, [&](std::string_view piece) { compressor.feed(piece); });
    compressor.finish();
    out.close();
}

// Whether the copy decompresses to exactly the log's bytes; both are read piece by piece.
bool copyMatches(const std::string& log, const std::string& copy, const CompressionPacing& pacing) {
    ByteFileReader original(log);
    bool same = true;
    std::vector<char> expected;
    Bzip2Decompressor decompressor([&](std::string_view bytes) {
        if (!same) return;
        expected.resize(bytes.size());
        same = original.read(expected.data(), expected.size()) == bytes.size() &&
               std::equal(bytes.begin(), bytes.end(), expected.begin());
    });
    readFilePieces(copy, copyPieceSize, [&](std::string_view piece) {
        decompressor.feed(piece);
        pause(pacing);
    });
    decompressor.finish();
    char more;
    return same && original.read(&more, 1) == 0;
}

void compressLog(const std::string& log, const CompressionPacing& pacing) {
    std::string target = log + ".bz2";
    if (fs::exists(platform::filesystemPath(target))) {
        consoleLine("Error: " + printed(target) + " already exists.");
        return;
    }
    consoleLine("compressing " + log);
    TemporaryFile copy(target + ".tmp");
    writeCompressedCopy(log, copy.path(), pacing);
    consoleLine("compressed " + log);
    if (!copyMatches(log, copy.path(), pacing)) {
        consoleLine("Error: compressed file is different from the original.");
        return;
    }
    platform::syncFile(copy.path());
    platform::replaceFile(copy.path(), target);
    copy.keep();
    consoleLine("compression ok, removing file " + log);
    fs::remove(platform::filesystemPath(log));
}

}  // namespace

void compressOldDetailedLogs(const std::string& character, const BigInt& currentAscension,
                             const CompressionPacing& pacing) {
    if (currentAscension <= 1) return;
    try {
        CharacterRun run(character, pacing.stop);
        for (const std::string& log : earlierLogs(character, currentAscension)) compressLog(log, pacing);
    } catch (const Interrupted&) {
        // Ended at an interruption: what was done stays, the temporary copy is gone.
    } catch (const std::exception& e) {
        consoleLine("compression error: " + failureText(e));
    }
}

}  // namespace qg
