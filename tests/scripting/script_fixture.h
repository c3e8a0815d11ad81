#pragma once
// A scratch world for script runs: real script files in a scratch folder, a
// data cache beside them, a state folder (QUILLGATE_DIRECTORY), and a request
// record whose page functions are small lambdas that answer from set pages and
// remember what they were asked. The script log is read back by running the
// queued log actions on the test's thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scripting/script_run.h"
#include "scripting/script_settings.h"
#include "session/ref_type.h"
#include "session/state_sets.h"

namespace qg::test {

class ScriptTest : public ::testing::Test {
  protected:
    ScriptTest();
    ~ScriptTest() override;

    // Writes the script file of that name into the scripts folder.
    void writeScript(const std::string& file, const std::string& source) const;
    // Writes exactly the text as the cache file of that name.
    void writeCache(const std::string& name, const std::string& text) const;

    // Runs the source as the script "test.lua" of the kind.
    ScriptResult<ScriptValues> run(const std::string& kind, const std::string& source,
                                   const ScriptInputs& inputs = {});
    // The same run, which must succeed.
    ScriptValues values(const std::string& kind, const std::string& source, const ScriptInputs& inputs = {});
    // The same run, which must give a failure pair.
    ScriptFailure failure(const std::string& kind, const std::string& source,
                          const ScriptInputs& inputs = {});

    // Fills the request's state holder with state sets.
    void loadState(StateSets sets = {});
    StateSets& state() { return **ref_.stateRef; }

    // The lines that the run queued for "lua-log.txt" so far, in order, without
    // their duration (the clock never moves, so every one is "[     0.0ms] ").
    std::vector<std::string> luaLog();

    // The game's page for a path, as the page function hands it back.
    void setPage(const std::string& path, std::string text, std::optional<std::string> receivedUri = {},
                 bool failed = false);

    struct PageAnswer {
        std::string text;
        std::optional<std::string> receivedUri;  // the address asked for, when unset
        bool failed = false;
    };

    std::filesystem::path folder_;
    ScriptSettings settings_;
    RefType ref_;
    std::map<std::string, PageAnswer> pages_;
    // "processPage <address>", "fetchPage <address>" or "fetchPageDirect <address>" in order,
    std::vector<std::string> asked_;
    // with the form that each carried.
    std::vector<OptionalForm> forms_;
    std::string apiStatus_ = "{}";
    std::vector<std::string> downloads_;
    std::string latestVersionText_ = "v9.9";

  private:
    FetchResult answer(const char* field, const Uri& uri, const OptionalForm& form);
};

bool contains(const std::string& text, const std::string& part);

}  // namespace qg::test
