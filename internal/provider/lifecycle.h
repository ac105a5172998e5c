// The lifecycle that the components of a server object kind share: the
// resource (create, read, update, delete and import by decimal id, with the
// separate enable or disable call where the kind has one), the data source
// of one object and the data source of all.
//
// A kind states its names, records, calls and schemas once:
//
//   struct StreamKind {
//     static constexpr KindNames kNames{.noun = "stream", .nouns = "streams",
//                                       .suffix = "_stream", .listSuffix = "_streams"};
//     using State = models::Stream;       // Write, ToCreateRequest, ToUpdateRequest
//     using ListState = models::Streams;  // Write of the list reply
//     static constexpr auto kService = &quorvane::APIClient::StreamsAPI;
//     using Create = quorvane::ApiCreateStreamRequest;
//     using Read = quorvane::ApiGetStreamRequest;
//     using List = quorvane::ApiGetStreamsRequest;
//     using Update = quorvane::ApiUpdateStreamRequest;
//     using Delete = quorvane::ApiDeleteStreamRequest;
//     using Enable = quorvane::ApiEnableStreamRequest;    // the switch: optional,
//     using Disable = quorvane::ApiDisableStreamRequest;  // with State::Enabled
//     static fw::schema::Schema ResourceSchema();
//     static fw::schema::Schema DataSourceSchema();
//     static fw::schema::Schema ListSchema();
//   };
//
// Optional further members: `ObjectState`, the single data source's record
// when it is not `State`; `kExpand`, the expansion that reads (not imports)
// ask for; `Key(record)`, the single data source's path value when it is not
// the configured id (the user-id union).
//
// The data sources need only the names, records, service, Read or List and
// their schemas.
//
// A kind without `Update` is never changed in place: its schema makes every
// change of a value that the server shows a replacement, and an update only
// records what the server does not show. Kinds of certificates add:
//
//   // One route holds objects of several providers; only this one's import.
//   static constexpr ProviderOnly kProvider{.provider = "other", .sort = "custom"};
//   // A read answered 404, whatever its reason phrase, finds the object gone
//   // (else only the text "404 Not Found" does).
//   static constexpr bool kGoneOnStatus404 = true;
//   // The kind's creations in the process run one at a time.
//   static constexpr auto kCreateLock = &QuorvaneProviderData::CertificateMutex;
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/provider/component.h"
#include "platform/framework/engine.h"

namespace internal::provider {

// The texts and type names of a kind's components.
struct KindNames {
  std::string_view noun;        // "proxy host": the resource's texts and the single data source's
  std::string_view nouns;       // "proxy hosts": the list data source's texts
  std::string_view suffix;      // "_proxy_host": the resource and the single data source
  std::string_view listSuffix;  // "_proxy_hosts"
  std::string_view readNoun{};  // the single data source's texts, where they differ ("404 host")

