// Arbitrary text decoded as the JSON of a value of the type that the input
// starts with: raw state as UpgradeResourceState receives it (attributes of
// an older schema skipped) and a DynamicValue's JSON form (strict). Strict
// decoding accepts no more than raw-state decoding and gives the same
// value; the value holds no unknowns and makes the MessagePack round trip
// on which it goes back to Terraform.
#include <cstddef>
#include <cstdint>

#include "fuzz/typed_input.h"
#include "platform/values/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::values::DecodeJson;
  const auto input = fuzz::SplitTypedInput(data, size);
  if (!input) return 0;
  const auto state = DecodeJson(input->payload, input->type, {.ignore_unknown_attributes = true});
  const auto strict = DecodeJson(input->payload, input->type);
  if (strict && !state)
    fuzz::Fail("strict decoding accepts what raw-state decoding refuses", input->payload, state.error().message);
  if (strict && !(*strict == *state)) fuzz::Fail("strict and raw-state decoding differ", input->payload, "");
  if (!state) return 0;
  if (!state->IsWhollyKnown()) fuzz::Fail("JSON decoded to an unknown value", input->payload, "");
  fuzz::CheckMsgpackRoundTrip(*state, input->type);
  return 0;
}
