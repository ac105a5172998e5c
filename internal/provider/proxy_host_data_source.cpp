#include "internal/provider/proxy_host_data_source.h"

namespace internal::provider {

fw::schema::Schema ProxyHostKind::DataSourceSchema() {
  return fw::schema::Schema{
      .MarkdownDescription = "Hosts --- This data source can be used to get information about a specific proxy host.",
      .Attributes = ReadOnlyAttributes(ResourceSchema().Attributes, "id"),
  };
}

fw::schema::Schema ProxyHostKind::ListSchema() {
  return fw::schema::Schema{
      .MarkdownDescription = "Hosts --- This data source can be used to get information on all proxy hosts.",
      .Attributes = {fw::schema::SetNestedAttribute{
          .Name = "proxy_hosts",
          .NestedObject = {.Attributes = ReadOnlyAttributes(ResourceSchema().Attributes)},
          .Computed = true,
          .MarkdownDescription = "The proxy hosts.",
      }},
  };
}

std::unique_ptr<fw::datasource::DataSource> NewProxyHostDataSource() { return std::make_unique<ProxyHostDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewProxyHostsDataSource() {
  return std::make_unique<ProxyHostsDataSource>();
}

}  // namespace internal::provider
