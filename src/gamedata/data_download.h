#pragma once
// How the data-file updater and the version check fetch a file: through a
// function given as a parameter, so that tests can answer in its place.
#include <functional>
#include <string>

#include "base/uri.h"

namespace qg {

// The answer to one download, whatever its status.
struct DownloadAnswer {
    int status = 0;
    std::string body;
};

// Fetches an absolute URI with one GET; a Failure when no answer can be had.
using Downloader = std::function<DownloadAnswer(const Uri&)>;

// The program's own download: one exchange over a connection of its own, with
// the program's user agent, no cookie, and no redirects followed.
DownloadAnswer downloadOnce(const Uri& uri);

}  // namespace qg
