#pragma once
// Where each game data file comes from, and how it is fetched: the mirror
// first, its publisher's own address when the mirror fails. Every address is
// an environment setting, read afresh at each download; none has a default.
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/data_download.h"
#include "gamedata/text_lines.h"

namespace qg {

// What an update works on: the cache folder (relative to the working
// directory; the program never creates it) and the way files are downloaded.
struct DataFileSettings {
    std::string folder = "cache/data";
    Downloader download = [](const Uri& uri) { return downloadOnce(uri); };
};

// The settings of an update that ends as soon as the token asks it to stop: its
// download under way is cut short, and it records the update as failed and
// says nothing.
DataFileSettings stoppableUpdate(std::stop_token stop);

// An address: the setting that holds it and, where that setting names a
// folder, the file name that follows the folder's address directly.
struct DataAddress {
    std::string_view setting;
    std::string_view fileName;
};

// A published data file: its source address and its copy in the mirror.
struct DataFile {
    DataAddress source;
    DataAddress mirror;
};

inline constexpr std::string_view mirrorSetting = "QUILLGATE_DATA_MIRROR";
inline constexpr std::string_view kolmafiaFolderSetting = "QUILLGATE_DATA_KOLMAFIA_FOLDER";

// A file of the KoLmafia data folder.
constexpr DataFile kolmafiaDataFile(std::string_view name) {
    return {{kolmafiaFolderSetting, name}, {mirrorSetting, name}};
}

inline constexpr DataFile kolmafiaJavaFile{{"QUILLGATE_DATA_KOLMAFIA_JAVA", ""},
                                           {mirrorSetting, "KoLmafia.java"}};
inline constexpr DataFile choiceSpoilersFile{{"QUILLGATE_DATA_CHOICE_SPOILERS", ""},
                                             {mirrorSetting, "68727.user.js"}};
inline constexpr DataFile pulverizeGroupsFile{{"QUILLGATE_DATA_PULVERIZE_GROUPS", ""},
                                              {mirrorSetting, "67792.user.js"}};
inline constexpr DataFile faxbotFile{{"QUILLGATE_DATA_FAXBOT", ""}, {mirrorSetting, "faxbot.xml"}};

// The address as a URI. An unset setting, or one that with the file name gives
// no absolute URI, is a Failure that names the setting.
Uri resolveAddress(const DataAddress& address);

// The body of a download with a status from 200 to 299; an unresolvable
// address, a failed download and any other status are Failures.
std::string downloadDataFile(const DataAddress& address, const Downloader& download);

// The file's text from the mirror or, when that fails (after a console line
// "load_data_file exception: " + failure), from the source; a failure of the
// source passes on, and so does a stopped download, at once and unprinted.
std::string load_data_file(const DataFile& file, const Downloader& download);

// The rows of a tab-separated KoLmafia data file: its header line, empty lines
// and lines beginning "#" dropped. The empty text is a Failure: it has no
// header line.
std::vector<Row> kolmafiaRows(std::string_view text);

// The values that the parser gives for the rows of the downloaded file, in file order.
template <class Parser>
auto loadKolmafiaDataFile(std::string_view name, Parser parser, const DataFileSettings& settings) {
    std::string text = load_data_file(kolmafiaDataFile(name), settings.download);
    using Value = typename decltype(parser(Row{}))::value_type;
    std::vector<Value> values;
    for (const Row& row : kolmafiaRows(text))
        if (auto value = parser(row)) values.push_back(std::move(*value));
    return values;
}

}  // namespace qg
