/*
 * Builds the scratch world for each test and tears it down again. The constructor makes the
 * folders and fills the settings and the request record with lambdas; all three page functions go
 * through answer, which records the request and looks the path up in pages_. A run writes the
 * source to test.lua and hands it to run_lua_code, and values and failure unpack the outcome. Log
 * actions stay queued in the channel until luaLog carries them out and reads the file.
 */
#include "script_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "base/channel.h"
#include "logs/text_log.h"
#include "platform/platform.h"

namespace qg::test {
namespace {

// A file that cannot be opened reads as an empty string, so luaLog gives no lines when nothing was
// logged.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Binary mode keeps line ends exactly as given, which the cache tests depend on. The temporary
// stream closes at the end of the statement, so the bytes are in the file before a script opens
// it.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// With the clock standing still, each measured duration is zero, which luaLog counts on when it
// cuts the prefix.
const UtcTime fixedTime = std::chrono::sys_days{std::chrono::year{2011} / 6 / 5};

}  // namespace

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

ScriptTest::ScriptTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id together keep tests that run at the same time in separate
    // processes out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("qg-scripting-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
               std::to_string(platform::processId()));
    std::filesystem::remove_all(folder_);
    for (const char* sub : {"scripts", "cache", "logs", "base"})
        std::filesystem::create_directories(folder_ / sub);
    ::setenv("QUILLGATE_DIRECTORY", ((folder_ / "base").string() + "/").c_str(), 1);

    settings_.scriptsFolder = (folder_ / "scripts").string();
    settings_.cacheFolder = (folder_ / "cache").string();
    settings_.clock = [] { return fixedTime; };
    // The lambda reads latestVersionText_ when it is called, so a test may change the text after
    // construction.
    settings_.download = [this](const Uri& uri) {
        downloads_.push_back(uri.toString());
        return DownloadAnswer{200, latestVersionText_};
    };

    ref_.stateRef = std::make_shared<StateHolder>();
    ref_.logChannel = std::make_shared<Channel<LogAction>>();
    ref_.connection.characterName = "Bob";
    ref_.sessionData.itemCacheRef =
        std::make_shared<Guarded<std::optional<std::shared_ptr<const ItemList>>>>();
    ref_.processPage = [this](const RefType&, const Uri& uri, const OptionalForm& form) {
        // answer must come first: it throws for an unknown path, so the at() below finds its
        // entry.
        FetchResult page = answer("processPage", uri, form);
        return PageOutcome{page.text, page.uri, pages_.at(uri.path).failed};
    };
    ref_.fetchPage = [this](const RefType&, const Uri& uri, const OptionalForm& form) {
        return answer("fetchPage", uri, form);
    };
    ref_.fetchPageDirect = [this](const RefType&, const Uri& uri, const OptionalForm& form) {
        return answer("fetchPageDirect", uri, form);
    };
    ref_.getApiStatus = [this](const RefType&) { return apiStatus_; };
}

ScriptTest::~ScriptTest() {
    ::unsetenv("QUILLGATE_DIRECTORY");
    std::filesystem::remove_all(folder_);
}

FetchResult ScriptTest::answer(const char* field, const Uri& uri, const OptionalForm& form) {
    // Recorded before the lookup, so that a request for a missing page still shows in asked_.
    asked_.push_back(std::string(field) + " " + uri.toString());
    forms_.push_back(form);
    auto page = pages_.find(uri.path);
    if (page == pages_.end()) throw Failure("the stand-in game has no page " + uri.path);
    Uri received = page->second.receivedUri ? uriFromString(*page->second.receivedUri) : uri;
    return {page->second.text, received, {}};
}

void ScriptTest::setPage(const std::string& path, std::string text, std::optional<std::string> receivedUri,
                         bool failed) {
    pages_[path] = PageAnswer{std::move(text), std::move(receivedUri), failed};
}

void ScriptTest::writeScript(const std::string& file, const std::string& source) const {
    writeBytes(folder_ / "scripts" / file, source);
}

void ScriptTest::writeCache(const std::string& name, const std::string& text) const {
    writeBytes(folder_ / "cache" / name, text);
}

ScriptResult<ScriptValues> ScriptTest::run(const std::string& kind, const std::string& source,
                                           const ScriptInputs& inputs) {
    writeScript("test.lua", source);
    return run_lua_code(kind, settings_.scriptsFolder + "/test.lua", ref_, inputs, settings_);
}

ScriptValues ScriptTest::values(const std::string& kind, const std::string& source,
                                const ScriptInputs& inputs) {
    auto result = run(kind, source, inputs);
    // ADD_FAILURE marks the test as failed but does not stop it. The caller goes on with an empty
    // list and must check the size before indexing.
    if (auto* failed = std::get_if<ScriptFailure>(&result)) {
        ADD_FAILURE() << "the script failed: " << failed->message << failed->traceback;
        return {};
    }
    return std::get<ScriptValues>(result);
}

ScriptFailure ScriptTest::failure(const std::string& kind, const std::string& source,
                                  const ScriptInputs& inputs) {
    auto result = run(kind, source, inputs);
    if (auto* failed = std::get_if<ScriptFailure>(&result)) return *failed;
    ADD_FAILURE() << "the script ran to its end";
    return {};
}

void ScriptTest::loadState(StateSets sets) { *ref_.stateRef = std::move(sets); }

std::vector<std::string> ScriptTest::luaLog() {
    {
        // The scope has to be alive while the queued actions run, so that they write into this
        // test's logs folder. The inner block ends it before the file is read.
        LogFolderScope scope((folder_ / "logs").string());
        while (!ref_.logChannel->empty()) (*ref_.logChannel->take())();
    }
    // The whole file is read each time, so a second call returns the earlier lines again along
    // with the new ones.
    std::string bytes = readBytes(folder_ / "logs" / "lua-log.txt");
    std::vector<std::string> lines;
    const std::string duration = "[     0.0ms] ";
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string line = bytes.substr(start, end - start);
        EXPECT_TRUE(line.starts_with(duration)) << line;
        // The prefix is 13 characters long. The min keeps substr within range for a shorter line,
        // which the check above has reported without stopping.
        lines.push_back(line.substr(std::min(duration.size(), line.size())));
    }
    return lines;
}

}  // namespace qg::test