  [[nodiscard]] constexpr std::string_view ReadNoun() const { return readNoun.empty() ? noun : readNoun; }
};

// The id of an import identifier: a signed decimal 64-bit integer; none and
// the error diagnostic when it is not one.
std::optional<std::int64_t> ParseImportID(const std::string& id, fw::diag::Diagnostics& diags);

// "Unable to <action> <noun>, got error: <text>".
std::string ActionFailed(std::string_view action, std::string_view noun, const std::string& text);

// The error text of a successful reply that holds no usable object: an empty
// reply decodes to none, and an object without a positive id can be neither
// read nor deleted.
std::string NoObjectInReply(std::string_view noun);

// The server's provider of a kind's objects, where one route holds objects
// of several providers, and the word for them in texts ("custom").
struct ProviderOnly {
  std::string_view provider;
  std::string_view sort;
};

// "The <noun> is not a <sort> <noun>, got provider: <provider>".
std::string OtherProvider(std::string_view noun, const ProviderOnly& only, const std::string& provider);

namespace lifecycle {

// Kinds whose objects are switched on or off by a call of their own.
template <class Kind>
concept Switchable = requires {
  typename Kind::Enable;
  typename Kind::Disable;
};

// Kinds whose objects are changed in place.
template <class Kind>
concept Updatable = requires { typename Kind::Update; };

// Kinds whose creations run one at a time in the process.
template <class Kind>
concept LockedCreate = requires { Kind::kCreateLock; };

template <class Kind>
struct ObjectStateOf {
  using type = typename Kind::State;
};
template <class Kind>
  requires requires { typename Kind::ObjectState; }
struct ObjectStateOf<Kind> {
  using type = typename Kind::ObjectState;
};

// The planned `enabled` of a switchable kind, read before the reply
// overwrites the record.
template <class Kind, class State>
bool Desired(const State& state) {
  if constexpr (Switchable<Kind>) {
    return state.Enabled.ValueBool();
  } else {
    return false;
  }
}

// A builder of the kind's service, started with the authenticated context.
template <class Builder, class Kind, class... Path>
Builder Start(const quorvane::APIClient& client, const quorvane::Context& auth, Path... path) {
  return Builder(auth, &(client.*Kind::kService), path...);
}

// The path value that the single data source reads its object by.
template <class Kind, class Record>
auto KeyOf(const Record& data) {
  if constexpr (requires { Kind::Key(data); }) {
    return Kind::Key(data);
  } else {
    return data.Id.ValueInt64();
  }
}

// The read of one object, with the kind's expansion unless it imports.
template <class Kind, class Key>
auto Read(const quorvane::APIClient& client, const quorvane::Context& auth, const Key& key, bool expand = true) {
  auto builder = Start<typename Kind::Read, Kind>(client, auth, key);
  if constexpr (requires { Kind::kExpand; }) {
    if (expand) builder = builder.Expand(std::string(Kind::kExpand));
  }
  return builder.Execute();
}

// Whether a read's failure says that the object is gone: the text "404 Not
// Found", or for some kinds the status 404 alone.
template <class Kind, class Result>
bool Gone(const Result& call) {
  if constexpr (requires { Kind::kGoneOnStatus404; }) {
    if (Kind::kGoneOnStatus404) return call.err && call.response && call.response->StatusCode == 404;
  }
  return quorvane::IsNotFound(call.err);
}

// Adds the "Client Error" of a call that failed or whose reply holds no
// usable object; true when it did.
template <class Result>
bool Failed(const Result& call, std::string_view action, std::string_view noun, fw::diag::Diagnostics& diags) {
  std::string text;
  if (call.err) {
    text = call.err.Error();
  } else if (call.result == nullptr || call.result->GetId() < 1) {
    text = NoObjectInReply(noun);
  } else {
    return false;
  }
  diags.AddError("Client Error", ActionFailed(action, noun, text));
  return true;
}

}  // namespace lifecycle

template <class Kind>
class ObjectResource : public QuorvaneResource, public fw::resource::ResourceWithImportState {
 public:
  using State = typename Kind::State;

  ObjectResource() : QuorvaneResource(Kind::kNames.suffix) {}

  void Schema(const fw::Context&, const fw::resource::SchemaRequest&, fw::resource::SchemaResponse& resp) override {
    resp.Schema = Kind::ResourceSchema();
  }

  // The planned object, then for a switchable kind its id at once and the
  // switch, then the whole record as the state.
  void Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
              fw::resource::CreateResponse& resp) override {
    State data;
    if (!Begin(req.Plan, ctx, data, resp.Diagnostics)) return;
    [[maybe_unused]] const auto lock = LockCreate();
    [[maybe_unused]] const bool desired = lifecycle::Desired<Kind>(data);
    const auto created = Start<typename Kind::Create>()
                             .WithBody(data.ToCreateRequest(ctx, resp.Diagnostics))
                             .Execute();
    if (lifecycle::Failed(created, "create", Kind::kNames.noun, resp.Diagnostics)) return;
    data.Write(ctx, created.result.get(), resp.Diagnostics);
    if constexpr (lifecycle::Switchable<Kind>) {
      // From here on the object is tracked, whatever fails later.
      resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"), data.Id));
      if (!Switch(*created.result, desired, data, resp.Diagnostics)) return;
    }
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }

