// The type-directed part of decoding that the wire formats share: which type
// each nested value is read against and how the parts become a value. Each
// format reads its own bytes through the callbacks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/values/result.h"
#include "platform/values/type.h"
#include "platform/values/value.h"

namespace platform::values::assemble {

// Reads element `i` of a sequence against the element's type.
using ReadElement = std::function<Result<Value>(std::size_t i, const Type& type)>;

// A list, set or tuple of `count` elements, as `type` says. A tuple needs
// exactly one element per element type.
Result<Value> Sequence(const Type& type, std::size_t count, const ReadElement& read);

struct MemberRules {
  // Skip members that an object type lacks (values written by an older
  // schema) instead of failing. Skipped members are not read, so only a
  // format that is parsed ahead may ask for it.
  bool skip_unknown_attributes = false;
  // Fail on a name that comes twice; otherwise the last one counts.
  bool refuse_duplicates = true;
};

// Reads the name of member `i`.
using ReadName = std::function<Result<std::string>(std::size_t i)>;
// Reads the value of member `i` against its type.
using ReadMember = std::function<Result<Value>(std::size_t i, const Type& type)>;

// A number written as text, which both formats allow.
Result<Value> NumberFromText(std::string_view text);

// A map or an object of `count` members, as `type` says; attributes that do
// not come are null.
Result<Value> Members(const Type& type, std::size_t count, const ReadName& name, const ReadMember& read,
                      MemberRules rules);

}  // namespace platform::values::assemble
