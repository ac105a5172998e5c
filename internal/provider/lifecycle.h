// The lifecycle that the components of a server object kind share, written
// once: the resource (create, read, update, delete and import by decimal id,
// with the separate toggle where the kind has one), the data source of one
// object and the data source of all.
//
// A kind's traits state its options, records, operations and schemas as data:
//
//   struct StreamTraits {
//     static constexpr ObjectOptions kOptions{.noun = "stream", .nouns = "streams",
//                                             .suffix = "_stream", .listSuffix = "_streams"};
//     using ResourceState = models::Stream;    // Write, ToCreateRequest, ToUpdateRequest
//     using DataSourceState = models::Stream;  // Write
//     using ListState = models::Streams;       // Write of the list reply
//     static constexpr auto kService = &quorvane::APIClient::StreamsAPI;
//     using Create = quorvane::ApiCreateStreamRequest;
//     using Read = quorvane::ApiGetStreamRequest;
//     using List = quorvane::ApiGetStreamsRequest;
//     using Update = quorvane::ApiUpdateStreamRequest;
//     using Delete = quorvane::ApiDeleteStreamRequest;
//     using Enable = quorvane::ApiEnableStreamRequest;
//     using Disable = quorvane::ApiDisableStreamRequest;
//     static fw::schema::Schema ResourceSchema();
//     static fw::schema::Schema DataSourceSchema();
//     static fw::schema::Schema ListSchema();
//   };
//   static_assert(lifecycle::ResourceTraits<StreamTraits> && lifecycle::DataSourceTraits<StreamTraits> &&
//                 lifecycle::ListTraits<StreamTraits>);
//
// Each component takes its part (the concepts below): the resource its
// state, Create, Read, Delete and schema; the data source of one object its
// state, Read and schema; the data source of all its state, List and schema.
//
// The options are one aggregate (`ObjectOptions`), set by designated
// initialisers, so that a misspelt one does not compile; those left out keep
// their defaults. A kind of certificates states more of them:
//
//   static constexpr ObjectOptions kOptions{.noun = "certificate",
//                                           .suffix = "_certificate_letsencrypt",
//                                           .supplier = {.name = "letsencrypt", .sort = "letsencrypt"},
//                                           .goneOnStatus404 = true,
//                                           .createLock = &QuorvaneProviderData::CertificateMutex};
//
// Two capabilities are members of their own, and the records confirm them:
// `Update`, for a kind whose objects are changed in place (its resource
// record makes an update body), and `Enable` with `Disable`, for a kind whose
// objects are toggled on and off (its record holds `enabled`). A kind
// without `Update` is never changed in place: its schema makes every change
// of a value that the server holds a replacement, and an update only records
// what asks nothing of the server (a value in another form, or one that an
// import found hidden: such a kind notes its imports, `kImported`). A data
// source of one object whose read takes another path parameter than the
// configured id states `PathParameter(record)` (the user-id union).
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/provider/component.h"
#include "platform/framework/semantic.h"

namespace internal::provider {

// The id of an import identifier: a signed decimal 64-bit integer; none and
// the error diagnostic when it is not one.
std::optional<std::int64_t> ParseImportID(const std::string& id, fw::diag::Diagnostics& diags);

// "Unable to <action> <noun>, got error: <text>".
std::string ActionFailed(std::string_view action, std::string_view noun, const std::string& text);

// The error text of a successful reply that holds no usable object: an empty
// reply decodes to none, and an object without a positive id can be neither
// read nor deleted.
std::string NoObjectInReply(std::string_view noun);

// The supplier of a kind's objects, where one route holds objects of several
// suppliers: its name, as the server's records give it in their `provider`
// ("other"), and the word for its objects in texts ("custom").
struct Supplier {
  std::string_view name;
  std::string_view sort;
};

// "The <noun> is not a <sort> <noun>, got provider: <name>", for an object
// whose supplier is named `name` instead of the kind's own.
std::string OtherSupplier(std::string_view noun, const Supplier& own, const std::string& name);

// A kind's options: the texts and type names of its components, and what
// changes the lifecycle's steps.
struct ObjectOptions {
  std::string_view noun{};        // "proxy host": the resource's texts and the single data source's
  std::string_view nouns{};       // "proxy hosts": the list data source's texts
  std::string_view suffix{};      // "_proxy_host": the resource and the single data source
  std::string_view listSuffix{};  // "_proxy_hosts"
  std::string_view readNoun{};    // the single data source's texts, where they differ ("404 host")
  // The expansion that reads (not imports) ask for ("clients,items").
  std::string_view expand{};
  // Where one route holds objects of several suppliers: the kind's own, the
  // only one whose objects it imports.
  Supplier supplier{};
  // A read answered 404, whatever its reason phrase, finds the object gone
  // (else only the text "404 Not Found" does).
  bool goneOnStatus404 = false;
  // The provider-wide lock under which the kind's creations run one at a
  // time in the process.
  std::mutex QuorvaneProviderData::* createLock = nullptr;

