// The version data source's state: the server's version numbers.
#pragma once

#include "platform/framework/framework.h"
#include "quorvane/model_health_200_response_version.h"

namespace internal::provider::models {

namespace fw = platform::framework;

struct Version {
  fw::types::Int64 Major;
  fw::types::Int64 Minor;
  fw::types::Int64 Revision;
  // The attribute `version`; a member cannot share its record's name.
  fw::types::String FullVersion;

  static auto Attributes() {
    return fw::Fields(fw::Field("major", &Version::Major), fw::Field("minor", &Version::Minor),
                      fw::Field("revision", &Version::Revision), fw::Field("version", &Version::FullVersion));
  }

  // Fills all four attributes from the version object; none gives 0.0.0.
  void Write(const fw::Context& ctx, const quorvane::Health200ResponseVersion* version, fw::diag::Diagnostics& diags);
};

}  // namespace internal::provider::models
