#pragma once
// How the data-file updater and the version check fetch a file: through a
// function given as a parameter, so that tests can answer in its place. The
// program's own is downloadOnce (http/server_exchange.h).
#include <functional>
#include <stop_token>

#include "base/failure.h"
#include "base/uri.h"
#include "http/server_exchange.h"

namespace qg {

// Fetches an absolute URI with one GET; a Failure when no answer can be had.
using Downloader = std::function<DownloadAnswer(const Uri&)>;

// A download that was asked to stop. It is no failure of the data: the update
// that made it ends without a word about it.
class DownloadStopped : public Failure {
  public:
    DownloadStopped() : Failure("the download was stopped") {}
};

// downloadOnce, which ends as soon as the token asks it to stop (before its
// exchange, or while the answer is awaited) by raising DownloadStopped.
Downloader stoppableDownload(std::stop_token stop);

}  // namespace qg
