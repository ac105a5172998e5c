#include "quorvane/client.h"

#include <algorithm>
#include <any>
#include <ctime>
#include <iostream>

namespace quorvane {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string HeaderParam(const HeaderParams& params, const std::string& name) {
  // An absent header and an empty one give the same result, and find, unlike operator[], adds no
  // entry.
  const auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

// Query strings keep square brackets in names, escaped in values.
std::string RestoreBracketsInNames(const std::string& query) {
  // For example, "f%5Bid%5D=a%5B1%5D" becomes "f[id]=a%5B1%5D".
  std::string out;
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string::npos) amp = query.size();
    std::string pair = query.substr(start, amp - start);
    // A pair without "=" makes find return npos; min turns that into the pair's length, so the
    // whole pair counts as the name and the value part is empty.
    const size_t eq = std::min(pair.find('='), pair.size());
    std::string name = pair.substr(0, eq);
    for (size_t pos; (pos = name.find("%5B")) != std::string::npos;) name.replace(pos, 3, 1, '[');
    for (size_t pos; (pos = name.find("%5D")) != std::string::npos;) name.replace(pos, 3, 1, ']');
    if (start > 0) out += '&';
    out += name + pair.substr(eq);
    start = amp + 1;
  }
  return out;
}

// Media-type sniffing of byte bodies, after the WHATWG MIME Sniffing
// standard as HTTP uses it.
std::string Sniff(std::string_view data) {
  data = data.substr(0, 512);
  size_t ws = 0;
  while (ws < data.size() && std::string_view("\t\n\x0c\r ").find(data[ws]) != std::string_view::npos) ++ws;
  // Leading whitespace is skipped only for the HTML and XML tests; the signatures further down
  // must stand at the very first byte.
  const std::string_view text = data.substr(ws);
  static const char* const htmlTags[] = {
      "<!DOCTYPE HTML", "<HTML",  "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A",
      "<STYLE",         "<TITLE", "<B",    "<BODY",   "<BR",     "<P",  "<!--"};
  for (const char* tag : htmlTags) {
    const std::string_view t(tag);
    // Requires one byte beyond the tag, which keeps text[t.size()] in range. That byte must end
    // the tag: for "<br>", "<B" matches but is followed by "r", so the loop goes on until "<BR"
    // followed by ">" succeeds.
    if (text.size() <= t.size()) continue;
    bool match = true;
    for (size_t i = 0; i < t.size() && match; ++i) {
      match = std::toupper(static_cast<unsigned char>(text[i])) == static_cast<unsigned char>(t[i]);
    }
    const char next = text[t.size()];
    if (match && (next == ' ' || next == '>' || t == "<!--")) return "text/html; charset=utf-8";
  }
  if (StartsWith(text, "<?xml")) return "text/xml; charset=utf-8";
  // Signatures containing a zero byte need an explicit length. Built from a plain literal, the
  // view would stop at the first zero, and one that starts with zero would be empty and match all
  // data.
  static const std::pair<std::string_view, const char*> exact[] = {
      {"%PDF-", "application/pdf"},
      {"%!PS-Adobe-", "application/postscript"},
      {"\xFE\xFF", "text/plain; charset=utf-16be"},
      {"\xFF\xFE", "text/plain; charset=utf-16le"},
      {"\xEF\xBB\xBF", "text/plain; charset=utf-8"},
      {std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
      {std::string_view("\x00\x00\x02\x00", 4), "image/x-icon"},
      {"BM", "image/bmp"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"\x89PNG\x0D\x0A\x1A\x0A", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {std::string_view("OggS\x00", 5), "application/ogg"},
      {std::string_view("MThd\x00\x00\x00\x06", 8), "audio/midi"},
      {"ID3", "audio/mpeg"},
      {"\x1A\x45\xDF\xA3", "video/webm"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {"\x1F\x8B\x08", "application/x-gzip"},
      {"PK\x03\x04", "application/zip"},
      {std::string_view("Rar!\x1A\x07\x00", 7), "application/x-rar-compressed"},
      {std::string_view("Rar!\x1A\x07\x01\x00", 8), "application/x-rar-compressed"},
      {std::string_view("\x00\x61\x73\x6D", 4), "application/wasm"},
  };
  for (const auto& [sig, type] : exact) {
    if (StartsWith(data, sig)) return type;
  }
  // A RIFF file names its format in bytes 8 to 11, after the tag and a four-byte size, hence the
  // minimum of 12 bytes.
  if (data.size() >= 12 && StartsWith(data, "RIFF")) {
    if (data.substr(8, 4) == "WEBP") return "image/webp";
    if (data.substr(8, 4) == "WAVE") return "audio/wave";
    if (data.substr(8, 4) == "AVI ") return "video/avi";
  }
  // Tab, line feed, form feed, carriage return and escape (0x1B) still count as text, as do bytes
  // from 0x80 up. Empty data has no binary byte and is reported as plain text.
  const bool binary = std::any_of(data.begin(), data.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
  });
  return binary ? "application/octet-stream" : "text/plain; charset=utf-8";
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Requests to and replies from the token operations carry credentials.
bool CarriesCredentials(const HTTPRequest& request) {
  const std::string& path = request.URL.Path;
  // The length test comes first because size() - 7 is unsigned and would wrap around for a shorter
  // path.
  return path.size() >= 7 && path.compare(path.size() - 7, 7, "/tokens") == 0;
}

void DebugLog(const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
  std::clog << stamp << " \n" << text << "\n";
}

void DumpHeaders(std::string& out, const Header& header) {
  for (const auto& [name, values] : header.Entries()) {
    for (const auto& value : values) {
      // The name is canonicalized before the comparison, so "authorization" is masked in any
      // letter case.
      out += name + ": " + (CanonicalHeaderKey(name) == "Authorization" ? std::string("***") : value) + "\r\n";
    }
  }
  out += "\r\n";
}

// A configuration without an HTTP client gets the platform's default one.
std::shared_ptr<Configuration> WithDefaultHTTPClient(std::shared_ptr<Configuration> cfg) {
  // Changes the caller's shared object, so other holders of this configuration get the same
  // client.
  cfg->HTTPClient = NewDefaultHTTPClient();
  return cfg;
}

}  // namespace

std::string selectHeaderContentType(const std::vector<std::string>& contentTypes) {
  if (contentTypes.empty()) return {};
  for (const auto& t : contentTypes) {
    if (internal::model::EqualFold(t, "application/json")) return "application/json";
  }
  return contentTypes.front();
}

std::string selectHeaderAccept(const std::vector<std::string>& accepts) {
  if (accepts.empty()) return {};
  std::string joined;
  for (const auto& a : accepts) {
    if (internal::model::EqualFold(a, "application/json")) return "application/json";
    joined += (joined.empty() ? "" : ",") + a;
  }
  return joined;
}

std::string detectContentType(const internal::RequestBody& body) {
  switch (body.kind()) {
    case internal::RequestBody::Kind::Model: return "application/json; charset=utf-8";
    case internal::RequestBody::Kind::Bytes: return Sniff(body.Raw());
    case internal::RequestBody::Kind::Text:
    case internal::RequestBody::Kind::Stream: break;
  }
  return "text/plain; charset=utf-8";
}

std::pair<std::string, error> setBody(const internal::RequestBody& body, const std::string& contentType) {
  std::string out;
  switch (body.kind()) {
    case internal::RequestBody::Kind::Stream: {
      auto [bytes, err] = body.Stream()->ReadAll();
      if (err) return {std::string(), err};
      out = std::move(bytes);
      break;
    }
    case internal::RequestBody::Kind::Text:
    case internal::RequestBody::Kind::Bytes: out = body.Raw(); break;
    case internal::RequestBody::Kind::Model:
      if (internal::IsJSONContentType(contentType)) {
        auto [text, err] = body.JSON();
        if (err) return {std::string(), err};
        out = std::move(text) + "\n";
      } else if (internal::IsXMLContentType(contentType)) {
        auto [text, err] = body.XML();
        if (err) return {std::string(), err};
        out = std::move(text);
      }
      break;
  }
  if (out.empty()) return {std::string(), NewError("invalid body type " + contentType + "\n")};
  return {std::move(out), error()};
}

error addFile(internal::MultipartWriter& writer, const std::string& fieldName, const std::string& path) {
  const std::string clean = CleanPath(path);
  auto [file, err] = File::Open(clean);
  if (err) return err;
  auto [bytes, rerr] = file->ReadAll();
  file->Close();
  if (rerr) return rerr;
  writer.WriteFile(fieldName, BaseName(clean), bytes);
  return {};
}

// `cfg` must not be null. The condition is evaluated before either branch moves `cfg`. Members are
// initialized in the order client.h declares them, so common_ must stay declared ahead of the
// services that take its address.
APIClient::APIClient(std::shared_ptr<Configuration> cfg)
    : cfg_(cfg->HTTPClient ? std::move(cfg) : WithDefaultHTTPClient(std::move(cfg))),
      common_{this},
      AccessListsAPI(&common_),
      AuditLogAPI(&common_),
      CertificatesAPI(&common_),
      Class404HostsAPI(&common_),
      ProxyHostsAPI(&common_),
      PublicAPI(&common_),
      RedirectionHostsAPI(&common_),
      ReportsAPI(&common_),
      SettingsAPI(&common_),
      StreamsAPI(&common_),
      TokensAPI(&common_),
      UsersAPI(&common_) {}

std::pair<HTTPRequest, error> APIClient::prepareRequest(const Context& ctx, const std::string& path,
                                                        const std::string& method, const internal::RequestBody* body,
                                                        HeaderParams& headerParams, const Values& queryParams,
                                                        const Values& formParams,
                                                        const std::vector<formFile>& formFiles) const {
  auto fail = [](error err) { return std::pair<HTTPRequest, error>(HTTPRequest{}, std::move(err)); };
  std::optional<std::string> bytes;
  if (body != nullptr) {
    std::string contentType = HeaderParam(headerParams, "Content-Type");
    if (contentType.empty()) {
      contentType = detectContentType(*body);
      headerParams["Content-Type"] = contentType;
    }
    auto [encoded, err] = setBody(*body, contentType);
    if (err) return fail(err);
    bytes = std::move(encoded);
  }

  if ((StartsWith(HeaderParam(headerParams, "Content-Type"), "multipart/form-data") && !formParams.empty()) ||
      !formFiles.empty()) {
    if (bytes) return fail(NewError("Cannot specify postBody and multipart form at the same time."));
    internal::MultipartWriter writer;
    for (const auto& [name, values] : formParams) {
      for (const auto& value : values) {
        if (StartsWith(name, "@")) {
          if (auto err = addFile(writer, name.substr(1), value)) return fail(err);
        } else {
          writer.WriteField(name, value);
        }
      }
    }
    for (const auto& file : formFiles) {
      if (file.fileBytes.empty() || file.fileName.empty()) continue;
      writer.WriteFile(file.formFileName, BaseName(file.fileName), file.fileBytes);
    }
    headerParams["Content-Type"] = writer.FormDataContentType();
    bytes = writer.Close();
  }

  if (StartsWith(HeaderParam(headerParams, "Content-Type"), "application/x-www-form-urlencoded") &&
      !formParams.empty()) {
    if (bytes) return fail(NewError("Cannot specify postBody and x-www-form-urlencoded form at the same time."));
    bytes = EncodeQuery(formParams);
    headerParams["Content-Length"] = std::to_string(bytes->size());
  }

  auto [url, err] = ParseURL(path);
  if (err) return fail(err);
  if (!cfg_->Host.empty()) url.Host = cfg_->Host;
  if (!cfg_->Scheme.empty()) url.Scheme = cfg_->Scheme;

  Values query = url.Query();
  for (const auto& [name, values] : queryParams) {
    auto& list = query[name];
    list.insert(list.end(), values.begin(), values.end());
  }
  url.RawQuery = RestoreBracketsInNames(EncodeQuery(query));

  if (!IsHTTPToken(method)) return fail(NewError("net/http: invalid method " + Quote(method)));
  HTTPRequest request{method, std::move(url), Header(), std::move(bytes), ctx};
  for (const auto& [name, value] : headerParams) request.Header.SetRaw(name, value);
  request.Header.Add("User-Agent", cfg_->UserAgent);
  if (!ctx.IsNil()) {
    if (const std::any* v = ctx.Value(ContextAccessToken)) {
      if (const auto* token = std::any_cast<std::string>(v)) request.Header.Add("Authorization", "Bearer " + *token);
    }
  }
  for (const auto& [name, value] : cfg_->DefaultHeader) request.Header.Add(name, value);
  return {std::move(request), error()};
}

std::pair<std::shared_ptr<HTTPResponse>, error> APIClient::callAPI(const HTTPRequest& request) const {
  // Decided once from the request, since the reply does not carry the path and its body is
  // withheld from the log under the same rule.
  const bool secret = CarriesCredentials(request);
  if (cfg_->Debug) {
    std::string dump = request.Method + " " + request.URL.Redacted() + " HTTP/1.1\r\nHost: " + request.URL.Host +
                       "\r\n";
    DumpHeaders(dump, request.Header);
    if (request.Body && !secret) dump += *request.Body;
    DebugLog(dump);
  }
  auto [response, err] = cfg_->HTTPClient->Do(request);
  if (cfg_->Debug && !err && response) {
    std::string dump = response->Proto + " " + response->Status + "\r\n";
    DumpHeaders(dump, response->Header);
    if (!secret) dump += response->Body;
    DebugLog(dump);
  }
  return {std::move(response), std::move(err)};
}

std::shared_ptr<APIClient> NewAPIClient(std::shared_ptr<Configuration> cfg) {
  return std::make_shared<APIClient>(std::move(cfg));
}

}  // namespace quorvane
