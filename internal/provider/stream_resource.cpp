/*
 * Describes what a stream looks like in a configuration and creates the resource that manages it.
 * Shared helpers supply the attributes that are not particular to a stream, and the rest are
 * spelled out between them. The data source schemas start from this same description.
 */
#include "internal/provider/stream_resource.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

// The ports are not range-checked: the server's answer to a bad one reaches
// the user.
fw::schema::Schema StreamTraits::ResourceSchema() {
  namespace schema = fw::schema;
  constexpr std::string_view noun = kOptions.noun;
  // The host and both ports are required and carry no default, so Terraform rejects a
  // configuration that omits one before the resource is created.
  return schema::Schema{
      .MarkdownDescription = "Hosts --- This resource can be used to manage a stream.",
      .Attributes = {
          schemas::Id(noun),
          schemas::CreatedOn(noun),
          schemas::ModifiedOn(noun),
          schemas::OwnerUserId(noun),
          schema::Int64Attribute{
              .Name = "incoming_port", .Required = true, .MarkdownDescription = "The incoming port of the stream."},
          schema::StringAttribute{
              .Name = "forwarding_host", .Required = true, .MarkdownDescription = "The forwarding host of the stream."},
          schema::Int64Attribute{
              .Name = "forwarding_port", .Required = true, .MarkdownDescription = "The forwarding port of the stream."},
          schemas::Flag("tcp_forwarding", "Whether TCP forwarding is enabled.", true),
          schemas::Flag("udp_forwarding", "Whether UDP forwarding is enabled."),
          schemas::CertificateId(noun),
          schemas::Enabled(noun),
          schemas::Meta(noun),
      }};
}

std::unique_ptr<fw::resource::Resource> NewStreamResource() { return std::make_unique<StreamResource>(); }

}  // namespace internal::provider
