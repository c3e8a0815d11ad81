/*
 * Finds a data file's address in the environment, downloads the file and cuts its text into rows.
 * load_data_file runs downloadDataFile for the mirror and, if need be, again for the source. The
 * address is resolved inside each attempt, so an unset mirror setting also leads on to the source.
 */
#include "gamedata/data_sources.h"

#include "base/console.h"
#include "base/environment.h"
#include "base/failure.h"

namespace qg {

DataFileSettings stoppableUpdate(std::stop_token stop) {
    DataFileSettings settings;
    settings.download = stoppableDownload(std::move(stop));
    return settings;
}

Uri resolveAddress(const DataAddress& address) {
    std::string setting(address.setting);
    std::optional<std::string> base = getEnvironmentSetting(setting);
    if (!base) throw Failure("the address setting " + setting + " is not set");
    // Joined without a separator, so a folder setting must bring its own final "/": "/data/" and
    // "items.txt" give "/data/items.txt". With an empty file name the setting is the whole
    // address.
    std::string text = *base + std::string(address.fileName);
    std::optional<Uri> uri = Uri::parseAbsolute(text);
    if (!uri) throw Failure("the address setting " + setting + " gives no absolute address: " + text);
    return *uri;
}

std::string downloadDataFile(const DataAddress& address, const Downloader& download) {
    Uri uri = resolveAddress(address);
    DownloadAnswer answer = download(uri);
    if (answer.status < 200 || answer.status > 299)
        throw Failure("status " + std::to_string(answer.status) + " from " + uri.toString());
    return std::move(answer.body);
}

std::string load_data_file(const DataFile& file, const Downloader& download) {
    try {
        return downloadDataFile(file.mirror, download);
    } catch (const DownloadStopped&) {
        // This handler must come before the general one, which would print the stop as a failure
        // and go on to a second download.
        throw;
    } catch (const std::exception& e) {
        consoleLine("load_data_file exception: " + failureText(e));
    }
    return downloadDataFile(file.source, download);
}

std::vector<Row> kolmafiaRows(std::string_view text) {
    std::vector<std::string_view> lines = splitLines(text);
    if (lines.empty()) throw Failure("the data file is empty: it has no header line");
    std::vector<Row> rows;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i].front() != '#') rows.push_back(splitRow(lines[i]));
    return rows;
}

}  // namespace qg
