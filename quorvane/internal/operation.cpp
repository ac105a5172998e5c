/*
 * Turns a Call into one HTTP exchange. Path values are made beforehand and carry their own
 * problem, if any, which Send reports only once the server URL is resolved. Send then fills the
 * path template, gathers headers, query and files, and hands them to the client. Failures come
 * back inside the Exchange, with a null response when nothing was sent.
 */
#include <algorithm>

#include "quorvane/client.h"

namespace quorvane::internal {

namespace {

size_t CodePoints(std::string_view s) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é" (C3 A9) counts as 1.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Exchange Failed(error err) { return Exchange{nullptr, std::move(err)}; }

// A parameter's name in the checks' messages: the body record's type name
// or the file's setter with a lower-case first letter
// ("createProxyHostRequest", "certificateKey").
std::string ParameterName(std::string_view name) {
  std::string out(name);
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

// The first failing check, in the order of the path parameters, the body,
// the query member and the files.
std::optional<std::string> Problem(const Call& call) {
  for (const auto& p : call.path) {
    if (p.problem) return p.problem;
  }
  const RouteData& route = call.route;
  if (!call.bodyType.empty() && !call.body) return ParameterName(call.bodyType) + " is required and must be specified";
  if (route.queryRequired && call.query == nullptr)
    return std::string(route.query) + " is required and must be specified";
  for (size_t i = 0; i < call.fileList.size(); ++i) {
    // Entry i of the file list describes handle i, so both must have the same order and files must
    // be at least as long.
    if (call.fileList[i].required && !call.files[i])
      return ParameterName(call.fileList[i].setter) + " is required and must be specified";
  }
  return std::nullopt;
}

// The error of a reply with a status of 300 or more: its status text, or
// what the route gives a 400 reply.
error StatusFailure(const RouteData& route, const HTTPResponse& response) {
  if (route.failureOn400 != nullptr && response.StatusCode == 400) return route.failureOn400(response);
  return error(std::make_shared<GenericOpenAPIError>(response.Body, response.Status));
}

}  // namespace

PathValue MakePathValue(std::string_view name, std::int64_t id) {
  PathValue v{parameterValueToString(id, std::string(name)), std::nullopt};
  if (id < 1) v.problem = std::string(name) + " must be greater than 1";
  return v;
}

PathValue MakePathValue(std::string_view name, const std::string& text) {
  PathValue v{parameterValueToString(text, std::string(name)), std::nullopt};
  if (CodePoints(text) < 1) v.problem = std::string(name) + " must have at least 1 elements";
  return v;
}

// Gives each name once, in order of first appearance: "/a/{x}/b/{y}/{x}" gives x, y. An opening
// brace that is never closed ends the search, keeping the names found so far.
std::vector<std::string> Placeholders(std::string_view path) {
  std::vector<std::string> names;
  for (size_t open = path.find('{'); open != std::string_view::npos; open = path.find('{', open + 1)) {
    const size_t close = path.find('}', open);
    if (close == std::string_view::npos) break;
    std::string name(path.substr(open + 1, close - open - 1));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

// Keeps the raw reply body next to the decoder's message, so the caller can still see what failed
// to decode.
error DecodingFailure(const HTTPResponse& response, const error& err) {
  return error(std::make_shared<GenericOpenAPIError>(response.Body, err.Error()));
}

Exchange Send(const APIClient& client, const Call& call) {
  const RouteData& route = call.route;
  auto [base, err] = client.GetConfig()->ServerURLWithContext(call.ctx, call.key);
  if (err) return Failed(error(std::make_shared<GenericOpenAPIError>(std::string(), err.Error())));

  std::string path = base + std::string(route.path);
  for (size_t i = 0; i < call.path.size(); ++i) {
    // Name i belongs to value i, so pathNames needs at least as many entries as path. With hostID
    // as 7, "/proxy-hosts/{hostID}" becomes "/proxy-hosts/7".
    ReplaceAll(path, "{" + call.pathNames[i] + "}", PathEscape(call.path[i].text));
  }

  HeaderParams headers;
  Values query;
  const Values form;

  // Stops before any file is read or closed and before a request is prepared, so after a failed
  // check the handles are as the caller left them.
  if (auto problem = Problem(call)) return Failed(reportError(*problem));

  if (call.query != nullptr) parameterAddToHeaderOrQuery(query, std::string(route.query), *call.query, "form", "");
  std::vector<std::string> contentTypes;
  if (call.body) contentTypes = {"application/json"};
  // Files take precedence: a call with a file list is declared multipart even if it also has a
  // body.
  if (!call.fileList.empty()) contentTypes = {"multipart/form-data"};
  if (auto contentType = selectHeaderContentType(contentTypes); !contentType.empty()) {
    headers["Content-Type"] = contentType;
  }
  if (!route.accept.empty()) headers["Accept"] = selectHeaderAccept({std::string(route.accept)});

  std::vector<formFile> files;
  for (size_t i = 0; i < call.fileList.size(); ++i) {
    const auto& file = call.files[i];
    // Only an optional file can be unset here, since Problem has already refused a missing
    // required one; it simply adds no part.
    if (!file) continue;
    // Read errors leave what was read; the caller's handle is closed either way.
    std::string bytes = file->ReadAll().first;
    file->Close();
    files.push_back(formFile{std::move(bytes), file->Name(), std::string(call.fileList[i].field)});
  }

  auto [request, perr] = client.prepareRequest(call.ctx, path, std::string(route.method),
                                               call.body ? &*call.body : nullptr, headers, query, form, files);
  if (perr) return Failed(perr);

  auto [response, serr] = client.callAPI(request);
  // A failed call may still have a response, which is passed on with the error. The null test also
  // guards the dereferences below.
  if (serr || !response) return Exchange{response, serr};

  // 299 still counts as success and 300 does not. The response accompanies the error, so the
  // caller can inspect its status and headers.
  if (response->StatusCode >= 300) return Exchange{response, StatusFailure(route, *response)};
  return Exchange{response, error()};
}

}  // namespace quorvane::internal
