// A provider built only for the framework's tests: one resource whose
// objects live in files of a directory, a data source of the same type name
// reading them, and an ephemeral resource handing out a token.
#pragma once

#include <filesystem>

#include "platform/framework/framework.h"

namespace fwtest {

// The provider's type name and registry address.
inline constexpr const char* kTypeName = "fwtest";
inline constexpr const char* kAddress = "terraform.local/quorvane/fwtest";

// Makes providers that keep their objects in `dir`.
platform::framework::ProviderFactory NewProvider(std::filesystem::path dir);

}  // namespace fwtest