  [[nodiscard]] constexpr std::string_view ReadNoun() const { return readNoun.empty() ? noun : readNoun; }
};

namespace lifecycle {

// Kinds whose objects are toggled on and off by operations of their own
// (Enable and Disable).
template <class Traits>
concept Toggleable = requires {
  typename Traits::Enable;
  typename Traits::Disable;
};

// Kinds whose objects are changed in place.
template <class Traits>
concept Updatable = requires { typename Traits::Update; };

// The note of an object's private data that says its state was found by an
// import, not made by the provider's own create. A kind that is never
// changed in place notes its imports: its create sends every value that it
// records, so a value that such a state lacks is one that the server holds
// none of, while after an import it may be one that the server keeps without
// showing it.
inline constexpr std::string_view kImported = "imported";

// Whether the object's private data holds the import note.
bool Imported(const fw::privatestate::ProviderData& notes);

// The path parameter that the single data source reads its object by.
template <class Traits>
auto PathParameterOf(const typename Traits::DataSourceState& data) {
  if constexpr (requires { Traits::PathParameter(data); }) {
    return Traits::PathParameter(data);
  } else {
    return data.Id.ValueInt64();
  }
}

// What every kind states: its options, with at least its noun, and its
// service.
template <class Traits>
concept ObjectTraits = requires {
  { Traits::kOptions } -> std::same_as<const ObjectOptions&>;
  Traits::kService;
} && (!Traits::kOptions.noun.empty());

// A kind of the resource. The capabilities agree with the record: it holds
// `enabled` exactly when the kind is toggled on and off, and it makes an
// update body exactly when the kind is changed in place.
template <class Traits>
concept ResourceTraits = ObjectTraits<Traits> && (!Traits::kOptions.suffix.empty()) &&
                         requires(const typename Traits::ResourceState& state, const fw::Context& ctx,
                                  fw::diag::Diagnostics& diags) {
                           typename Traits::Create;
                           typename Traits::Read;
                           typename Traits::Delete;
                           { Traits::ResourceSchema() } -> std::same_as<fw::schema::Schema>;
                           state.Id.ValueInt64();
                           state.ToCreateRequest(ctx, diags);
                         } &&
                         (Toggleable<Traits> == requires { &Traits::ResourceState::Enabled; }) &&
                         (Updatable<Traits> ==
                          requires(const typename Traits::ResourceState& state, const fw::Context& ctx,
                                   fw::diag::Diagnostics& diags) { state.ToUpdateRequest(ctx, diags); });

// A kind of the data source of one object: its read takes the configured id,
// or the kind's `PathParameter(record)` where the path is another value.
template <class Traits>
concept DataSourceTraits =
    ObjectTraits<Traits> && (!Traits::kOptions.suffix.empty()) &&
    requires {
      { Traits::DataSourceSchema() } -> std::same_as<fw::schema::Schema>;
    } &&
    std::constructible_from<typename Traits::Read, quorvane::Context, const quorvane::APIService*,
                            decltype(PathParameterOf<Traits>(std::declval<const typename Traits::DataSourceState&>()))>;

// A kind of the data source of all objects.
template <class Traits>
concept ListTraits = ObjectTraits<Traits> && (!Traits::kOptions.nouns.empty()) &&
                     (!Traits::kOptions.listSuffix.empty()) && requires {
                       typename Traits::ListState;
                       typename Traits::List;
                       { Traits::ListSchema() } -> std::same_as<fw::schema::Schema>;
                     };

// The planned `enabled` of a toggleable kind, read before the reply
// overwrites the record.
template <class Traits, class State>
bool Desired(const State& state) {
  if constexpr (Toggleable<Traits>) {
    return state.Enabled.ValueBool();
  } else {
    return false;
  }
}

// A builder of the kind's service, started with the authenticated context.
template <class Builder, class Traits, class... Path>
Builder Start(const quorvane::APIClient& client, const quorvane::Context& auth, Path... path) {
  return Builder(auth, &(client.*Traits::kService), std::move(path)...);
}

// The read of one object, with the kind's expansion unless it imports.
template <class Traits, class Parameter>
auto Read(const quorvane::APIClient& client, const quorvane::Context& auth, const Parameter& parameter,
          bool expand = true) {
  auto builder = Start<typename Traits::Read, Traits>(client, auth, parameter);
  if constexpr (!Traits::kOptions.expand.empty()) {
    if (expand) builder = builder.Expand(std::string(Traits::kOptions.expand));
  }
  return builder.Execute();
}

// Whether a read's failure says that the object is gone: the text "404 Not
// Found", or for some kinds the status 404 alone.
template <class Traits, class Result>
bool Gone(const Result& call) {
  if constexpr (Traits::kOptions.goneOnStatus404) {
    return call.err && call.response && call.response->StatusCode == 404;
  } else {
    return quorvane::IsNotFound(call.err);
  }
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

template <lifecycle::ResourceTraits Traits>
class ObjectResource : public QuorvaneResource, public fw::resource::ResourceWithImportState {
 public:
  using State = typename Traits::ResourceState;

  ObjectResource() : QuorvaneResource(Traits::kOptions.suffix) {}

  void Schema(const fw::Context&, const fw::resource::SchemaRequest&, fw::resource::SchemaResponse& resp) override {
    resp.Schema = Traits::ResourceSchema();
  }

  // The planned object, then for a toggleable kind its id at once and the
  // toggle, then the whole record as the state.
  void Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
              fw::resource::CreateResponse& resp) override {
    State data;
    if (!Begin(req.Plan, ctx, data, resp.Diagnostics)) return;
    [[maybe_unused]] const auto lock = LockCreate();
    [[maybe_unused]] const bool desired = lifecycle::Desired<Traits>(data);
    const auto created =
        Start<typename Traits::Create>().WithBody(data.ToCreateRequest(ctx, resp.Diagnostics)).Execute();
    if (lifecycle::Failed(created, "create", Traits::kOptions.noun, resp.Diagnostics)) return;
    Made(resp);
    data.Write(ctx, created.result.get(), resp.Diagnostics);
    if constexpr (lifecycle::Toggleable<Traits>) {
      // From here on the object is tracked, whatever fails later.
      resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"), data.Id));
      if (!Toggle(*created.result, desired, data, resp.Diagnostics)) return;
    }
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }

  // A read that finds the object gone removes it from the state.
  void Read(const fw::Context& ctx, const fw::resource::ReadRequest& req, fw::resource::ReadResponse& resp) override {
    State data;
    if (!Begin(req.State, ctx, data, resp.Diagnostics)) return;
    const auto got = lifecycle::Read<Traits>(*client, auth, data.Id.ValueInt64());
    if (lifecycle::Gone<Traits>(got)) {
      resp.State.RemoveResource(ctx);
      return;
    }
    if (lifecycle::Failed(got, "read", Traits::kOptions.noun, resp.Diagnostics)) return;
    data.Write(ctx, got.result.get(), resp.Diagnostics);
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }

  // A change that asks nothing of the server (values that it shows in
  // another form, after an import) is recorded without a call. So is every
  // change of a kind that is never changed in place: its plan replaces the
  // object for any value that the server shows, and leaves only those that
  // it does not show (secrets, settings it does not echo) to be adopted. A
  // failed call or toggle leaves the prior state.
  void Update(const fw::Context& ctx, const fw::resource::UpdateRequest& req,
              fw::resource::UpdateResponse& resp) override {
    // Built once: the schema is the same for every update.
    static const fw::schema::Schema schema = Traits::ResourceSchema();
    if (!lifecycle::Updatable<Traits> || fw::semantic::Unchanged(schema, req.Plan.Raw, req.State.Raw)) {
      resp.State.Raw = fw::semantic::Adopted(req.Plan.Raw, req.State.Raw);
      return;
    }
    if constexpr (lifecycle::Updatable<Traits>) {
      State data;
      if (!Begin(req.Plan, ctx, data, resp.Diagnostics)) return;
      [[maybe_unused]] const bool desired = lifecycle::Desired<Traits>(data);
      const auto updated = Start<typename Traits::Update>(data.Id.ValueInt64())
                               .WithBody(data.ToUpdateRequest(ctx, resp.Diagnostics))
                               .Execute();
      if (lifecycle::Failed(updated, "update", Traits::kOptions.noun, resp.Diagnostics)) return;
      data.Write(ctx, updated.result.get(), resp.Diagnostics);
      if constexpr (lifecycle::Toggleable<Traits>) {
        if (!Toggle(*updated.result, desired, data, resp.Diagnostics)) return;
      }
      resp.Diagnostics.Append(resp.State.Set(ctx, data));
    }
  }

  void Delete(const fw::Context& ctx, const fw::resource::DeleteRequest& req,
              fw::resource::DeleteResponse& resp) override {
    State data;
    if (!Begin(req.State, ctx, data, resp.Diagnostics)) return;
    const auto deleted = Start<typename Traits::Delete>(data.Id.ValueInt64()).Execute();
    if (deleted.err) {
      resp.Diagnostics.AddError("Client Error", ActionFailed("delete", Traits::kOptions.noun, deleted.err.Error()));
    } else if (!deleted.result) {
      resp.Diagnostics.AddError("Server Error", "Unable to delete " + std::string(Traits::kOptions.noun) + ".");
    }
  }

  // The id of the object that the identifier names; the read that follows
  // fills the rest.
  void ImportState(const fw::Context& ctx, const fw::resource::ImportStateRequest& req,
                   fw::resource::ImportStateResponse& resp) override {
    if (!HasClient(resp.Diagnostics)) return;
    const auto id = ParseImportID(req.ID, resp.Diagnostics);
    if (!id) return;
    const auto got = lifecycle::Read<Traits>(*client, auth, *id, false);
    if (lifecycle::Failed(got, "read", Traits::kOptions.noun, resp.Diagnostics)) return;
    if constexpr (!Traits::kOptions.supplier.name.empty()) {
      if (got.result->GetProvider() != Traits::kOptions.supplier.name) {
        resp.Diagnostics.AddError("Client Error", OtherSupplier(Traits::kOptions.noun, Traits::kOptions.supplier,
                                                                got.result->GetProvider()));
        return;
      }
    }
    resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"),
                                                    fw::types::Int64::Value(got.result->GetId())));
    if constexpr (!lifecycle::Updatable<Traits>)
      resp.Diagnostics.Append(resp.Private.SetKey(lifecycle::kImported, "true"));
  }

