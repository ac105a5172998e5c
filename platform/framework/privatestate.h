// A resource's private data: the provider's own notes about one object,
// which Terraform keeps beside the object's state, hands back at each read,
// plan and apply of it, and never shows to a configuration. A note is a key
// and a JSON value; Terraform holds the notes as the bytes of one JSON
// object. Keys that begin with "." are the framework's and not the
// provider's to set.
//
// The notes travel: an import's go to the read that follows it, a read's
// into the state, the state's to the plan, the plan's to the apply, and the
// apply's into the state again; each step starts from the notes it was given.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/framework/diag.h"

namespace platform::framework::privatestate {

class ProviderData {
 public:
  // The notes of Terraform's bytes; empty bytes hold none. Bytes that are
  // not one JSON object give no notes and an error.
  static ProviderData Decode(std::string_view bytes, diag::Diagnostics& d);
  // The bytes for Terraform: empty when there are no notes.
  [[nodiscard]] std::string Encode() const;

  // The JSON text of the key's note; none when it has none.
  [[nodiscard]] std::optional<std::string> GetKey(std::string_view key) const;
  // Notes the JSON text under the key; an empty text removes the note. A
  // reserved key or a text that is not JSON is an error, and nothing changes.
  diag::Diagnostics SetKey(std::string_view key, std::string_view value);

  friend bool operator==(const ProviderData&, const ProviderData&) = default;

 private:
  std::map<std::string, std::string, std::less<>> notes_;
};

}  // namespace platform::framework::privatestate
