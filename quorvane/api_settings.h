// Operations on settings.
#pragma once

#include "quorvane/operation.h"

namespace quorvane {

#define QUORVANE_SETTINGS_OPERATIONS(X)
QUORVANE_SERVICE(SettingsAPIService, QUORVANE_SETTINGS_OPERATIONS)

}  // namespace quorvane
