#pragma once
// A request record whose fetch fields answer from a small table of set pages,
// and remember what they were asked.
#include <map>
#include <string>
#include <vector>

#include "base/uri.h"
#include "session/ref_type.h"

namespace qg::testing {

struct FakeAnswer {
    std::string text;
    std::string receivedUri;  // where the page "came from"
    bool failed = false;      // for processPage: a failure page
};

struct FakeGame {
    std::map<std::string, FakeAnswer> pages;  // by the address asked for, as text
    std::vector<std::string> asked;           // "<field> <address>" in order
    std::vector<OptionalForm> forms;

    FetchResult fetch(const char* field, const Uri& uri, const OptionalForm& form) {
        asked.push_back(std::string(field) + " " + uri.toString());
        forms.push_back(form);
        const FakeAnswer& answer = pages.at(uri.toString());
        return {answer.text, uriFromString(answer.receivedUri), {}};
    }

    RefType record() {
        RefType ref;
        ref.fetchPage = [this](const RefType&, const Uri& u, const OptionalForm& f) {
            return fetch("fetchPage", u, f);
        };
        ref.fetchPageDirect = [this](const RefType&, const Uri& u, const OptionalForm& f) {
            return fetch("fetchPageDirect", u, f);
        };
        ref.processPage = [this](const RefType&, const Uri& u, const OptionalForm& f) {
            FetchResult r = fetch("processPage", u, f);
            return PageOutcome{r.text, r.uri, pages.at(u.toString()).failed};
        };
        return ref;
    }
};

}  // namespace qg::testing
