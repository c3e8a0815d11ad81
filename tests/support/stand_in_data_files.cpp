#include "support/stand_in_data_files.h"

#include <map>

namespace qg::test {
namespace {

constexpr std::string_view itemdescs =
    "2\n"
    "# id\tdescid\ttype\tname\n"
    "1\t100200300\tweapon\tbasic stick\n"
    "2\t100200301\tfood\tPlain Biscuit\n"
    "3\t100200302\tdrink\tpond water\n"
    "4\t100200303\tspleen\tdusty powder\n"
    "5\t100200304\tquest\tOrcish Frat House blueprints\n"
    "6\t100200305\tdrink\tmuddy punch\n"
    "7\t100200306\tdrink\tstill spirits\n";

constexpr std::string_view fullness =
    "1\n"
    "# name\tfullness\tlevel\tadventures\n"
    "plain biscuit\t2\t1\t3-4\n";

constexpr std::string_view spleenhit =
    "1\n"
    "# name\tspleen\tlevel\tadventures\n"
    "Dusty Powder\t1\t1\t2\n";

constexpr std::string_view concoctions =
    "1\n"
    "# result\tmethod\tingredients\n"
    "muddy punch\tACOCK\tpond water\tdusty powder\n"
    "still spirits\tMSTILL\tpond water\n"
    "Plain Biscuit\tCOOK\tbasic stick\n";

constexpr std::string_view kolmafiaJava =
    "public class KoLmafia\n"
    "{\n"
    "\tpublic static final String[][] ENCOUNTERS =\n"
    "\t{\n"
    "\t\t{ \"All The Rave\", SEMIRARE },\n"
    "\t\t{ \"A Quiet Corner\", SEMIRARE },\n"
    "\t\t{ \"Ordinary Hallway\", NORMAL },\n"
    "\t};\n"
    "}\n";

constexpr std::string_view choiceSpoilers =
    "// choice option texts\n"
    "var advOptions = {\n"
    "\t12:[\"A Fork in the Path\", \"go left\", \"go right\"],\n"
    "\t15:[\"The Quiet Room\", \"sit down\"],\n"
    "};\n"
    "var unrelated = { 99:[\"Not A Choice\", \"nothing\"], };\n";

constexpr std::string_view pulverizeGroups =
    "var worthless = makeTable({\n"
    "\t1:1, 3:0,\n"
    "\t7:1\n"
    "});\n"
    "var groupList = makeTable({\n"
    "\t2:[1], 4:[2,1],\n"
    "\t6:[1]\n"
    "});\n"
    "var groupNames = [\"Worthless\", \"Crumbly\", \"Dusty\"];\n";

constexpr std::string_view faxbot =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<faxbot>\n"
    "<monsterlist>\n"
    "<monsterdata>\n"
    "<name>Grumpy Badger</name>\n"
    "<actual_name>grumpy badger</actual_name>\n"
    "<command>badger</command>\n"
    "<category>Woods</category>\n"
    "</monsterdata>\n"
    "<monsterdata>\n"
    "<name>Paper Tiger</name>\n"
    "<actual_name>paper tiger</actual_name>\n"
    "<command>tiger</command>\n"
    "<category>Office</category>\n"
    "</monsterdata>\n"
    "</monsterlist>\n"
    "</faxbot>\n";

}  // namespace

const std::vector<StandInDataFile>& standInDataFiles() {
    static const std::vector<StandInDataFile> files{
        {"itemdescs.txt", itemdescs},       {"fullness.txt", fullness},
        {"spleenhit.txt", spleenhit},       {"concoctions.txt", concoctions},
        {"KoLmafia.java", kolmafiaJava},    {"68727.user.js", choiceSpoilers},
        {"67792.user.js", pulverizeGroups}, {"faxbot.xml", faxbot},
    };
    return files;
}

std::string standInSourcePath(std::string_view name) {
    static const std::map<std::string_view, std::string> singleFiles{
        {"KoLmafia.java", "/kolmafia/src/KoLmafia.java"},
        {"68727.user.js", "/scripts/68727.user.js"},
        {"67792.user.js", "/scripts/67792.user.js"},
        {"faxbot.xml", "/faxbot/faxbot.xml"},
    };
    auto single = singleFiles.find(name);
    return single != singleFiles.end() ? single->second : "/kolmafia/data/" + std::string(name);
}

void serveStandInDataFiles(StandInGame& game) {
    for (const StandInDataFile& file : standInDataFiles()) {
        std::string text(file.text);
        game.on("/data-mirror/" + std::string(file.name),
                answer(200, {{"Content-Type", "text/plain"}}, text));
        game.on(standInSourcePath(file.name), answer(200, {{"Content-Type", "text/plain"}}, text));
    }
    game.on("/quillgate/latest-version",
            answer(200, {{"Content-Type", "text/plain"}}, std::string(standInLatestVersion)));
}

std::vector<std::pair<std::string, std::string>> standInDataSettings(const std::string& address) {
    std::string base = address.ends_with('/') ? address.substr(0, address.size() - 1) : address;
    return {
        {"QUILLGATE_DATA_MIRROR", base + "/data-mirror/"},
        {"QUILLGATE_DATA_KOLMAFIA_FOLDER", base + "/kolmafia/data/"},
        {"QUILLGATE_DATA_KOLMAFIA_JAVA", base + standInSourcePath("KoLmafia.java")},
        {"QUILLGATE_DATA_CHOICE_SPOILERS", base + standInSourcePath("68727.user.js")},
        {"QUILLGATE_DATA_PULVERIZE_GROUPS", base + standInSourcePath("67792.user.js")},
        {"QUILLGATE_DATA_FAXBOT", base + standInSourcePath("faxbot.xml")},
        {"QUILLGATE_LATEST_VERSION", base + "/quillgate/latest-version"},
    };
}

}  // namespace qg::test
