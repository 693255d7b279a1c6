#pragma once

#include "app/app_coordinator_parts.h"

namespace halvane {

// The coordinator's parts on the application's shared store, providers and
// services, with the real now-playing controller and windows.
AppCoordinatorParts makeApplicationParts();

} // namespace halvane
