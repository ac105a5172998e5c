// The provider data that configuration publishes, and the helpers through
// which every component takes it out of its configure request.
#pragma once

#include <any>
#include <memory>
#include <mutex>

#include "platform/framework/framework.h"
#include "quorvane/client.h"

namespace internal::provider {

namespace fw = platform::framework;

// Made once by a successful provider configuration and shared by reference
// with every resource, data source and ephemeral resource.
struct QuorvaneProviderData {
  std::shared_ptr<quorvane::APIClient> Client;
  // Derived from the background context; carries the bearer token under
  // quorvane::ContextAccessToken and nothing else.
  quorvane::Context Auth;
  // Held by the Let's Encrypt certificate resource while it creates a
  // certificate, so that such creations run one at a time.
  std::mutex CertificateMutex;
};

using ProviderData = std::shared_ptr<QuorvaneProviderData>;

// The provider data of a component's configure request: none (and nothing
// added) while the framework has none yet; an error diagnostic when it holds
// a value of another type.
ProviderData resourceConfigure(const fw::Context& ctx, const std::any& providerData,
                               fw::resource::ConfigureResponse& resp);
ProviderData dataSourceConfigure(const fw::Context& ctx, const std::any& providerData,
                                 fw::datasource::ConfigureResponse& resp);
ProviderData ephemeralResourceConfigure(const fw::Context& ctx, const std::any& providerData,
                                        fw::ephemeral::ConfigureResponse& resp);

}  // namespace internal::provider
