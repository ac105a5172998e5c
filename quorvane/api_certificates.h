// Operations on certificates.
#pragma once

#include "quorvane/operation.h"

namespace quorvane {

#define QUORVANE_CERTIFICATES_OPERATIONS(X)
QUORVANE_SERVICE(CertificatesAPIService, QUORVANE_CERTIFICATES_OPERATIONS)

}  // namespace quorvane
