/*
 * Turns a described call into an HTTP request, sends it and sorts the outcome into a reply and an
 * error. Path values are checked when they are made, but a problem found there is only stored, and
 * Send reports it. Send checks the call before it reads files or builds the request. A reply with
 * a failing status comes back together with its error.
 */
#include <algorithm>

#include "quorvane/executor.h"
#include "quorvane/model_create_certificate_400_response.h"

namespace quorvane {

namespace {

// Counts the bytes that don't continue a UTF-8 sequence (10xxxxxx), so "é", stored as C3 A9,
// counts once.
size_t CodePoints(std::string_view s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Exchange Failed(error err) { return Exchange{nullptr, std::move(err)}; }

// The error of a reply with a status of 300 or more; a 400 reply of an
// operation with the error model gets that model decoded.
error StatusFailure(const APIClient& client, const Route& route, const HTTPResponse& response) {
  if (route.errorModelOn400 && response.StatusCode == 400) {
    CreateCertificate400Response model;
    if (auto err = client.decode(model, response.Body, response.Header.Get("Content-Type"))) {
      return error(std::make_shared<GenericOpenAPIError>(response.Body, err.Error()));
    }
    // The text must be built before the next line moves the model into the error.
    std::string text = formatErrorMessage(response.Status, &model);
    return error(std::make_shared<GenericOpenAPIError>(response.Body, std::move(text), std::any(std::move(model))));
  }
  return error(std::make_shared<GenericOpenAPIError>(response.Body, response.Status));
}

}  // namespace

// An id of 0 or below is recorded as a problem and doesn't fail here; 1 passes.
PathValue MakePathValue(const std::string& name, std::int64_t id) {
  PathValue v{name, parameterValueToString(id, name), std::nullopt};
  if (id < 1) v.problem = name + " must be greater than 1";
  return v;
}

PathValue MakePathValue(const std::string& name, const std::string& text) {
  PathValue v{name, parameterValueToString(text, name), std::nullopt};
  if (CodePoints(text) < 1) v.problem = name + " must have at least 1 elements";
  return v;
}

error DecodingFailure(const HTTPResponse& response, const error& err) {
  return error(std::make_shared<GenericOpenAPIError>(response.Body, err.Error()));
}

Exchange Send(const APIClient& client, const Call& call) {
  const Route& route = call.route;
  auto [base, err] = client.GetConfig()->ServerURLWithContext(call.ctx, route.key);
  if (err) return Failed(error(std::make_shared<GenericOpenAPIError>(std::string(), err.Error())));

  std::string path = base + route.path;
  // Escaping turns "/" into %2F and "{" into %7B, so a value can neither add a path segment nor
  // form a placeholder that a later round would replace.
  for (const auto& p : call.path) detail::ReplaceAll(path, "{" + p.name + "}", PathEscape(p.text));

  HeaderParams headers;
  Values query;
  const Values form;

  // The checks go path, body, query, files, and the first failure is the one reported; no file has
  // been read by then.
  for (const auto& p : call.path) {
    if (p.problem) return Failed(reportError(*p.problem));
  }
  if (!route.body.empty() && !call.body) return Failed(reportError(route.body + " is required and must be specified"));
  for (const auto& name : route.requiredQuery) {
    const bool set = std::any_of(call.query.begin(), call.query.end(), [&](const auto& q) { return q.first == name; });
    if (!set) return Failed(reportError(name + " is required and must be specified"));
  }
  for (const auto& [param, file] : call.files) {
    if (param->required && !file) return Failed(reportError(param->name + " is required and must be specified"));
  }

  for (const auto& [name, value] : call.query) parameterAddToHeaderOrQuery(query, name, value, "form", "");
  if (auto contentType = selectHeaderContentType(route.contentTypes); !contentType.empty()) {
    headers["Content-Type"] = contentType;
  }
  if (auto accept = selectHeaderAccept(route.accepts); !accept.empty()) headers["Accept"] = accept;

  std::vector<formFile> files;
  for (const auto& [param, file] : call.files) {
    if (!file) continue;
    // Read errors leave what was read; the caller's handle is closed either way.
    std::string bytes = file->ReadAll().first;
    file->Close();
    files.push_back(formFile{std::move(bytes), file->Name(), param->field});
  }

  auto [request, perr] = client.prepareRequest(call.ctx, path, route.method, call.body ? &*call.body : nullptr,
                                               headers, query, form, files);
  if (perr) return Failed(perr);

  auto [response, serr] = client.callAPI(request);
  // Without a reply there is no status to judge, so the transport's error is passed on unchanged.
  if (serr || !response) return Exchange{response, serr};

  if (response->StatusCode >= 300) return Exchange{response, StatusFailure(client, route, *response)};
  return Exchange{response, error()};
}

}  // namespace quorvane
