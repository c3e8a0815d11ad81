// The local zone of a UTC reading, from the platform.
#include "base/time.h"
#include "platform/platform.h"

namespace qg {

LocalTime localTimeOf(UtcTime utc) {
    auto seconds = std::chrono::floor<std::chrono::seconds>(utc).time_since_epoch().count();
    auto zone = platform::localZoneAt(static_cast<std::time_t>(seconds));
    return LocalTime{utc, zone.offset, zone.name};
}

}  // namespace qg
