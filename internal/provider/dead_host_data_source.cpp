/*
 * Turns the dead host's resource schema into the schemas of its single and list data sources, and
 * makes both. Neither lists attributes of its own.
 */
#include "internal/provider/dead_host_data_source.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

fw::schema::Schema DeadHostTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific 404 host.", ResourceSchema());
}

// "dead_hosts" names the collection within the schema, and the text after it describes that
// collection.
fw::schema::Schema DeadHostTraits::ListSchema() {
  return schemas::ListDataSourceSchema("Hosts --- This data source can be used to get information on all 404 hosts.",
                                       "dead_hosts", "The 404 hosts.", ResourceSchema());
}

std::unique_ptr<fw::datasource::DataSource> NewDeadHostDataSource() { return std::make_unique<DeadHostDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewDeadHostsDataSource() { return std::make_unique<DeadHostsDataSource>(); }

}  // namespace internal::provider
