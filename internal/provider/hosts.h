// The lifecycle that every host kind shares: the resource (create, read,
// update, delete and import by decimal id, with the separate enable or
// disable call), the data source of one host and the data source of all.
//
// A kind states its names and its REST calls once:
//
//   struct ProxyHostKind {
//     using State = models::ProxyHost;       // Write, ToCreateRequest, ToUpdateRequest
//     using ListState = models::ProxyHosts;  // Write of the list reply
//     static constexpr std::string_view kNoun = "proxy host", kNouns = "proxy hosts";
//     static constexpr std::string_view kSuffix = "_proxy_host", kListSuffix = "_proxy_hosts";
//     static fw::schema::Schema ResourceSchema();
//     static fw::schema::Schema DataSourceSchema();  // of one host
//     static fw::schema::Schema ListSchema();        // of all
//     // Create, Get, List, Update, Delete, Enable, Disable: the calls with the
//     // client and the authenticated context.
//   };
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/provider/component.h"

namespace internal::provider {

// The host id of an import identifier: a signed decimal 64-bit integer; none
// and the error diagnostic when it is not one.
std::optional<std::int64_t> ParseImportID(const std::string& id, fw::diag::Diagnostics& diags);

// The attributes of a resource as a data source shows them: the same names,
// kinds and descriptions, all computed except the one named `input`, which
// is required; no validators, plan modifiers or defaults.
std::vector<fw::schema::Attribute> ReadOnlyAttributes(const std::vector<fw::schema::Attribute>& attributes,
                                                      std::string_view input = {});

// Whether a successful reply holds a host: an empty reply decodes to none,
// and a host without a positive id can be neither read nor deleted.
template <class R>
bool HoldsHost(const std::shared_ptr<R>& reply) {
  return reply != nullptr && reply->GetId() >= 1;
}

// "Unable to <action> <noun>, got error: <text>".
std::string ActionFailed(std::string_view action, std::string_view noun, const std::string& text);
// The error text of a successful reply that holds no host.
std::string NoHostInReply(std::string_view noun);

// Adds the diagnostic of a call that failed or whose reply holds no host.
template <class Result>
bool CallFailed(const Result& call, std::string_view action, std::string_view noun, fw::diag::Diagnostics& diags) {
  if (call.err) {
    diags.AddError("Client Error", ActionFailed(action, noun, call.err.Error()));
    return true;
  }
  if (!HoldsHost(call.result)) {
    diags.AddError("Client Error", ActionFailed(action, noun, NoHostInReply(noun)));
    return true;
  }
  return false;
}

template <class Kind>
class HostResource : public QuorvaneResource, public fw::resource::ResourceWithImportState {
 public:
  using State = typename Kind::State;

  HostResource() : QuorvaneResource(Kind::kSuffix) {}

  void Schema(const fw::Context&, const fw::resource::SchemaRequest&, fw::resource::SchemaResponse& resp) override {
    resp.Schema = Kind::ResourceSchema();
  }

  void Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
              fw::resource::CreateResponse& resp) override {
    State data;
    if (!Begin(req.Plan, ctx, data, resp.Diagnostics)) return;
    const bool desired = data.Enabled.ValueBool();
    const auto body = data.ToCreateRequest(ctx, resp.Diagnostics);
    const auto created = Kind::Create(*client, auth, body);
    if (CallFailed(created, "create", Kind::kNoun, resp.Diagnostics)) return;
    data.Write(ctx, created.result.get(), resp.Diagnostics);
    // From here on the host is tracked, whatever fails later.
    resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"), data.Id));
    Finish(ctx, *created.result, desired, data, resp.State, resp.Diagnostics);
  }

  void Read(const fw::Context& ctx, const fw::resource::ReadRequest& req, fw::resource::ReadResponse& resp) override {
    State data;
    if (!Begin(req.State, ctx, data, resp.Diagnostics)) return;
    const auto got = Kind::Get(*client, auth, data.Id.ValueInt64());
    if (got.err && got.err.Error() == "404 Not Found") {
      resp.State.RemoveResource(ctx);
      return;
    }
    if (CallFailed(got, "read", Kind::kNoun, resp.Diagnostics)) return;
    data.Write(ctx, got.result.get(), resp.Diagnostics);
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }

