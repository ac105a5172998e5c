// Public operations: the server's health with its version, and its API
// description.
#pragma once

#include <memory>

#include "quorvane/model_health_200_response.h"
#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class PublicAPIService;

class ApiHealthRequest : public Builder<ApiHealthRequest, PublicAPIService, NoBody> {
 public:
  using Builder::Builder;
  using Result = std::shared_ptr<Health200Response>;
  static const Route route;
  [[nodiscard]] CallResult<Result> Execute() const;
};

class ApiSchemaRequest : public Builder<ApiSchemaRequest, PublicAPIService, NoBody> {
 public:
  using Builder::Builder;
  using Result = void;
  static const Route route;
  [[nodiscard]] CallResult<Result> Execute() const;
};

class PublicAPIService : public APIService {
 public:
  using APIService::APIService;

  // GET /
  [[nodiscard]] ApiHealthRequest Health(Context ctx) const;
  [[nodiscard]] CallResult<ApiHealthRequest::Result> HealthExecute(const ApiHealthRequest& r) const;
  // GET /schema; the reply is handed over unread.
  [[nodiscard]] ApiSchemaRequest Schema(Context ctx) const;
  [[nodiscard]] CallResult<ApiSchemaRequest::Result> SchemaExecute(const ApiSchemaRequest& r) const;
};

}  // namespace quorvane
