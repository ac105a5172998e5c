// Arbitrary bytes decoded as a MessagePack value of the type that the
// input starts with, as Terraform's DynamicValues arrive; what decodes
// must make the round trip.
#include <cstddef>
#include <cstdint>

#include "fuzz/typed_input.h"
#include "platform/values/msgpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::SplitTypedInput(data, size);
  if (!input) return 0;
  const auto value = platform::values::DecodeMsgpack(input->payload, input->type);
  if (value) fuzz::CheckMsgpackRoundTrip(*value, input->type);
  return 0;
}
