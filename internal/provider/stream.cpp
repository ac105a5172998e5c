/*
 * Supplies the schemas and factories for the stream resource and both stream data sources. The
 * resource schema is the base: the single and the list data source each build theirs from a fresh
 * copy of it, so a change to an attribute there is handed on to both. The operations themselves
 * are left to the shared templates that take StreamTraits.
 */
#include "internal/provider/stream.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

// The ports are not range-checked: the server's answer to a bad one reaches
// the user.
fw::schema::Schema StreamTraits::ResourceSchema() {
  namespace schema = fw::schema;
  // Passed to the shared attribute helpers, so they get the same word, "stream", that the options
  // hold.
  constexpr std::string_view noun = kOptions.noun;
  // Join takes the common object attributes and the stream's own as two lists. The host and both
  // ports are required and so have no default.
  return schema::Schema{
      .MarkdownDescription = "Hosts --- This resource can be used to manage a stream.",
      .Attributes = schemas::Join({
          schemas::ObjectAttributes(noun),
          {
              schema::Int64Attribute{
                  .Name = "incoming_port", .Required = true, .MarkdownDescription = "The incoming port of the stream."},
              schema::StringAttribute{.Name = "forwarding_host",
                                      .Required = true,
                                      .MarkdownDescription = "The forwarding host of the stream."},
              schema::Int64Attribute{.Name = "forwarding_port",
                                     .Required = true,
                                     .MarkdownDescription = "The forwarding port of the stream."},
              schemas::Flag("tcp_forwarding", "Whether TCP forwarding is enabled.", true),
              schemas::Flag("udp_forwarding", "Whether UDP forwarding is enabled."),
              schemas::CertificateId(noun),
              schemas::Enabled(noun),
          },
      })};
}

fw::schema::Schema StreamTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific stream.", ResourceSchema());
}

fw::schema::Schema StreamTraits::ListSchema() {
  // The resource schema describes one element here, held under the attribute "streams".
  return schemas::ListDataSourceSchema("Hosts --- This data source can be used to get information on all streams.",
                                       "streams", "The streams.", ResourceSchema());
}

std::unique_ptr<fw::resource::Resource> NewStreamResource() { return std::make_unique<StreamResource>(); }
std::unique_ptr<fw::datasource::DataSource> NewStreamDataSource() { return std::make_unique<StreamDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewStreamsDataSource() { return std::make_unique<StreamsDataSource>(); }

}  // namespace internal::provider