 protected:
  // Keeps a reference to the provider-wide lock of the kind's creations,
  // which keeps the provider data alive.
  void Configured(const ProviderData& data) override {
    if constexpr (Traits::kOptions.createLock != nullptr) {
      createLock_ = std::shared_ptr<std::mutex>(data, &((*data).*Traits::kOptions.createLock));
    }
  }

  // The kind's creation lock, held until the result goes; none for kinds
  // without one. Waits as long as another creation holds it.
  [[nodiscard]] std::unique_lock<std::mutex> LockCreate() const {
    if constexpr (Traits::kOptions.createLock != nullptr) {
      return std::unique_lock(*createLock_);
    } else {
      return {};
    }
  }

  // Toggles the object on or off when the server's flag is not the desired
  // one.
  [[nodiscard]] quorvane::error toggleHost(std::int64_t id, bool current, bool desired) const
    requires lifecycle::Toggleable<Traits>
  {
    if (current == desired) return {};
    const auto toggled = desired ? Start<typename Traits::Enable>(id).Execute()
                                 : Start<typename Traits::Disable>(id).Execute();
    if (toggled.err) return toggled.err;
    if (!toggled.result) {
      return quorvane::NewError((desired ? "unable to enable " : "unable to disable ") +
                                std::string(Traits::kOptions.noun));
    }
    return {};
  }

