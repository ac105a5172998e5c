/*
 * Holds notes as a sorted map from key to compact JSON text and turns that map into one JSON
 * object and back. Encode pastes the stored texts together without parsing them, so it relies on
 * Decode and SetKey storing only text that the JSON library itself wrote.
 */
#include "platform/framework/privatestate.h"

#include <nlohmann/json.hpp>

namespace platform::framework::privatestate {

namespace {

using nlohmann::json;

// GetKey and SetKey refuse these keys, but Decode and Encode do not look at them, so a framework
// note such as ".x" survives a round trip.
bool Reserved(std::string_view key) { return key.empty() || key.front() == '.'; }

}  // namespace

ProviderData ProviderData::Decode(std::string_view bytes, diag::Diagnostics& d) {
  ProviderData data;
  if (bytes.empty()) return data;
  // With exceptions turned off, malformed bytes give a discarded value, which is not an object, so
  // the one test below catches both broken JSON and a valid "[1]".
  const json parsed = json::parse(bytes, nullptr, false);
  if (!parsed.is_object()) {
    d.AddError("Error Decoding Private State",
               "The private state that Terraform holds for this resource is not a JSON object.");
    return data;
  }
  for (const auto& [key, value] : parsed.items()) data.notes_.emplace(key, value.dump());
  return data;
}

std::string ProviderData::Encode() const {
  if (notes_.empty()) return "";
  std::string out = "{";
  for (const auto& [key, value] : notes_) {
    // True from the second note on: notes a and b holding 1 and 2 become {"a":1,"b":2}.
    if (out.size() > 1) out += ',';
    out += json(key).dump() + ':' + value;
  }
  return out + '}';
}

std::optional<std::string> ProviderData::GetKey(std::string_view key) const {
  if (Reserved(key)) return std::nullopt;
  const auto it = notes_.find(key);
  if (it == notes_.end()) return std::nullopt;
  return it->second;
}

diag::Diagnostics ProviderData::SetKey(std::string_view key, std::string_view value) {
  diag::Diagnostics d;
  if (Reserved(key)) {
    d.AddError("Restricted Resource Private State Key",
               "The private state key \"" + std::string(key) +
                   "\" is empty or begins with \".\", which the framework reserves. This is a bug in the provider.");
    return d;
  }
  if (value.empty()) {
    notes_.erase(std::string(key));
    return d;
  }
  const json parsed = json::parse(value, nullptr, false);
  if (parsed.is_discarded()) {
    d.AddError("Invalid JSON in Resource Private State", "The value noted under the private state key \"" +
                                                             std::string(key) +
                                                             "\" is not JSON. This is a bug in the provider.");
    return d;
  }
  // Stores the parsed value written out again, so { "a" : 1 } is kept as {"a":1} and spacing does
  // not make two equal notes differ.
  notes_.insert_or_assign(std::string(key), parsed.dump());
  return d;
}

}  // namespace platform::framework::privatestate
