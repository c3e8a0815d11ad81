#include "gamedata/data_download.h"

#include <optional>
#include <string>

#include "base/version.h"
#include "http/server_exchange.h"

namespace qg {
namespace {

DownloadAnswer download(const Uri& uri, const std::stop_token& stop) {
    if (stop.stop_requested()) throw DownloadStopped();
    try {
        ExchangeResult result = simpleHTTP(
            buildServerRequest(std::string(programUserAgent), std::nullopt, uri, std::nullopt), {}, stop);
        return {result.answer.status, std::move(result.answer.body)};
    } catch (const std::exception&) {
        if (stop.stop_requested()) throw DownloadStopped();
        throw;
    }
}

}  // namespace

DownloadAnswer downloadOnce(const Uri& uri) { return download(uri, {}); }

Downloader stoppableDownload(std::stop_token stop) {
    return [stop = std::move(stop)](const Uri& uri) { return download(uri, stop); };
}

}  // namespace qg
