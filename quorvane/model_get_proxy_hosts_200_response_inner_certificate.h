// The expanded certificate of a host: the certificate object, or nothing
// for {}.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_get_certificates_200_response_inner.h"

namespace quorvane {

struct GetProxyHosts200ResponseInnerCertificate {
#define QUORVANE_ALTERNATIVES(X) X(GetCertificates200ResponseInner, ::quorvane::GetCertificates200ResponseInner)
  QUORVANE_UNION(GetProxyHosts200ResponseInnerCertificate, OneOfOrEmpty, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

}  // namespace quorvane
