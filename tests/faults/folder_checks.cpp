/*
 * Reads back what a run left on disk and reports damage as values that a test can compare with an
 * empty list. State files go through the program's own reader, databases through SQLite's
 * integrity check, and compressed logs through bzlib. A failure to read one file becomes an entry
 * in the result, so the search goes on to the files after it.
 */
#include "faults/folder_checks.h"

#include <bzlib.h>

#include <filesystem>
#include <fstream>

#include "platform/scratch_folder.h"
#include "state/state_files.h"
#include "storage/database.h"

namespace qg::test {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string wholeFile(const std::string& path) {
    // Opened at the end, so that tellg gives the size to allocate before the one read from the
    // start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::vector<std::string> unreadableStateFiles(const std::string& dataFolder) {
    std::vector<std::string> unreadable;
    // With the error code, a missing "state" folder gives an empty walk instead of an exception.
    std::error_code missing;
    for (const auto& file : fs::directory_iterator(dataFolder + "/state", missing)) {
        std::string name = file.path().filename().string();
        if (!name.ends_with(".state")) continue;
        try {
            stateFile(dataFolder, name);
        } catch (const std::exception& e) {
            unreadable.push_back(name + ": " + e.what());
        }
    }
    return unreadable;
}

StateMap stateFile(const std::string& dataFolder, const std::string& name) {
    // The reader is given only a name, so the folder reaches it through the environment, which is
    // set for the length of this call.
    ScopedEnvironment base("QUILLGATE_DIRECTORY", dataFolder);
    return readStateFile(name).entries();
}

std::vector<std::string> damagedDatabases(const std::string& dataFolder) {
    std::vector<std::string> damaged;
    for (const auto& file : fs::recursive_directory_iterator(dataFolder)) {
        if (file.path().extension() != ".sqlite3") continue;
        try {
            // A damaged database may answer with several rows; queryValue then gives "no single
            // value", which is not "ok" either and so is reported.
            std::string verdict = queryValue(file.path().string(), "PRAGMA integrity_check;");
            if (verdict != "ok") damaged.push_back(file.path().string() + ": " + verdict);
        } catch (const std::exception& e) {
            damaged.push_back(file.path().string() + ": " + e.what());
        }
    }
    return damaged;
}

std::string queryValue(const std::string& databasePath, const std::string& sql) {
    auto db = Database::open(databasePath);
    auto rows = dbQuery(*db, sql, {});
    if (rows.size() != 1 || rows[0].size() != 1 || !rows[0][0]) return "no single value";
    return *rows[0][0];
}

std::optional<std::string> bunzip(const std::string& compressed) {
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return std::nullopt;
    std::string out;
    char buffer[65536];
    // bzlib's field is not const, though decompression only reads the input.
    stream.next_in = const_cast<char*>(compressed.data());
    stream.avail_in = static_cast<unsigned>(compressed.size());
    int result = BZ_OK;
    while (result == BZ_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = BZ2_bzDecompress(&stream);
        out.append(buffer, sizeof buffer - stream.avail_out);
        // Input used up while the buffer still has room means nothing more can come. A full buffer
        // may hide waiting output, so the loop then goes round again.
        if (result == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // cut short
    }
    // Bytes left after the end of the stream also make it not whole.
    bool whole = result == BZ_STREAM_END && stream.avail_in == 0;
    BZ2_bzDecompressEnd(&stream);
    if (!whole) return std::nullopt;
    return out;
}

LogLines logLines(const std::string& bytes) {
    LogLines lines;
    std::size_t start = 0;
    // "a\nb\nc" gives the ended lines "a" and "b" and the unended "c"; "a\n" leaves no unended
    // line.
    for (std::size_t lf; (lf = bytes.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.ended.push_back(bytes.substr(start, lf - start));
    if (start < bytes.size()) lines.unended = bytes.substr(start);
    return lines;
}

}  // namespace qg::test