  // A read that finds the object gone removes it from the state.
  void Read(const fw::Context& ctx, const fw::resource::ReadRequest& req, fw::resource::ReadResponse& resp) override {
    State data;
    if (!Begin(req.State, ctx, data, resp.Diagnostics)) return;
    const auto got = lifecycle::Read<Kind>(*client, auth, data.Id.ValueInt64());
    if (lifecycle::Gone<Kind>(got)) {
      resp.State.RemoveResource(ctx);
      return;
    }
    if (lifecycle::Failed(got, "read", Kind::kNames.noun, resp.Diagnostics)) return;
    data.Write(ctx, got.result.get(), resp.Diagnostics);
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }

  // A change that asks nothing of the server (values that it shows in
  // another form, after an import) is recorded without a call. So is every
  // change of a kind that is never changed in place: its plan replaces the
  // object for any value that the server shows, and leaves only those that
  // it does not show (secrets, settings it does not echo) to be adopted. A
  // failed call or switch leaves the prior state.
  void Update(const fw::Context& ctx, const fw::resource::UpdateRequest& req,
              fw::resource::UpdateResponse& resp) override {
    if (!lifecycle::Updatable<Kind> ||
        fw::engine::SemanticallyUnchanged(Kind::ResourceSchema(), req.Plan.Raw, req.State.Raw)) {
      resp.State.Raw = fw::engine::Adopted(req.Plan.Raw, req.State.Raw);
      return;
    }
    if constexpr (lifecycle::Updatable<Kind>) {
      State data;
      if (!Begin(req.Plan, ctx, data, resp.Diagnostics)) return;
      [[maybe_unused]] const bool desired = lifecycle::Desired<Kind>(data);
      const auto updated = Start<typename Kind::Update>(data.Id.ValueInt64())
                               .WithBody(data.ToUpdateRequest(ctx, resp.Diagnostics))
                               .Execute();
      if (lifecycle::Failed(updated, "update", Kind::kNames.noun, resp.Diagnostics)) return;
      data.Write(ctx, updated.result.get(), resp.Diagnostics);
      if constexpr (lifecycle::Switchable<Kind>) {
        if (!Switch(*updated.result, desired, data, resp.Diagnostics)) return;
      }
      resp.Diagnostics.Append(resp.State.Set(ctx, data));
    }
  }

  void Delete(const fw::Context& ctx, const fw::resource::DeleteRequest& req,
              fw::resource::DeleteResponse& resp) override {
    State data;
    if (!Begin(req.State, ctx, data, resp.Diagnostics)) return;
    const auto deleted = Start<typename Kind::Delete>(data.Id.ValueInt64()).Execute();
    if (deleted.err) {
      resp.Diagnostics.AddError("Client Error", ActionFailed("delete", Kind::kNames.noun, deleted.err.Error()));
    } else if (!deleted.result) {
      resp.Diagnostics.AddError("Server Error", "Unable to delete " + std::string(Kind::kNames.noun) + ".");
    }
  }

  // The id of the object that the identifier names; the read that follows
  // fills the rest.
  void ImportState(const fw::Context& ctx, const fw::resource::ImportStateRequest& req,
                   fw::resource::ImportStateResponse& resp) override {
    if (!HasClient(resp.Diagnostics)) return;
    const auto id = ParseImportID(req.ID, resp.Diagnostics);
    if (!id) return;
    const auto got = lifecycle::Read<Kind>(*client, auth, *id, false);
    if (lifecycle::Failed(got, "read", Kind::kNames.noun, resp.Diagnostics)) return;
    if constexpr (requires { Kind::kProvider; }) {
      if (got.result->GetProvider() != Kind::kProvider.provider) {
        resp.Diagnostics.AddError("Client Error",
                                  OtherProvider(Kind::kNames.noun, Kind::kProvider, got.result->GetProvider()));
        return;
      }
    }
    resp.Diagnostics.Append(
        resp.State.SetAttribute(ctx, fw::path::Root("id"), fw::types::Int64::Value(got.result->GetId())));
  }

