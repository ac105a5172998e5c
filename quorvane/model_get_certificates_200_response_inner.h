// A certificate as the server returns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"
#include "quorvane/model_get_certificates_200_response_inner_meta.h"

// The pattern of a certificate's provider.
#define QUORVANE_CERTIFICATE_PROVIDER_PATTERN "^(letsencrypt|other)$"

namespace quorvane {

// Describes a certificate in replies and is also the single alternative of the expanded
// certificate that proxy hosts and streams can carry, so its required members apply there too.
struct GetCertificates200ResponseInner {
// The provider pattern is anchored at both ends: "letsencrypt" and "other" match, "others" and an
// empty string do not. The create body uses the same macro, so a new provider is added once for
// both. The meta member must be present, but all its own members are optional.
#define QUORVANE_MEMBERS(X)                                                   \
  X(Id, "id", std::int64_t, Required)                                         \
  X(CreatedOn, "created_on", std::string, Required)                           \
  X(ModifiedOn, "modified_on", std::string, Required)                         \
  X(OwnerUserId, "owner_user_id", std::int64_t, Required)                     \
  X(Provider, "provider", std::string, Required, QUORVANE_CERTIFICATE_PROVIDER_PATTERN) \
  X(NiceName, "nice_name", std::string, Required)                             \
  X(DomainNames, "domain_names", std::vector<std::string>, Required)          \
  X(ExpiresOn, "expires_on", std::string, Required)                           \
  X(Owner, "owner", GetAccessLists200ResponseInnerOwner, Optional)            \
  X(Meta, "meta", GetCertificates200ResponseInnerMeta, Required)
  QUORVANE_RECORD(GetCertificates200ResponseInner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
