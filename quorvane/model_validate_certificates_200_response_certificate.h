// The certificate of a validation reply.
#pragma once

#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_validate_certificates_200_response_certificate_dates.h"

namespace quorvane {

// Describes the certificate by two strings and a nested dates record, all Required; the dates have
// a type of their own because the reply groups "from" and "to" under "dates".
struct ValidateCertificates200ResponseCertificate {
#define QUORVANE_MEMBERS(X)                    \
  X(Cn, "cn", std::string, Required)           \
  X(Issuer, "issuer", std::string, Required)   \
  X(Dates, "dates", ValidateCertificates200ResponseCertificateDates, Required)
  QUORVANE_RECORD(ValidateCertificates200ResponseCertificate, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
