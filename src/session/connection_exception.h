#pragma once
// The failures of a game-server fetch whose answer is not the page asked for.
// Two places catch this kind by type; everywhere else it shows like any failure.
#include <string>

#include "base/failure.h"
#include "base/uri.h"

namespace qg {

class ConnectionException : public Failure {
  public:
    using Failure::Failure;
};

// "Error loading URL: " + requested + ", received: " + the received URI.
class UrlMismatchException : public ConnectionException {
  public:
    UrlMismatchException(std::string requested, Uri received);
    const std::string& requested() const { return requested_; }
    const Uri& received() const { return received_; }

  private:
    std::string requested_;
    Uri received_;
};

class NotLoggedInException : public ConnectionException {
  public:
    NotLoggedInException() : ConnectionException("Not logged in") {}
};

// "Error loading API, page returned: " + the page text.
class ApiPageException : public ConnectionException {
  public:
    explicit ApiPageException(std::string page)
        : ConnectionException("Error loading API, page returned: " + page), page_(std::move(page)) {}
    const std::string& page() const { return page_; }

  private:
    std::string page_;
};

}  // namespace qg
