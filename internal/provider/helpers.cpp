#include "internal/provider/helpers.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

namespace internal::provider {
namespace {

// The readable name of a held value's type.
std::string TypeName(const std::any& value) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(value.type().name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(value.type().name());
}

ProviderData Take(const std::any& providerData, fw::diag::Diagnostics& diags, const char* summary) {
  if (!providerData.has_value()) return nullptr;
  if (const auto* data = std::any_cast<ProviderData>(&providerData)) return *data;
  diags.AddError(summary, "Expected *QuorvaneProviderData, got: " + TypeName(providerData) +
                              ". Please report this issue to the provider developers.");
  return nullptr;
}

}  // namespace

ProviderData resourceConfigure(const fw::Context&, const std::any& providerData, fw::resource::ConfigureResponse& resp) {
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
