// The Quorvane provider: its type name and version, its configuration
// schema and step, and the fixed lists of its components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/framework.h"

namespace internal::provider {

namespace fw = platform::framework;

// The provider block as read from Terraform.
struct QuorvaneProviderModel {
  fw::types::String Url;
  fw::types::String Username;
  fw::types::String Password;

  static auto Attributes() {
    return fw::Fields(fw::Field("url", &QuorvaneProviderModel::Url),
                      fw::Field("username", &QuorvaneProviderModel::Username),
                      fw::Field("password", &QuorvaneProviderModel::Password));
  }
};

class QuorvaneProvider : public fw::provider::Provider,
                         public fw::provider::ProviderWithEphemeralResources,
                         public fw::provider::ProviderWithFunctions {
 public:
  explicit QuorvaneProvider(std::string version) : version(std::move(version)) {}

  void Configure(const fw::Context& ctx, const fw::provider::ConfigureRequest& req,
                 fw::provider::ConfigureResponse& resp) override;
  std::vector<fw::DataSourceFactory> DataSources(const fw::Context& ctx) override;
  void Metadata(const fw::Context& ctx, const fw::provider::MetadataRequest& req,
                fw::provider::MetadataResponse& resp) override;
  std::vector<fw::ResourceFactory> Resources(const fw::Context& ctx) override;
  void Schema(const fw::Context& ctx, const fw::provider::SchemaRequest& req,
              fw::provider::SchemaResponse& resp) override;
  std::vector<fw::EphemeralResourceFactory> EphemeralResources(const fw::Context& ctx) override;
  std::vector<fw::FunctionFactory> Functions(const fw::Context& ctx) override;

 private:
  std::string version;
};

// The provider factory: every call makes a fresh provider with the version.
fw::ProviderFactory New(std::string version);

}  // namespace internal::provider
