// The reply of a certificate upload: the files' texts.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct UploadCertificate200Response {
#define QUORVANE_MEMBERS(X)                                            \
  X(Certificate, "certificate", std::string, Required)                 \
  X(CertificateKey, "certificate_key", std::string, Required)          \
  X(IntermediateCertificate, "intermediate_certificate", std::string, Optional)
  QUORVANE_RECORD(UploadCertificate200Response, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
