// Arbitrary bytes decoded as one API record, a list of records or a union
// wrapper, picked by the first byte; the rest is the body. What decodes is
// written again, and that text must decode to the same bytes once more.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fail.h"
#include "quorvane/client.h"
#include "quorvane/configuration.h"
#include "quorvane/http.h"
#include "quorvane/model_create404_host_request.h"
#include "quorvane/model_create_access_list_201_response.h"
#include "quorvane/model_create_access_list_request.h"
#include "quorvane/model_create_access_list_request_clients_inner.h"
#include "quorvane/model_create_access_list_request_items_inner.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_create_certificate_400_response_error.h"
#include "quorvane/model_create_certificate_request.h"
#include "quorvane/model_create_proxy_host_request.h"
#include "quorvane/model_create_redirection_host_request.h"
#include "quorvane/model_create_stream_request.h"
#include "quorvane/model_create_user_request.h"
#include "quorvane/model_get_access_lists_200_response_inner.h"
#include "quorvane/model_get_access_lists_200_response_inner_clients_inner.h"
#include "quorvane/model_get_access_lists_200_response_inner_clients_inner_address.h"
#include "quorvane/model_get_access_lists_200_response_inner_items_inner.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner_permissions.h"
#include "quorvane/model_get_audit_log_200_response.h"
#include "quorvane/model_get_certificates_200_response_inner.h"
#include "quorvane/model_get_certificates_200_response_inner_meta.h"
#include "quorvane/model_get_dead_hosts_200_response_inner.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_access_list.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_locations_inner.h"
#include "quorvane/model_get_redirection_hosts_200_response_inner.h"
#include "quorvane/model_get_setting_200_response.h"
#include "quorvane/model_get_setting_200_response_value.h"
#include "quorvane/model_get_settings_200_response_inner.h"
#include "quorvane/model_get_settings_200_response_inner_value.h"
#include "quorvane/model_get_streams_200_response_inner.h"
#include "quorvane/model_get_streams_200_response_inner_forwarding_host.h"
#include "quorvane/model_get_user_user_id_parameter.h"
#include "quorvane/model_login_as_user_200_response.h"
#include "quorvane/model_refresh_token_200_response.h"
#include "quorvane/model_reports_hosts_200_response.h"
#include "quorvane/model_request_token_request.h"
#include "quorvane/model_update_access_list_request.h"
#include "quorvane/model_update_dead_host_request.h"
#include "quorvane/model_update_proxy_host_request.h"
#include "quorvane/model_update_redirection_host_request.h"
#include "quorvane/model_update_setting_request.h"
#include "quorvane/model_update_setting_request_meta.h"
#include "quorvane/model_update_stream_request.h"
#include "quorvane/model_update_user_auth_request.h"
#include "quorvane/model_update_user_request.h"
#include "quorvane/model_upload_certificate_200_response.h"
#include "quorvane/model_validate_certificates_200_response.h"
#include "quorvane/model_validate_certificates_200_response_certificate.h"
#include "quorvane/model_validate_certificates_200_response_certificate_dates.h"

