// Reply bodies into results, by the reply's content type.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "quorvane/error.h"
#include "quorvane/file.h"
#include "quorvane/internal/model.h"
#include "quorvane/internal/xml.h"

namespace quorvane::internal {

// Whether a content type names JSON ("application/problem+json; charset=utf-8")
// or XML; letters in any case.
bool IsJSONContentType(std::string_view contentType);
bool IsXMLContentType(std::string_view contentType);

// A new temporary file holding the body, positioned at its start.
error DecodeFile(std::shared_ptr<File>& target, const std::string& body);

// Decodes a reply body into the target: an empty body leaves the target as
// it is; a text takes the body unchanged, a file gets it in a temporary file;
// anything else is decoded as XML or JSON by the content type.
template <class T>
error DecodeReply(T& target, const std::string& body, const std::string& contentType) {
  if (body.empty()) return {};
  if constexpr (std::is_same_v<T, std::string>) {
    target = body;
    return {};
  } else if constexpr (std::is_same_v<T, std::shared_ptr<File>>) {
    return DecodeFile(target, body);
  } else {
    if (IsXMLContentType(contentType)) return xml::Decode(target, body);
    if (IsJSONContentType(contentType)) {
      if constexpr (requires { target.GetActualInstance(); }) {
        if constexpr (requires { target.UnmarshalJSON(body); }) {
          return target.UnmarshalJSON(body);
        } else {
          return NewError("Unknown type with GetActualInstance but no unmarshalObj.UnmarshalJSON defined");
        }
      } else {
        return model::DecodeJSON(target, body);
      }
    }
    return NewError("undefined response type");
  }
}

}  // namespace quorvane::internal
