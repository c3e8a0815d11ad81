#include "gamedata/data_download.h"

#include <optional>
#include <string>

#include "base/version.h"
#include "http/server_exchange.h"

namespace qg {

DownloadAnswer downloadOnce(const Uri& uri) {
    ExchangeResult result =
        simpleHTTP(buildServerRequest(std::string(programUserAgent), std::nullopt, uri, std::nullopt));
    return {result.answer.status, std::move(result.answer.body)};
}

}  // namespace qg
