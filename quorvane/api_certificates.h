// Operations on certificates: custom certificates, whose files are checked
// and uploaded as multipart forms, and Let's Encrypt certificates, which the
// server obtains and renews. A download is handed over as an open temporary
// file that the caller closes and removes.
#pragma once

#include <cstdint>

#include "quorvane/internal/operation.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_create_certificate_request.h"
#include "quorvane/model_get_certificates_200_response_inner.h"
#include "quorvane/model_upload_certificate_200_response.h"
#include "quorvane/model_validate_certificates_200_response.h"

namespace quorvane {

// The files of an upload and of a check, as the form sends them.
#define QUORVANE_CERTIFICATE_FILES(F)                              \
  F(Certificate, "certificate", Required)                          \
  F(CertificateKey, "certificate_key", Required)                   \
  F(IntermediateCertificate, "intermediate_certificate", Optional)
QUORVANE_FILES(CertificateFiles, QUORVANE_CERTIFICATE_FILES)

#define QUORVANE_CERTIFICATES_OPERATIONS(X)                                                                         \
  X(CreateCertificate, ApiCreateCertificateRequest, One<GetCertificates200ResponseInner>(),                         \
    Post("/nginx/certificates").WithErrorRecord<CreateCertificate400Response>(), CreateCertificateRequest)          \
  X(DeleteCertificate, ApiDeleteCertificateRequest, bool(std::int64_t), Delete("/nginx/certificates/{certID}"))     \
  X(DownloadCertificate, ApiDownloadCertificateRequest, One<File>(std::int64_t),                                    \
    Get("/nginx/certificates/{certID}/download").Accepting("application/zip"))                                      \
  X(GetCertificate, ApiGetCertificateRequest, One<GetCertificates200ResponseInner>(std::int64_t),                   \
    Get("/nginx/certificates/{certID}").WithExpand())                                                               \
  X(GetCertificates, ApiGetCertificatesRequest, All<GetCertificates200ResponseInner>(),                             \
    Get("/nginx/certificates").WithExpand())                                                                        \
  X(RenewCertificate, ApiRenewCertificateRequest, One<GetCertificates200ResponseInner>(std::int64_t),               \
    Post("/nginx/certificates/{certID}/renew"))                                                                     \
  X(TestHttpReach, ApiTestHttpReachRequest, void(), Get("/nginx/certificates/test-http").RequiringQuery("domains")) \
  X(UploadCertificate, ApiUploadCertificateRequest, One<UploadCertificate200Response>(std::int64_t),                \
    Post("/nginx/certificates/{certID}/upload").WithFiles<CertificateFiles>())                                      \
  X(ValidateCertificates, ApiValidateCertificatesRequest, One<ValidateCertificates200Response>(),                   \
    Post("/nginx/certificates/validate").WithFiles<CertificateFiles>()                                              \
        .WithErrorRecord<CreateCertificate400Response>())
QUORVANE_SERVICE(CertificatesAPIService, QUORVANE_CERTIFICATES_OPERATIONS)

}  // namespace quorvane
