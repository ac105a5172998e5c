// The meta object of the setting update body.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct UpdateSettingRequestMeta {
#define QUORVANE_MEMBERS(X) X(Redirect, "redirect", std::string, Optional) X(Html, "html", std::string, Optional)
  QUORVANE_RECORD(UpdateSettingRequestMeta, LenientExtras, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