  template <class Builder, class... Path>
  Builder Start(Path... path) const {
    return lifecycle::Start<Builder, Traits>(*client, auth, path...);
  }

  // After the server made the object: its notes say nothing of an import
  // (the plan of a replacement carries those of the object it replaces).
  static void Made(fw::resource::CreateResponse& resp) {
    resp.Diagnostics.Append(resp.Private.SetKey(lifecycle::kImported, ""));
  }

 private:
  // After a create or update: the toggle to the planned flag, which the
  // record then holds; false, with the error on `enabled`, when it failed.
  template <class Reply>
  bool Toggle(const Reply& reply, bool desired, State& data, fw::diag::Diagnostics& diags) const {
    if (auto err = toggleHost(reply.GetId(), reply.GetEnabled(), desired)) {
      diags.AddAttributeError(fw::path::Root("enabled"), "Client Error",
                              "Unable to update " + std::string(Traits::kOptions.noun) + ", got err: " + err.Error());
      return false;
    }
    data.Enabled = fw::types::Bool::Value(desired);
    return true;
  }

  std::shared_ptr<std::mutex> createLock_;
};

// The data source of one object, by the configured id.
template <lifecycle::DataSourceTraits Traits>
class ObjectDataSource : public QuorvaneDataSource {
 public:
  ObjectDataSource() : QuorvaneDataSource(Traits::kOptions.suffix) {}

