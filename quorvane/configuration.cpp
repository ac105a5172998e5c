#include "quorvane/configuration.h"

#include <algorithm>
#include <any>

#include "quorvane/utils.h"

namespace quorvane {

namespace {

// {"a", "b"} gives "[a b]"; no values give "[]".
std::string Join(const std::vector<std::string>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? " " : "") + values[i];
  return out + "]";
}

using OperationVariables = std::map<std::string, ServerVariableValues>;
using OperationIndices = std::map<std::string, int>;

}  // namespace

std::pair<std::string, error> ServerConfigurations::URL(int index, const ServerVariableValues* variables) const {
  if (index < 0 || static_cast<size_t>(index) >= size()) {
    return {std::string(), NewError("index " + std::to_string(index) + " out of range " +
                                    std::to_string(static_cast<long long>(size()) - 1))};
  }
  const ServerConfiguration& server = (*this)[static_cast<size_t>(index)];
  std::string url = server.URL;
  for (const auto& [name, variable] : server.Variables) {
    const std::string placeholder = "{" + name + "}";
    const auto given = variables ? variables->find(name) : ServerVariableValues::const_iterator();
    if (variables && given != variables->end()) {
      const auto& allowed = variable.EnumValues;
      if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), given->second) == allowed.end()) {
        return {std::string(), NewError("the variable " + name + " in the server URL has invalid value " +
                                        given->second + ". Must be " + Join(allowed))};
      }
      internal::ReplaceAll(url, placeholder, given->second);
    } else {
      internal::ReplaceAll(url, placeholder, variable.DefaultValue);
    }
  }
  return {url, error()};
}

void Configuration::AddDefaultHeader(std::string name, std::string value) {
  // A second value for the same name replaces the first. The map compares names exactly, so two
  // spellings that differ in case are kept as two entries.
  DefaultHeader.insert_or_assign(std::move(name), std::move(value));
}

std::pair<std::string, error> Configuration::ServerURL(int index, const ServerVariableValues* variables) const {
  return Servers.URL(index, variables);
}

std::pair<std::string, error> Configuration::ServerURLWithContext(const Context& ctx,
                                                                  std::string_view operation) const {
  const auto it = OperationServers.find(std::string(operation));
  // An operation's own list replaces the general one entirely, so the index counts within that
  // list.
  const ServerConfigurations& servers = it != OperationServers.end() ? it->second : Servers;
  if (ctx.IsNil()) return servers.URL(0, nullptr);
  auto [index, err] = getServerOperationIndex(ctx, operation);
  if (err) return {std::string(), err};
  auto [variables, verr] = getServerOperationVariables(ctx, operation);
  if (verr) return {std::string(), verr};
  return servers.URL(index, variables ? &*variables : nullptr);
}

std::shared_ptr<Configuration> NewConfiguration() {
  auto cfg = std::make_shared<Configuration>();
  cfg->UserAgent = "OpenAPI-Generator/1.0.0/cpp";
  cfg->Servers = {ServerConfiguration{"http://127.0.0.1/api", "No description provided", {}}};
  return cfg;
}

std::pair<int, error> getServerIndex(const Context& ctx) {
  const std::any* v = ctx.Value(ContextServerIndex);
  if (v == nullptr) return {0, error()};
  if (const auto* index = std::any_cast<int>(v)) return {*index, error()};
  return {0, NewError("Invalid type " + TypeName(v->type()) + " should be int")};
}

std::pair<int, error> getServerOperationIndex(const Context& ctx, std::string_view operation) {
  const std::any* v = ctx.Value(ContextOperationServerIndices);
  if (v == nullptr) return getServerIndex(ctx);
  const auto* indices = std::any_cast<OperationIndices>(v);
  if (indices == nullptr) return {0, NewError("Invalid type " + TypeName(v->type()) + " should be map[string]int")};
  const auto it = indices->find(std::string(operation));
  if (it == indices->end()) return getServerIndex(ctx);
  return {it->second, error()};
}

std::pair<std::optional<ServerVariableValues>, error> getServerVariables(const Context& ctx) {
  const std::any* v = ctx.Value(ContextServerVariables);
  if (v == nullptr) return {std::nullopt, error()};
  if (const auto* values = std::any_cast<ServerVariableValues>(v)) return {*values, error()};
  return {std::nullopt, NewError("ctx value of ContextServerVariables has invalid type " + TypeName(v->type()) +
                                 " should be map[string]string")};
}

std::pair<std::optional<ServerVariableValues>, error> getServerOperationVariables(const Context& ctx,
                                                                                  std::string_view operation) {
  const std::any* v = ctx.Value(ContextOperationServerVariables);
  if (v == nullptr) return getServerVariables(ctx);
  const auto* all = std::any_cast<OperationVariables>(v);
  if (all == nullptr) {
    return {std::nullopt, NewError("ctx value of ContextOperationServerVariables has invalid type " +
                                   TypeName(v->type()) + " should be map[string]map[string]string")};
  }
  const auto it = all->find(std::string(operation));
  if (it == all->end()) return getServerVariables(ctx);
  return {it->second, error()};
}

}  // namespace quorvane
