/*
 * Builds the schemas of the data sources for one certificate and for all certificates, and the
 * factories for both. Both schemas take their attributes from the same Shown() call, so an
 * attribute added there appears in the single and the list form alike. They differ only in the
 * page text and, for the list, in the name and description of the collection.
 */
#include "internal/provider/certificate_data_source.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

namespace {

// The attributes of one certificate, from which the data sources' schemas
// are made.
fw::schema::Schema Shown() {
  namespace schema = fw::schema;
  constexpr std::string_view noun = CertificateTraits::kOptions.noun;
  // No page description is set here, because each caller passes its own text along with these
  // attributes. DomainNames(false) picks the computed form, since the names are reported here and
  // not configured.
  return schema::Schema{
      .Attributes = {
          schemas::Id(noun),
          schemas::CreatedOn(noun),
          schemas::ModifiedOn(noun),
          schemas::OwnerUserId(noun),
          schema::StringAttribute{
              .Name = "provider_name", .Computed = true, .MarkdownDescription = "The provider of the certificate."},
          schema::StringAttribute{
              .Name = "nice_name", .Computed = true, .MarkdownDescription = "The nice name of the certificate."},
          certificates::DomainNames(false),
          certificates::ExpiresOn(),
          schema::MapAttribute{.Name = "meta",
                               .ElementType = fw::types::StringType(),
                               .Computed = true,
                               .Sensitive = true,
                               .MarkdownDescription = "The meta data associated with the certificate."},
      }};
}

}  // namespace

fw::schema::Schema CertificateTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "SSL Certificates --- This data source can be used to get information about a specific certificate.", Shown());
}

// The literal "certificates" is the name under which the list is shown, and the text after it
// describes that list.
fw::schema::Schema CertificateTraits::ListSchema() {
  return schemas::ListDataSourceSchema(
      "SSL Certificates --- This data source can be used to get information on all certificates.", "certificates",
      "The certificates.", Shown());
}

std::unique_ptr<fw::datasource::DataSource> NewCertificateDataSource() {
  return std::make_unique<CertificateDataSource>();
}
std::unique_ptr<fw::datasource::DataSource> NewCertificatesDataSource() {
  return std::make_unique<CertificatesDataSource>();
}

}  // namespace internal::provider
