/*
 * Derives the schemas of the single and the list data source from the proxy host resource schema,
 * and creates both data sources.
 */
#include "internal/provider/proxy_host_data_source.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

// Starts from ResourceSchema, so the attributes are described in one place.
fw::schema::Schema ProxyHostTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific proxy host.", ResourceSchema());
}

// Here the resource schema describes each element under `proxy_hosts`.
fw::schema::Schema ProxyHostTraits::ListSchema() {
  return schemas::ListDataSourceSchema("Hosts --- This data source can be used to get information on all proxy hosts.",
                                       "proxy_hosts", "The proxy hosts.", ResourceSchema());
}

std::unique_ptr<fw::datasource::DataSource> NewProxyHostDataSource() { return std::make_unique<ProxyHostDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewProxyHostsDataSource() {
  return std::make_unique<ProxyHostsDataSource>();
}

}  // namespace internal::provider
