#pragma once
// The update host allow-list bound to this build's settings: the product's hosts, or the
// local update service's in a test build. Every host the updater is given or sent to is
// checked through here, so no check can be made against other values.

#include <string_view>

#include "update_job.h"
#include "update_settings.h"

namespace update {

inline bool IsHostAllowedByBuild(std::wstring_view host) {
    return IsUpdateHostAllowed(host, settings::kDefaultUpdateHost, settings::kAllowedUpdateDomain);
}

}  // namespace update
