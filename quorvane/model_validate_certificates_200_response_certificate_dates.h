// The validity of a validated certificate, as the server sends it.
#pragma once

#include <cstdint>

#include "quorvane/internal/model.h"

namespace quorvane {

struct ValidateCertificates200ResponseCertificateDates {
#define QUORVANE_MEMBERS(X) X(From, "from", std::int64_t, Required) X(To, "to", std::int64_t, Required)
  QUORVANE_RECORD(ValidateCertificates200ResponseCertificateDates, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
