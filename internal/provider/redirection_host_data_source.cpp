/*
 * Gives the schemas and factories of the two redirection host data sources. Both schemas start
 * from the attributes of ResourceSchema() and replace two descriptions that speak of validation,
 * since the read-only copies carry no validators.
 */
#include "internal/provider/redirection_host_data_source.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

namespace {

// What the data sources say of the two attributes whose resource texts name
// their validators.
const schemas::Descriptions& Changed() {
  // The keys must match the resource's attribute names; after a renaming there, an old key would
  // be passed over silently and the resource's text shown.
  static const schemas::Descriptions changed{
      {"forward_scheme",
       "The scheme used to forward requests to the redirection host. Can be either `auto`, `http` or `https`."},
      {"forward_http_code", "The HTTP code used to forward requests to the redirection host."},
  };
  return changed;
}

}  // namespace

fw::schema::Schema RedirectionHostTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific redirection host.",
      ResourceSchema(), Changed());
}

// Unlike the single lookup, this asks for no id: every host is an element of the set.
fw::schema::Schema RedirectionHostTraits::ListSchema() {
  return schemas::ListDataSourceSchema(
      "Hosts --- This data source can be used to get information on all redirection hosts.", "redirection_hosts",
      "The redirection hosts.", ResourceSchema(), Changed());
}

std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostDataSource() {
  return std::make_unique<RedirectionHostDataSource>();
}
std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostsDataSource() {
  return std::make_unique<RedirectionHostsDataSource>();
}

}  // namespace internal::provider
