// The execution of every operation: Execute(builder) checks the builder's
// parameters, sends the request of its route, tests the reply's status and
// decodes the reply into its result. Included by operation.h only.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "quorvane/internal/decode.h"
#include "quorvane/internal/operation.h"
#include "quorvane/internal/request_body.h"
#include "quorvane/utils.h"

namespace quorvane {

class APIClient;

namespace internal {

// One path parameter: its text and the failure of its check.
struct PathValue {
  std::string text;
  std::optional<std::string> problem;
};

// Ids below 1 and empty texts fail their checks; a union is not checked.
PathValue MakePathValue(std::string_view name, std::int64_t id);
PathValue MakePathValue(std::string_view name, const std::string& text);
template <class W>
  requires model::WrapperType<W>
PathValue MakePathValue(std::string_view name, const W& wrapper) {
  return PathValue{parameterValueToString(wrapper, std::string(name)), std::nullopt};
}

// The placeholders' names of a path template, in order of first appearance.
std::vector<std::string> Placeholders(std::string_view path);

// Everything one execution sends, gathered from its builder.
struct Call {
  std::string key;  // "<service>.<operation>"
  const RouteData& route;
  const Context& ctx;
  std::vector<std::string> pathNames;
  std::vector<PathValue> path;
  std::optional<RequestBody> body;
  std::string_view bodyType;                     // the body record's type name; empty without a body
  const std::string* query = nullptr;            // the query member, when set
  std::span<const FormFile> fileList;            // the files that the route uploads
  std::span<const std::shared_ptr<File>> files;  // the builder's, one per entry of the list
};

// The exchange of an execution up to its status test.
struct Exchange {
  std::shared_ptr<HTTPResponse> response;
  error err;
};

// Base URL, path, checks, headers, request, sending and the status test.
Exchange Send(const APIClient& client, const Call& call);

// The decoding error of a successful reply, with the reply body.
error DecodingFailure(const HTTPResponse& response, const error& err);

// The error of a 400 reply whose body is decoded as the route's error
// record: the status text with the record's Title and Detail, carrying the
// record; the decoding error when the body does not decode.
template <class Record>
error RecordFailure(const HTTPResponse& response) {
  Record record;
  if (auto err = DecodeReply(record, response.Body, response.Header.Get("Content-Type"))) {
    return DecodingFailure(response, err);
  }
  std::string text = formatErrorMessage(response.Status, &record);
  return error(std::make_shared<GenericOpenAPIError>(response.Body, std::move(text), std::any(std::move(record))));
}

template <class B>
CallResult<typename B::Result> Execute(const B& builder) {
  using R = typename B::Result;
  using Body = typename B::BodyType;
  const APIService& service = *builder.ApiService;
  Call call{.key = std::string(service.Name()) + "." + std::string(B::kName),
            .route = B::route,
            .ctx = builder.ctx,
            .pathNames = Placeholders(B::route.path)};
  std::apply(
      [&](const auto&... values) {
        size_t i = 0;
        (call.path.push_back(MakePathValue(call.pathNames.at(i++), values)), ...);
      },
      builder.PathValues());
  if constexpr (!std::is_same_v<Body, NoBody>) {
    call.bodyType = Body::kTypeName;
    if (builder.BodyValue()) call.body = RequestBody::Model(builder.BodyValue());
  }
  call.query = builder.QueryValue().get();
  call.fileList = B::FileList::kFiles;
  call.files = builder.FileValues();

  Exchange ex = Send(service.Client(), call);
  CallResult<R> out;
  out.response = ex.response;
  out.err = ex.err;
  if constexpr (!std::is_void_v<R>) {
    if (!out.err && out.response) {
      if (auto err = DecodeReply(out.result, out.response->Body, out.response->Header.Get("Content-Type"))) {
        out.err = DecodingFailure(*out.response, err);
      }
    }
  }
  return out;
}

}  // namespace internal
}  // namespace quorvane