namespace {

using namespace quorvane;
using fuzz::Fail;

// The client decodes replies without ever sending anything.
class NoTransport : public HTTPClient {
 public:
  // Meets the client's transport interface without touching the network. Run only decodes replies,
  // so a call that did get here would come back as an error with no response.
  std::pair<std::shared_ptr<HTTPResponse>, error> Do(const HTTPRequest&) override {
    return {nullptr, NewError("no transport")};
  }
};

// One client serves the whole fuzzing process: it is built on the first call and reused for each
// later input, so the cost of configuration is paid once. Callers borrow it by reference; the
// static shared_ptr keeps it alive.
const APIClient& Client() {
  static const std::shared_ptr<APIClient> client = [] {
    auto cfg = NewConfiguration();
    // The transport has to be in the configuration before NewAPIClient is called with it.
    cfg->HTTPClient = std::make_shared<NoTransport>();
    return NewAPIClient(cfg);
  }();
  return *client;
}

// Records and lists go through the client's decoding of a JSON reply,
// wrappers through their own.
template <class T>
error DecodeBody(T& target, std::string_view body) {
  // The choice is made at compile time, because the branch not taken must not be instantiated: a
  // shared_ptr or a vector has no UnmarshalJSON.
  if constexpr (internal::model::WrapperType<T>) {
    return target.UnmarshalJSON(body);
  } else {
    // The content type is fixed, so the input varies the body alone.
    return Client().decode(target, std::string(body), "application/json");
  }
}

// Gives the object to encode behind a target. A shared_ptr yields its record, or null when it
// holds none; a vector has no get() and yields its own address, which is never null. The pointer
// is borrowed and lasts only as long as the target.
template <class T>
const auto* Held(const T& target) {
  if constexpr (requires { target.get(); }) {
    return target.get();
  } else {
    return &target;
  }
}

// Decodes, writes, decodes and writes again. Until the first text is written, a refusal just ends
// the run, since arbitrary bytes may well be invalid; from then on the client is reading its own
// output, and every failure is reported.
template <class T>
void Run(std::string_view body) {
  T target{};
  // An error tests true when it is set, so this leaves on input that does not decode.
  if (DecodeBody(target, body)) return;
  const auto* value = Held(target);
  // Decoding can succeed and still leave a shared_ptr empty; the dereferences below need an
  // object.
  if (value == nullptr) return;
  std::string first;
  if (internal::model::Encode(first, *value)) return;  // an empty wrapper inside
  (void)internal::model::Validate(*value);
  // The map is built only for types that have ToMap, which a vector does not. As with Validate,
  // the result is dropped: the call is there to exercise the code on decoded data.
  if constexpr (requires { value->ToMap(); }) (void)value->ToMap();

  // A fresh target, so that nothing from the first decoding can hide a field that the written text
  // lost.
  T again{};
  if (auto err = DecodeBody(again, first)) Fail("written text does not decode", first, err.Error());
  std::string second;
  // The null test comes first, so that an empty holder is reported rather than dereferenced.
  // Encode's failure, tolerated for the first text, counts here because an equivalent value has
  // already been written once.
  if (Held(again) == nullptr || internal::model::Encode(second, *Held(again)))
    Fail("decoded again, not written", first, "");
  // The two written texts are compared, never the input: a body with other spacing than the
  // encoder's is no finding.
  if (second != first) Fail("written differently the second time", first, second);
}

// Every record and wrapper of the REST client (quorvane/model_*.h), each with
// its include above, listed by hand: a record R(...) is two targets, as one
// reply and as a list of them, a wrapper W(...) one. A seed's first byte
// (fuzz/corpus/models/) picks its target by position here, so a new entry
// goes at the end: one put in between would move every target after it away
// from its seeds.
#define QUORVANE_FUZZ_TARGETS(R, W)                                                                           \
  R(Create404HostRequest) R(CreateAccessList201Response) R(CreateAccessListRequest)                           \
  R(CreateAccessListRequestClientsInner) R(CreateAccessListRequestItemsInner) R(CreateCertificate400Response) \
  R(CreateCertificate400ResponseError) R(CreateCertificateRequest) R(CreateProxyHostRequest)                  \
  R(CreateRedirectionHostRequest) R(CreateStreamRequest) R(CreateUserRequest) R(GetAccessLists200ResponseInner) \
  R(GetAccessLists200ResponseInnerClientsInner) R(GetAccessLists200ResponseInnerItemsInner)                   \
  R(GetAccessLists200ResponseInnerOwner) R(GetAccessLists200ResponseInnerOwnerPermissions)                    \
  R(GetAuditLog200Response) R(GetCertificates200ResponseInner) R(GetCertificates200ResponseInnerMeta)         \
  R(GetDeadHosts200ResponseInner) R(GetProxyHosts200ResponseInner) R(GetProxyHosts200ResponseInnerLocationsInner) \
  R(GetRedirectionHosts200ResponseInner) R(GetSetting200Response) R(GetSettings200ResponseInner)              \
  R(GetStreams200ResponseInner) R(Health200Response) R(Health200ResponseVersion) R(LoginAsUser200Response)    \
  R(RefreshToken200Response) R(ReportsHosts200Response) R(RequestTokenRequest) R(UpdateAccessListRequest)     \
  R(UpdateDeadHostRequest) R(UpdateProxyHostRequest) R(UpdateRedirectionHostRequest) R(UpdateSettingRequest)  \
  R(UpdateSettingRequestMeta) R(UpdateStreamRequest) R(UpdateUserAuthRequest) R(UpdateUserRequest)            \
  R(UploadCertificate200Response) R(ValidateCertificates200Response)                                          \
  R(ValidateCertificates200ResponseCertificate) R(ValidateCertificates200ResponseCertificateDates)            \
  W(GetAccessLists200ResponseInnerClientsInnerAddress) W(GetProxyHosts200ResponseInnerAccessList)             \
  W(GetProxyHosts200ResponseInnerCertificate) W(GetProxyHosts200ResponseInnerCertificateId)                   \
  W(GetSetting200ResponseValue) W(GetSettings200ResponseInnerValue) W(GetStreams200ResponseInnerForwardingHost) \
  W(GetUserUserIDParameter)

// Two neighbouring entries per record, the single reply first: Create404HostRequest takes
// positions 0 and 1, CreateAccessList201Response 2 and 3. The trailing comma lets the expansions
// follow one another in the initializer. Swapping the two would make seeds for a single record run
// as lists.
#define QUORVANE_FUZZ_RECORD(R) &Run<std::shared_ptr<R>>, &Run<std::vector<R>>,
#define QUORVANE_FUZZ_WRAPPER(W) &Run<W>,
// Every Run instantiation has the same signature whatever its type, so one table holds them all.
// The 46 records fill positions 0 to 91 and the 8 wrappers 92 to 99.
constexpr void (*kTargets[])(std::string_view) = {QUORVANE_FUZZ_TARGETS(QUORVANE_FUZZ_RECORD, QUORVANE_FUZZ_WRAPPER)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without a first byte there is no target to pick, and size - 1 below would wrap around.
  if (size == 0) return 0;
  // The remainder keeps any byte in range: with 100 targets, 103 picks position 3, the list of
  // CreateAccessList201Response. Appending an entry keeps the targets of bytes below the old table
  // size, but bytes from there up shift. One byte reaches at most 256 targets.
  const auto target = kTargets[data[0] % std::size(kTargets)];
  // A one-byte input gives an empty body, which is passed on as it is. The view points into the
  // fuzzer's own buffer and carries its length, as no terminator follows the data.
  target(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
