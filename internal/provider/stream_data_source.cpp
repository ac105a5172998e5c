/*
 * Derives the schemas of the stream data sources, one stream and all streams, from the resource
 * schema, and creates both. ResourceSchema is called anew for each, so the two share no schema
 * object.
 */
#include "internal/provider/stream_data_source.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

fw::schema::Schema StreamTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific stream.", ResourceSchema());
}

fw::schema::Schema StreamTraits::ListSchema() {
  return schemas::ListDataSourceSchema("Hosts --- This data source can be used to get information on all streams.",
                                       "streams", "The streams.", ResourceSchema());
}

std::unique_ptr<fw::datasource::DataSource> NewStreamDataSource() { return std::make_unique<StreamDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewStreamsDataSource() { return std::make_unique<StreamsDataSource>(); }

}  // namespace internal::provider
