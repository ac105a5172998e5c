/*
 * Defines the routes of the health and schema requests and links the service to them. A starting
 * method builds a request from the context and the service's address, and Execute passes that
 * request to Run, which works from its static route.
 */
#include "quorvane/api_public.h"

#include "quorvane/executor.h"

namespace quorvane {

const Route ApiHealthRequest::route{
    .key = "PublicAPIService.Health",
    .method = "GET",
    .path = "/",
    .accepts = {"application/json"},
};

// Names no accepted type, unlike Health, as this operation decodes no reply.
const Route ApiSchemaRequest::route{
    .key = "PublicAPIService.Schema",
    .method = "GET",
    .path = "/schema",
};

CallResult<ApiHealthRequest::Result> ApiHealthRequest::Execute() const { return Run(*this); }
CallResult<ApiSchemaRequest::Result> ApiSchemaRequest::Execute() const { return Run(*this); }

ApiHealthRequest PublicAPIService::Health(Context ctx) const { return {std::move(ctx), this}; }
CallResult<ApiHealthRequest::Result> PublicAPIService::HealthExecute(const ApiHealthRequest& r) const {
  return r.Execute();
}

ApiSchemaRequest PublicAPIService::Schema(Context ctx) const { return {std::move(ctx), this}; }
CallResult<ApiSchemaRequest::Result> PublicAPIService::SchemaExecute(const ApiSchemaRequest& r) const {
  return r.Execute();
}

}  // namespace quorvane
