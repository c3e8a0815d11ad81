#pragma once
// How the data-file updater and the version check fetch a file: through a
// function given as a parameter, so that tests can answer in its place.
#include <functional>
#include <stop_token>
#include <string>

#include "base/failure.h"
#include "base/uri.h"

namespace qg {

// The answer to one download, whatever its status.
struct DownloadAnswer {
    int status = 0;
    std::string body;
};

// Fetches an absolute URI with one GET; a Failure when no answer can be had.
using Downloader = std::function<DownloadAnswer(const Uri&)>;

// A download that was asked to stop. It is no failure of the data: the update
// that made it ends without a word about it.
class DownloadStopped : public Failure {
  public:
    DownloadStopped() : Failure("the download was stopped") {}
};

// The program's own download: one exchange over a connection of its own, with
// the program's user agent, no cookie, and no redirects followed.
DownloadAnswer downloadOnce(const Uri& uri);

// downloadOnce, which ends as soon as the token asks it to stop (before its
// exchange, or while the answer is awaited) by raising DownloadStopped.
Downloader stoppableDownload(std::stop_token stop);

}  // namespace qg
