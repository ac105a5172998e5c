// The REST client: its configuration, one service per API area, and the
// request preparation, sending and reply decoding that every operation uses.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/api_access_lists.h"
#include "quorvane/api_audit_log.h"
#include "quorvane/api_certificates.h"
#include "quorvane/api_class404_hosts.h"
#include "quorvane/api_proxy_hosts.h"
#include "quorvane/api_public.h"
#include "quorvane/api_redirection_hosts.h"
#include "quorvane/api_reports.h"
#include "quorvane/api_settings.h"
#include "quorvane/api_streams.h"
#include "quorvane/api_tokens.h"
#include "quorvane/api_users.h"
#include "quorvane/configuration.h"
#include "quorvane/context.h"
#include "quorvane/error.h"
#include "quorvane/file.h"
#include "quorvane/http.h"
#include "quorvane/internal/decode.h"
#include "quorvane/internal/model.h"
#include "quorvane/internal/multipart.h"
#include "quorvane/internal/request_body.h"
#include "quorvane/internal/xml.h"
#include "quorvane/service.h"
#include "quorvane/url.h"
#include "quorvane/utils.h"

namespace quorvane {

// One file of a multipart body.
struct formFile {
  std::string fileBytes;
  std::string fileName;      // the name it was opened under, possibly a path
  std::string formFileName;  // the form field
};

// The Content-Type of a request: empty for an empty list, "application/json"
// when offered (in any case), else the first entry.
std::string selectHeaderContentType(const std::vector<std::string>& contentTypes);
// The Accept of a request: empty for an empty list, "application/json" when
// offered, else all entries joined by ",".
std::string selectHeaderAccept(const std::vector<std::string>& accepts);
// The content type that a body of this kind implies.
std::string detectContentType(const internal::RequestBody& body);
// The bytes of a body under a content type.
std::pair<std::string, error> setBody(const internal::RequestBody& body, const std::string& contentType);
// Adds the file at `path` as a file part of the form.
error addFile(internal::MultipartWriter& writer, const std::string& fieldName, const std::string& path);

class APIClient {
 public:
  // Shares the configuration; one without an HTTP client first gets the
  // platform's default one.
  explicit APIClient(std::shared_ptr<Configuration> cfg);
  APIClient(const APIClient&) = delete;
  APIClient& operator=(const APIClient&) = delete;

  [[nodiscard]] const std::shared_ptr<Configuration>& GetConfig() const { return cfg_; }

  // Builds the HTTP request of an operation: the path is the full URL text.
  // `headerParams` may gain "Content-Type" and "Content-Length".
  [[nodiscard]] std::pair<HTTPRequest, error> prepareRequest(const Context& ctx, const std::string& path,
                                                             const std::string& method,
                                                             const internal::RequestBody* body,
                                                             HeaderParams& headerParams, const Values& queryParams,
                                                             const Values& formParams,
                                                             const std::vector<formFile>& formFiles) const;
  // Sends a request with the configuration's HTTP client.
  [[nodiscard]] std::pair<std::shared_ptr<HTTPResponse>, error> callAPI(const HTTPRequest& request) const;

  // Decodes a reply body into the target by its content type.
  template <class T>
  error decode(T& target, const std::string& body, const std::string& contentType) const {
    return internal::DecodeReply(target, body, contentType);
  }

 private:
  std::shared_ptr<Configuration> cfg_;
  service common_;

 public:
  // One service per API area, listed by hand here and in the constructor.
  AccessListsAPIService AccessListsAPI;
  AuditLogAPIService AuditLogAPI;
  CertificatesAPIService CertificatesAPI;
  Class404HostsAPIService Class404HostsAPI;
  ProxyHostsAPIService ProxyHostsAPI;
  PublicAPIService PublicAPI;
  RedirectionHostsAPIService RedirectionHostsAPI;
  ReportsAPIService ReportsAPI;
  SettingsAPIService SettingsAPI;
  StreamsAPIService StreamsAPI;
  TokensAPIService TokensAPI;
  UsersAPIService UsersAPI;
};

// A client for the configuration; a configuration without an HTTP client
// first gets the platform's default one.
std::shared_ptr<APIClient> NewAPIClient(std::shared_ptr<Configuration> cfg);

}  // namespace quorvane
