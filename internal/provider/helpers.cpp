/*
 * Unpacks the shared provider data from a component's configure request. The three public
 * functions differ only in their response type and diagnostic summary, and leave the work to
 * Take().
 */
#include "internal/provider/helpers.h"

#include <string>

#include "quorvane/error.h"

namespace internal::provider {
namespace {

ProviderData Take(const std::any& providerData, fw::diag::Diagnostics& diags, const char* summary) {
  if (!providerData.has_value()) return nullptr;
  // The pointer form of any_cast yields null on a type mismatch instead of throwing, and it
  // matches only the exact shared pointer type. The returned copy shares ownership, so the client
  // and the mutex stay alive while a component holds it.
  if (const auto* data = std::any_cast<ProviderData>(&providerData)) return *data;
  diags.AddError(summary, "Expected *QuorvaneProviderData, got: " + quorvane::TypeName(providerData.type()) +
                              ". Please report this issue to the provider developers.");
  return nullptr;
}

}  // namespace

ProviderData resourceConfigure(const fw::Context&, const std::any& providerData,
                               fw::resource::ConfigureResponse& resp) {
  return Take(providerData, resp.Diagnostics, "Unexpected Resource Configure Type");
}

ProviderData dataSourceConfigure(const fw::Context&, const std::any& providerData,
                                 fw::datasource::ConfigureResponse& resp) {
  return Take(providerData, resp.Diagnostics, "Unexpected Data Source Configure Type");
}

ProviderData ephemeralResourceConfigure(const fw::Context&, const std::any& providerData,
                                        fw::ephemeral::ConfigureResponse& resp) {
  return Take(providerData, resp.Diagnostics, "Unexpected Ephemeral Resource Configure Type");
}

}  // namespace internal::provider
