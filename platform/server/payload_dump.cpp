/*
 * Finds the msgpack and JSON payloads of a request by protobuf reflection and saves each to a new
 * file, so the code names no RPC. Write walks the request's top-level fields and hands those that
 * IsPayload accepts to a local lambda, which passes their non-empty bytes fields to WriteNew. An
 * error comes back as text and is logged, and the walk goes on with the next payload.
 */
#include "platform/server/payload_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/log/write.h"
#include "platform/proto/tfplugin6.pb.h"

namespace platform::server {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

bool IsPayload(const google::protobuf::Descriptor* type) {
  return type == tfplugin6::DynamicValue::descriptor() || type == tfplugin6::RawState::descriptor();
}

// Returns nothing on success and the error's text otherwise. O_EXCL makes an existing name fail
// with EEXIST, so an earlier dump is never overwritten.
std::optional<std::string> WriteNew(const std::filesystem::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  const int error = log::WriteAll(fd, bytes);
  ::close(fd);
  if (error != 0) return std::strerror(error);
  return std::nullopt;
}

}  // namespace

void PayloadDump::Write(const log::Context& ctx, std::string_view rpc, std::string_view request_id,
                        const Message& request) const {
  if (!dir_) return;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const std::string prefix = std::to_string(micros.count()) + "_" + std::string(rpc) + "_" + std::string(request_id);

  auto write_payload = [&](const Message& payload, const std::string& field_name) {
    const auto* reflection = payload.GetReflection();
    const auto* type = payload.GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* part = type->field(i);
      // GetString takes singular fields only, so repeated ones are left out first. RawState's
      // flatmap, a map of strings, is skipped here too.
      if (part->type() != FieldDescriptor::TYPE_BYTES || part->is_repeated()) continue;
      std::string bytes = reflection->GetString(payload, part);
      if (bytes.empty()) continue;
      std::string file = prefix;
      file.append("_").append(field_name).append(".").append(part->name());
      const auto path = *dir_ / file;
      if (auto error = WriteNew(path, bytes)) {
        ctx.Write(log::Logger::Proto, log::Level::Error, "Unable to write the request payload",
                  {{"path", path.string()}, {"error", *error}});
      }
    }
  };

  const auto* reflection = request.GetReflection();
  const auto* type = request.GetDescriptor();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    // message_type() names a type only for message fields, so the kind is checked first.
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE || !IsPayload(field->message_type())) continue;
    if (field->is_repeated()) {
      for (int k = 0; k < reflection->FieldSize(request, field); ++k) {
        // The index keeps the elements' names apart: two arguments of CallFunction become
        // arguments_0 and arguments_1.
        write_payload(reflection->GetRepeatedMessage(request, field, k), field->name() + "_" + std::to_string(k));
      }
    } else if (reflection->HasField(request, field)) {
      write_payload(reflection->GetMessage(request, field), field->name());
    }
  }
}

}  // namespace platform::server
