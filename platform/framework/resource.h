// The resource contract. Optional parts are separate interfaces that a
// resource also implements: ResourceWithConfigure, ResourceWithImportState.
// Each call carries the object's private data (privatestate.h): a response
// starts with the notes that its request brought, and hands back what it
// holds at the end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/component.h"
#include "platform/framework/privatestate.h"

namespace platform::framework::resource {

// Metadata, schema and configure records are those of every component.
using namespace component;  // NOLINT(google-build-using-namespace)

struct CreateRequest {
  tfsdk::Config Config{};
  tfsdk::Plan Plan{};
};
struct CreateResponse {
  tfsdk::State State{};  // starts null
  diag::Diagnostics Diagnostics{};
  privatestate::ProviderData Private{};  // starts as the plan's
};

struct ReadRequest {
  tfsdk::State State{};
  privatestate::ProviderData Private{};
};
struct ReadResponse {
  tfsdk::State State{};  // starts as the current state
  diag::Diagnostics Diagnostics{};
  privatestate::ProviderData Private{};  // starts as the request's
};

struct UpdateRequest {
  tfsdk::Config Config{};
  tfsdk::Plan Plan{};
  tfsdk::State State{};
  privatestate::ProviderData Private{};  // the plan's
};
struct UpdateResponse {
  tfsdk::State State{};  // starts as the prior state
  diag::Diagnostics Diagnostics{};
  privatestate::ProviderData Private{};  // starts as the plan's
};

struct DeleteRequest {
  tfsdk::State State{};
  privatestate::ProviderData Private{};
};
struct DeleteResponse {
  tfsdk::State State{};  // removed afterwards unless an error was added
  diag::Diagnostics Diagnostics{};
};

struct ImportStateRequest {
  std::string ID{};
};
struct ImportStateResponse {
  tfsdk::State State{};  // starts null; Terraform reads the resource next
  diag::Diagnostics Diagnostics{};
  privatestate::ProviderData Private{};  // starts empty; the read that follows gets it
};

class Resource : public component::Component {
 public:
  virtual void Create(const Context& ctx, const CreateRequest& req, CreateResponse& resp) = 0;
  virtual void Read(const Context& ctx, const ReadRequest& req, ReadResponse& resp) = 0;
  virtual void Update(const Context& ctx, const UpdateRequest& req, UpdateResponse& resp) = 0;
  virtual void Delete(const Context& ctx, const DeleteRequest& req, DeleteResponse& resp) = 0;
};

using ResourceWithConfigure = component::WithConfigure;

class ResourceWithImportState {
 public:
  virtual ~ResourceWithImportState() = default;
  virtual void ImportState(const Context& ctx, const ImportStateRequest& req, ImportStateResponse& resp) = 0;
};

}  // namespace platform::framework::resource

namespace platform::framework {
using ResourceFactory = std::function<std::unique_ptr<resource::Resource>()>;
}