  void Update(const fw::Context& ctx, const fw::resource::UpdateRequest& req,
              fw::resource::UpdateResponse& resp) override {
    State data;
    if (!Begin(req.Plan, ctx, data, resp.Diagnostics)) return;
    const bool desired = data.Enabled.ValueBool();
    const auto body = data.ToUpdateRequest(ctx, resp.Diagnostics);
    const auto updated = Kind::Update(*client, auth, data.Id.ValueInt64(), body);
    if (CallFailed(updated, "update", Kind::kNoun, resp.Diagnostics)) return;
    data.Write(ctx, updated.result.get(), resp.Diagnostics);
    Finish(ctx, *updated.result, desired, data, resp.State, resp.Diagnostics);
  }

  void Delete(const fw::Context& ctx, const fw::resource::DeleteRequest& req,
              fw::resource::DeleteResponse& resp) override {
    State data;
    if (!Begin(req.State, ctx, data, resp.Diagnostics)) return;
    const auto deleted = Kind::Delete(*client, auth, data.Id.ValueInt64());
    if (deleted.err) {
      resp.Diagnostics.AddError("Client Error", ActionFailed("delete", Kind::kNoun, deleted.err.Error()));
    } else if (!deleted.result) {
      resp.Diagnostics.AddError("Server Error", "Unable to delete " + std::string(Kind::kNoun) + ".");
    }
  }

  void ImportState(const fw::Context& ctx, const fw::resource::ImportStateRequest& req,
                   fw::resource::ImportStateResponse& resp) override {
    if (!HasClient(resp.Diagnostics)) return;
    const auto id = ParseImportID(req.ID, resp.Diagnostics);
    if (!id) return;
    const auto got = Kind::Get(*client, auth, *id);
    if (CallFailed(got, "read", Kind::kNoun, resp.Diagnostics)) return;
    resp.Diagnostics.Append(
        resp.State.SetAttribute(ctx, fw::path::Root("id"), fw::types::Int64::Value(got.result->GetId())));
  }

 protected:
  // Switches the host on or off when the server's flag is not the desired
  // one.
  [[nodiscard]] quorvane::error toggleHost(std::int64_t id, bool current, bool desired) const {
    if (current == desired) return {};
    const auto switched = desired ? Kind::Enable(*client, auth, id) : Kind::Disable(*client, auth, id);
    if (switched.err) return switched.err;
    if (!switched.result) {
      return quorvane::Errorf((desired ? "unable to enable " : "unable to disable ") + std::string(Kind::kNoun));
    }
    return {};
  }

 private:
  // After a create or update: the switch, then the whole record with the
  // desired flag as the new state.
  template <class Reply>
  void Finish(const fw::Context& ctx, const Reply& reply, bool desired, State& data, fw::tfsdk::State& state,
              fw::diag::Diagnostics& diags) const {
    if (auto err = toggleHost(reply.GetId(), reply.GetEnabled(), desired)) {
      diags.AddAttributeError(fw::path::Root("enabled"), "Client Error",
                              "Unable to update " + std::string(Kind::kNoun) + ", got err: " + err.Error());
      return;
    }
    data.Enabled = fw::types::Bool::Value(desired);
    diags.Append(state.Set(ctx, data));
  }
};

// The data source of one host (by its id) or, with `All`, of every host.
template <class Kind, bool All>
class HostReader : public QuorvaneDataSource {
 public:
  HostReader() : QuorvaneDataSource(All ? Kind::kListSuffix : Kind::kSuffix) {}

  void Schema(const fw::Context&, const fw::datasource::SchemaRequest&, fw::datasource::SchemaResponse& resp) override {
    resp.Schema = All ? Kind::ListSchema() : Kind::DataSourceSchema();
  }

  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
            fw::datasource::ReadResponse& resp) override {
    std::conditional_t<All, typename Kind::ListState, typename Kind::State> data;
    if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;
    if constexpr (All) {
      const auto listed = Kind::List(*client, auth);
      if (listed.err) {
        resp.Diagnostics.AddError("Client Error", ActionFailed("read", Kind::kNouns, listed.err.Error()));
        return;
      }
      data.Write(ctx, listed.result, resp.Diagnostics);
    } else {
      const auto got = Kind::Get(*client, auth, data.Id.ValueInt64());
      if (CallFailed(got, "read", Kind::kNoun, resp.Diagnostics)) return;
      data.Write(ctx, got.result.get(), resp.Diagnostics);
    }
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }
};

template <class Kind>
using HostDataSource = HostReader<Kind, false>;
template <class Kind>
using HostsDataSource = HostReader<Kind, true>;

}  // namespace internal::provider
