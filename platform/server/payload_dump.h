// Raw request payloads written to a directory for debugging
// (TF_LOG_SDK_PROTO_DATA_DIR): one file per msgpack or JSON payload.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <google/protobuf/message.h>

#include "platform/log/log.h"

namespace platform::server {

class PayloadDump {
 public:
  PayloadDump() = default;  // writes nothing
  explicit PayloadDump(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Writes every non-empty payload of the request's dynamic values and raw
  // states to "<time>_<rpc>_<request id>_<field>.<msgpack|json>", readable
  // by the owner only. Failures are logged, never fatal.
  void Write(const log::Context& ctx, std::string_view rpc, std::string_view request_id,
             const google::protobuf::Message& request) const;

 private:
  std::optional<std::filesystem::path> dir_;
};

}  // namespace platform::server