  void Schema(const fw::Context&, const fw::datasource::SchemaRequest&, fw::datasource::SchemaResponse& resp) override {
    resp.Schema = Traits::DataSourceSchema();
  }

  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
            fw::datasource::ReadResponse& resp) override {
    typename Traits::DataSourceState data;
    if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;
    const auto got = lifecycle::Read<Traits>(*client, auth, lifecycle::PathParameterOf<Traits>(data));
    if (lifecycle::Failed(got, "read", Traits::kOptions.ReadNoun(), resp.Diagnostics)) return;
    data.Write(ctx, got.result.get(), resp.Diagnostics);
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }
};

// The data source of every object of the kind.
template <lifecycle::ListTraits Traits>
class ListDataSource : public QuorvaneDataSource {
 public:
  ListDataSource() : QuorvaneDataSource(Traits::kOptions.listSuffix) {}

  void Schema(const fw::Context&, const fw::datasource::SchemaRequest&, fw::datasource::SchemaResponse& resp) override {
    resp.Schema = Traits::ListSchema();
  }

  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
            fw::datasource::ReadResponse& resp) override {
    typename Traits::ListState data;
    if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;
    auto builder = lifecycle::Start<typename Traits::List, Traits>(*client, auth);
    if constexpr (!Traits::kOptions.expand.empty()) builder = builder.Expand(std::string(Traits::kOptions.expand));
    const auto listed = builder.Execute();
    if (listed.err) {
      resp.Diagnostics.AddError("Client Error", ActionFailed("read", Traits::kOptions.nouns, listed.err.Error()));
      return;
    }
    data.Write(ctx, listed.result, resp.Diagnostics);
    resp.Diagnostics.Append(resp.State.Set(ctx, data));
  }
};

}  // namespace internal::provider
