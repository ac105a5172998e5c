#include "internal/provider/dead_host.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

fw::schema::Schema DeadHostTraits::ResourceSchema() {
  constexpr std::string_view noun = kOptions.noun;
  return fw::schema::Schema{
      .MarkdownDescription = "Hosts --- This resource can be used to manage a dead host.",
      .Attributes = schemas::Join({schemas::ObjectAttributes(noun), schemas::WebHostAttributes(noun)})};
}

// Starts from the resource's attributes, while the page text says "404 host".
fw::schema::Schema DeadHostTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific 404 host.", ResourceSchema());
}

fw::schema::Schema DeadHostTraits::ListSchema() {
  return schemas::ListDataSourceSchema("Hosts --- This data source can be used to get information on all 404 hosts.",
                                       "dead_hosts", "The 404 hosts.", ResourceSchema());
}

std::unique_ptr<fw::resource::Resource> NewDeadHostResource() { return std::make_unique<DeadHostResource>(); }
std::unique_ptr<fw::datasource::DataSource> NewDeadHostDataSource() { return std::make_unique<DeadHostDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewDeadHostsDataSource() { return std::make_unique<DeadHostsDataSource>(); }

}  // namespace internal::provider
