#pragma once
// How the data-file updater and the version check fetch a file: through a
// function given as a parameter, so that tests can answer in its place. The
// program's own is downloadOnce (http/server_exchange.h).
#include <functional>

#include "base/uri.h"
#include "http/server_exchange.h"

namespace qg {

// Fetches an absolute URI with one GET; a Failure when no answer can be had.
using Downloader = std::function<DownloadAnswer(const Uri&)>;

}  // namespace qg
