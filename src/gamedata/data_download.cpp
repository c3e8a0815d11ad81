/*
 * Wraps downloadOnce so that a requested stop surfaces as DownloadStopped.
 */
#include "gamedata/data_download.h"

namespace qg {

Downloader stoppableDownload(std::stop_token stop) {
    return [stop = std::move(stop)](const Uri& uri) {
        if (stop.stop_requested()) throw DownloadStopped();
        try {
            return downloadOnce(uri, stop);
        } catch (const std::exception&) {
            // An exchange cut short may raise some other exception; asking the token again tells a
            // stop from a real failure, which passes on unchanged.
            if (stop.stop_requested()) throw DownloadStopped();
            throw;
        }
    };
}

}  // namespace qg
