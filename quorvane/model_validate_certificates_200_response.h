// The reply of a certificate validation.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_validate_certificates_200_response_certificate.h"

namespace quorvane {

struct ValidateCertificates200Response {
#define QUORVANE_MEMBERS(X)                                                            \
  X(Certificate, "certificate", ValidateCertificates200ResponseCertificate, Required)  \
  X(CertificateKey, "certificate_key", bool, Required) /* a flag, not key text */
  QUORVANE_RECORD(ValidateCertificates200Response, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