 protected:
  // Keeps a reference to the provider-wide lock of the kind's creations,
  // which keeps the provider data alive.
  void Configured(const ProviderData& data) override {
    if constexpr (lifecycle::LockedCreate<Kind>) createLock_ = std::shared_ptr<std::mutex>(data, &((*data).*Kind::kCreateLock));
  }

  // The kind's creation lock, held until the result goes; none for kinds
  // without one. Waits as long as another creation holds it.
  [[nodiscard]] std::unique_lock<std::mutex> LockCreate() const {
    if constexpr (lifecycle::LockedCreate<Kind>) {
      return std::unique_lock(*createLock_);
    } else {
      return {};
    }
  }

  // Switches the object on or off when the server's flag is not the desired
  // one.
  [[nodiscard]] quorvane::error toggleHost(std::int64_t id, bool current, bool desired) const
    requires lifecycle::Switchable<Kind>
  {
    if (current == desired) return {};
    const auto switched = desired ? Start<typename Kind::Enable>(id).Execute() : Start<typename Kind::Disable>(id).Execute();
    if (switched.err) return switched.err;
    if (!switched.result) {
      return quorvane::Errorf((desired ? "unable to enable " : "unable to disable ") + std::string(Kind::kNames.noun));
    }
    return {};
  }

  template <class Builder, class... Path>
  Builder Start(Path... path) const {
    return lifecycle::Start<Builder, Kind>(*client, auth, path...);
  }

 private:
  // After a create or update: the switch to the planned flag, which the
  // record then holds; false, with the error on `enabled`, when it failed.
  template <class Reply>
  bool Switch(const Reply& reply, bool desired, State& data, fw::diag::Diagnostics& diags) const {
    if (auto err = toggleHost(reply.GetId(), reply.GetEnabled(), desired)) {
      diags.AddAttributeError(fw::path::Root("enabled"), "Client Error",
                              "Unable to update " + std::string(Kind::kNames.noun) + ", got err: " + err.Error());
      return false;
    }
    data.Enabled = fw::types::Bool::Value(desired);
    return true;
  }

  std::shared_ptr<std::mutex> createLock_;
};

// The data source of one object, by the configured id.
template <class Kind>
class ObjectDataSource : public QuorvaneDataSource {
 public:
  ObjectDataSource() : QuorvaneDataSource(Kind::kNames.suffix) {}

  void Schema(const fw::Context&, const fw::datasource::SchemaRequest&, fw::datasource::SchemaResponse& resp) override {
    resp.Schema = Kind::DataSourceSchema();
  }

  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
            fw::datasource::ReadResponse& resp) override {
    typename lifecycle::ObjectStateOf<Kind>::type data;
    if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;
    const auto got = lifecycle::Read<Kind>(*client, auth, lifecycle::KeyOf<Kind>(data));
    if (lifecycle::Failed(got, "read", Kind::kNames.ReadNoun(), resp.Diagnostics)) return;
    data.Write(ctx, got.result.get(), resp.Diagnostics);
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }
};

// The data source of every object of the kind.
template <class Kind>
class ListDataSource : public QuorvaneDataSource {
 public:
  ListDataSource() : QuorvaneDataSource(Kind::kNames.listSuffix) {}

  void Schema(const fw::Context&, const fw::datasource::SchemaRequest&, fw::datasource::SchemaResponse& resp) override {
    resp.Schema = Kind::ListSchema();
  }

  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
            fw::datasource::ReadResponse& resp) override {
    typename Kind::ListState data;
    if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;
    auto builder = lifecycle::Start<typename Kind::List, Kind>(*client, auth);
    if constexpr (requires { Kind::kExpand; }) builder = builder.Expand(std::string(Kind::kExpand));
    const auto listed = builder.Execute();
    if (listed.err) {
      resp.Diagnostics.AddError("Client Error", ActionFailed("read", Kind::kNames.nouns, listed.err.Error()));
      return;
    }
    data.Write(ctx, listed.result, resp.Diagnostics);
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }
};

}  // namespace internal::provider
