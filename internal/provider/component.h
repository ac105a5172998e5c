// What every component of the provider shares: its type name (the
// provider's type name and a suffix), and the client and authenticated
// context that its configure step takes from the provider data.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "internal/provider/helpers.h"

namespace internal::provider {

template <class Interface>
class QuorvaneComponent : public Interface, public fw::component::WithConfigure {
 public:
  void Metadata(const fw::Context&, const fw::component::MetadataRequest& req,
                fw::component::MetadataResponse& resp) override {
    resp.TypeName = req.ProviderTypeName + std::string(suffix_);
  }

  void Configure(const fw::Context& ctx, const fw::component::ConfigureRequest& req,
                 fw::component::ConfigureResponse& resp) override {
    ProviderData data;
    if constexpr (std::is_same_v<Interface, fw::resource::Resource>) {
      data = resourceConfigure(ctx, req.ProviderData, resp);
    } else if constexpr (std::is_same_v<Interface, fw::datasource::DataSource>) {
      data = dataSourceConfigure(ctx, req.ProviderData, resp);
    } else {
      data = ephemeralResourceConfigure(ctx, req.ProviderData, resp);
    }
    if (!data) return;
    client = data->Client;
    auth = data->Auth;
    Configured(data);
  }

 protected:
  explicit QuorvaneComponent(std::string_view suffix) : suffix_(suffix) {}

  // Further provider data a component keeps (the certificate lock).
  virtual void Configured(const ProviderData&) {}

  // False, with an error diagnostic, when Configure had no provider data.
  bool HasClient(fw::diag::Diagnostics& diags) const {
    if (client) return true;
    diags.AddError("Unconfigured Quorvane Client",
                   "The provider has not been configured, so there is no Quorvane API client to use. "
                   "Please report this issue to the provider developers.");
    return false;
  }

  // Reads the configuration, plan or state into a record; false when that
  // failed or there is no client.
  template <class Data, class Record>
  bool Begin(const Data& in, const fw::Context& ctx, Record& record, fw::diag::Diagnostics& diags) const {
    diags.Append(in.Get(ctx, record));
    return !diags.HasError() && HasClient(diags);
  }

  std::shared_ptr<quorvane::APIClient> client;
  quorvane::Context auth;

 private:
  std::string_view suffix_;
};

using QuorvaneResource = QuorvaneComponent<fw::resource::Resource>;
using QuorvaneDataSource = QuorvaneComponent<fw::datasource::DataSource>;
using QuorvaneEphemeralResource = QuorvaneComponent<fw::ephemeral::EphemeralResource>;

}  // namespace internal::provider
