// The log fields that name the component type of a call about one: the
// protocol layer adds them to the call's context. Kept apart from the
// protocol server's contract, so that their users need no protocol message.
#pragma once

#include <string_view>

namespace platform::server {

inline constexpr std::string_view kResourceTypeField = "tf_resource_type";
inline constexpr std::string_view kDataSourceTypeField = "tf_data_source_type";
inline constexpr std::string_view kEphemeralResourceTypeField = "tf_ephemeral_resource_type";

}  // namespace platform::server
