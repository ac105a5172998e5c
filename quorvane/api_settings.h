// Operations on settings: the server's options, by text id
// ("default-site").
#pragma once

#include <string>

#include "quorvane/internal/operation.h"
#include "quorvane/model_get_setting_200_response.h"
#include "quorvane/model_get_settings_200_response_inner.h"
#include "quorvane/model_update_setting_request.h"

namespace quorvane {

// The placeholder's value is a std::string, not the std::int64_t of the other areas, so
// "default-site" fills {settingID} to give /settings/default-site. Update answers with the same
// record as a single get, while the list has a record type of its own. Settings can be read and
// updated here, but not created or deleted.
#define QUORVANE_SETTINGS_OPERATIONS(X)                                                                      \
  X(GetSetting, ApiGetSettingRequest, One<GetSetting200Response>(std::string), Get("/settings/{settingID}")) \
  X(GetSettings, ApiGetSettingsRequest, All<GetSettings200ResponseInner>(), Get("/settings"))                \
  X(UpdateSetting, ApiUpdateSettingRequest, One<GetSetting200Response>(std::string),                         \
    Put("/settings/{settingID}"), UpdateSettingRequest)
QUORVANE_SERVICE(SettingsAPIService, QUORVANE_SETTINGS_OPERATIONS)

}  // namespace quorvane
