// The execution of every operation: Run(builder) performs the steps of the
// operation's route and decodes the reply into its result. Included by the
// api_ sources only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quorvane/client.h"
#include "quorvane/operation.h"

namespace quorvane {

// One path parameter: its name, its text, and the failure of its check.
struct PathValue {
  std::string name;
  std::string text;
  std::optional<std::string> problem;
};

// Everything one execution sends, gathered from its builder.
struct Call {
  const Route& route;
  const Context& ctx;
  std::vector<PathValue> path;
  std::optional<RequestBody> body;
  std::vector<std::pair<std::string, std::string>> query;  // the set query members
  std::vector<std::pair<const FileParam*, std::shared_ptr<File>>> files;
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

// Ids below 1 and empty texts fail their checks; a union is not checked.
PathValue MakePathValue(const std::string& name, std::int64_t id);
PathValue MakePathValue(const std::string& name, const std::string& text);
template <class W>
  requires model::WrapperType<W>
PathValue MakePathValue(const std::string& name, const W& wrapper) {
  return PathValue{name, parameterValueToString(wrapper, name), std::nullopt};
}

template <class B>
CallResult<typename B::Result> Run(const B& builder) {
  using R = typename B::Result;
  const Route& route = B::route;
  const APIClient& client = builder.ApiService->Client();
  Call call{route, builder.ctx, {}, std::nullopt, {}, {}};
  std::apply(
      [&](const auto&... values) {
        size_t i = 0;
        (call.path.push_back(MakePathValue(route.pathParams.at(i++), values)), ...);
      },
      builder.PathValues());
  if constexpr (!std::is_same_v<typename B::BodyType, NoBody>) {
    if (builder.BodyValue()) call.body = RequestBody::Model(builder.BodyValue());
  }
  for (const auto& [name, value] : builder.QueryValues()) call.query.emplace_back(name, *value);
  for (const auto& param : route.files) {
    const auto it = builder.FileValues().find(param.name);
    call.files.emplace_back(&param, it == builder.FileValues().end() ? nullptr : it->second);
  }

  Exchange ex = Send(client, call);
  CallResult<R> out;
  out.response = ex.response;
  out.err = ex.err;
  if constexpr (!std::is_void_v<R>) {
    if (!out.err && out.response) {
      if (auto err = client.decode(out.result, out.response->Body, out.response->Header.Get("Content-Type"))) {
        out.err = DecodingFailure(*out.response, err);
      }
    }
  }
  return out;
}

}  // namespace quorvane
