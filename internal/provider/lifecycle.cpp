#include "internal/provider/lifecycle.h"

#include <charconv>

namespace internal::provider {

std::optional<std::int64_t> ParseImportID(const std::string& id, fw::diag::Diagnostics& diags) {
  std::string_view digits = id;
  // std::from_chars takes a minus but no plus, so one leading plus is dropped: "+42" gives 42.
  // "+-5" keeps its plus and fails, as does a lone "+".
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  std::string problem;
  // Tested first, because the branch below takes every other error code. It also catches text that
  // parses only in part: "12abc" stops at "a", short of the end.
  if (ec == std::errc::result_out_of_range) {
    problem = "value out of range";
  } else if (ec != std::errc() || end != digits.data() + digits.size()) {
    problem = "invalid syntax";
  } else {
    return value;
  }
  diags.AddError("Client Error",
                 "Could not convert id to number, got error: parsing " + quorvane::Quote(id) + ": " + problem);
  return std::nullopt;
}

std::string ActionFailed(std::string_view action, std::string_view noun, const std::string& text) {
  return "Unable to " + std::string(action) + " " + std::string(noun) + ", got error: " + text;
}

std::string NoObjectInReply(std::string_view noun) { return "the reply holds no " + std::string(noun); }

std::string OtherSupplier(std::string_view noun, const Supplier& own, const std::string& name) {
  return "The " + std::string(noun) + " is not a " + std::string(own.sort) + " " + std::string(noun) +
         ", got provider: " + name;
}

namespace lifecycle {

bool Imported(const fw::privatestate::ProviderData& notes) { return notes.GetKey(kImported) == "true"; }

}  // namespace lifecycle

}  // namespace internal::provider
