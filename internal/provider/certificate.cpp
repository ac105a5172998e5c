#include "internal/provider/certificate.h"

#include <cstdio>

#include "internal/provider/schemas.h"

namespace internal::provider {

namespace certificates {
namespace {

namespace schema = fw::schema;

namespace planmodifier = fw::planmodifier;
using platform::values::Value;

// A certificate is never changed in place: a changed value that the server
// holds needs a new certificate, and so does a value that the prior state
// lacks, which the server holds none of, unless an import found the state
// and the value is one that the server keeps without showing it. Values
// that mean the same by the attribute's semantic equality do not change.

// The modifiers of a value that the server shows whenever it holds one.
std::vector<planmodifier::PlanModifier> Replacing() { return {planmodifier::RequiresReplace()}; }

// A planned value left unknown by a configuration that leaves it out keeps
// the prior one, and asks nothing of the server.
bool LeftOut(const planmodifier::Request& req) { return req.PlanValue.IsUnknown() && !req.ConfigValue.IsUnknown(); }

// Whether a value that the prior state lacks is one that the server keeps
// without showing it: an import found the state, and the prior state holds
// `holder`, what the server shows of the thing that keeps it.
bool FoundHidden(const planmodifier::Request& req, bool holder) {
  return req.StateValue.IsNull() && lifecycle::Imported(req.Private) && holder;
}

// The custom certificate's key: the server may keep it without showing it.
// After an import that found the certificate's text, the key that the
// configuration gives is adopted (the update has the server check the pair
// first).
std::vector<planmodifier::PlanModifier> ReplacingKey() {
  return {planmodifier::RequiresReplaceIf(
      [](const planmodifier::Request& req) {
        return !LeftOut(req) && !FoundHidden(req, !req.State.AttributeValue("certificate").IsNull());
      },
      "If the value of this attribute changes, Terraform will destroy and recreate the resource; after an import, "
      "a key of the certificate that the server shows, which the state lacks, is adopted in place.")};
}

// A DNS challenge setting, which the create sends only with the challenge:
// while the plan does not have the challenge on (false, or null for a server
// that shows none), a change of it asks nothing of the server; an unknown
// challenge replaces the certificate by itself. `hideable`: the server may
// keep it without showing it, so that after an import that found the
// challenge on, a value that the state lacks is adopted.
std::vector<planmodifier::PlanModifier> ReplacingDnsSetting(bool hideable) {
  return {planmodifier::RequiresReplaceIf(
      [hideable](const planmodifier::Request& req) {
        if (req.Plan.AttributeValue("dns_challenge") != Value::Bool(true) || LeftOut(req)) return false;
        return !(hideable && FoundHidden(req, req.State.AttributeValue("dns_challenge") == Value::Bool(true)));
      },
      hideable ? "If the value of this attribute changes while the DNS challenge is on, Terraform will destroy and "
                 "recreate the resource; after an import that found the challenge on, a value that the state "
                 "lacks is adopted in place."
               : "If the value of this attribute changes while the DNS challenge is on, Terraform will destroy and "
                 "recreate the resource.")};
}

// The attributes that the certificate kinds describe alike.

// The resources' computed id, "The ID of the certificate.", kept while
// planned unknown.
schema::Attribute ResourceId() {
  return schema::Int64Attribute{.Name = "id",
                                .Computed = true,
                                .MarkdownDescription = "The ID of the certificate.",
                                .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}};
}

// "The date and time the certificate expires."
schema::Attribute ExpiresOn() {
  return schema::StringAttribute{
      .Name = "expires_on", .Computed = true, .MarkdownDescription = "The date and time the certificate expires."};
}

// "The domain names associated with the certificate.": computed, or
// required and replacing the certificate when changed.
schema::Attribute DomainNames(bool configured) {
  schema::SetAttribute a{.Name = "domain_names",
                         .ElementType = fw::types::StringType(),
                         .MarkdownDescription = "The domain names associated with the certificate."};
  if (configured) {
    a.Required = true;
    a.PlanModifiers = Replacing();
  } else {
    a.Computed = true;
  }
  return a;
}

}  // namespace
}  // namespace certificates

namespace {

// A new temporary file, readable and writable by its owner only, with a
// unique name that begins with the prefix; closed when the holder goes,
// whoever closed it before. The name is removed as soon as the file is made
// (the calls read the open file), so that none is left behind however the
// process ends.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (file_) file_->Close();
  }

  quorvane::error Create(std::string_view prefix) {
    auto [file, err] = quorvane::File::CreateTemp(prefix);
    file_ = std::move(file);
    if (!err) std::remove(file_->Name().c_str());
    return err;
  }
  // Writes the text and moves back to the start.
  [[nodiscard]] quorvane::error Fill(const std::string& text) const {
    if (auto err = file_->Write(text)) return err;
    return file_->Rewind();
  }
  [[nodiscard]] const std::shared_ptr<quorvane::File>& File() const { return file_; }

 private:
  std::shared_ptr<quorvane::File> file_;
};

// Runs a validation or an upload with the record's certificate and key texts
// as its files, which go when it returns (the key file first).
template <class Builder>
auto WithTexts(const Builder& builder, const models::CertificateCustom& record) -> decltype(builder.Execute()) {
  TempFile certificate;
  TempFile key;
  if (auto err = certificate.Create("certificate")) return {.err = err};
  if (auto err = key.Create("certificate_key")) return {.err = err};
  if (auto err = certificate.Fill(record.Certificate.ValueString())) return {.err = err};
  if (auto err = key.Fill(record.CertificateKey.ValueString())) return {.err = err};
  return builder.Certificate(certificate.File()).CertificateKey(key.File()).Execute();
}

// The attributes of one certificate, from which the data sources' schemas
// are made.
fw::schema::Schema Shown() {
  namespace schema = fw::schema;
  constexpr std::string_view noun = CertificateTraits::kOptions.noun;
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

quorvane::error CertificateCustomResource::validateCertificate(const models::CertificateCustom& record) const {
  return WithTexts(Start<quorvane::ApiValidateCertificatesRequest>(), record).err;
}

// A reply that does not show the certificate tells of no upload: the server
// may hold no files.
quorvane::error CertificateCustomResource::uploadCertificate(std::int64_t id,
                                                             const models::CertificateCustom& record) const {
  const auto uploaded = WithTexts(Start<quorvane::ApiUploadCertificateRequest>(id), record);
  if (uploaded.err) return uploaded.err;
  if (uploaded.result == nullptr || uploaded.result->GetCertificate().empty()) {
    return quorvane::NewError(NoObjectInReply(CertificateCustomTraits::kOptions.noun));
  }
  return {};
}

// A failure after the creation leaves the certificate on the server and its
// id in the state, so that the next plan replaces it.
void CertificateCustomResource::Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
                                       fw::resource::CreateResponse& resp) {
  constexpr std::string_view noun = CertificateCustomTraits::kOptions.noun;
  models::CertificateCustom data;
  if (!Begin(req.Plan, ctx, data, resp.Diagnostics)) return;
  if (auto err = validateCertificate(data)) {
    resp.Diagnostics.AddError("Client Error", ActionFailed("validate", noun, err.Error()));
    return;
  }
  const auto created =
      Start<CertificateCustomTraits::Create>().WithBody(data.ToCreateRequest(ctx, resp.Diagnostics)).Execute();
  if (lifecycle::Failed(created, "create", noun, resp.Diagnostics)) return;
  Made(resp);
  const std::int64_t id = created.result->GetId();
  resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"), fw::types::Int64::Value(id)));
  if (auto err = uploadCertificate(id, data)) {
    resp.Diagnostics.AddError("Client Error", ActionFailed("upload", noun, err.Error()));
    return;
  }
  const auto got = lifecycle::Read<CertificateCustomTraits>(*client, auth, id);
  if (lifecycle::Failed(got, "read", noun, resp.Diagnostics)) return;
  data.Write(ctx, got.result.get(), resp.Diagnostics);
  resp.Diagnostics.Append(resp.State.Set(ctx, data));
}

// The plan asks for an update only where a value means the same as the
// prior one or is adopted: a key that the state lacks is recorded once the
// server finds that it belongs to the certificate; a pair that does not
// validate is an error on the key, and the prior state stays.
void CertificateCustomResource::Update(const fw::Context& ctx, const fw::resource::UpdateRequest& req,
                                       fw::resource::UpdateResponse& resp) {
  models::CertificateCustom planned;
  models::CertificateCustom prior;
  if (!Begin(req.Plan, ctx, planned, resp.Diagnostics) || !Begin(req.State, ctx, prior, resp.Diagnostics)) return;
  if (prior.CertificateKey.IsNull() && planned.CertificateKey.IsKnown()) {
    if (auto err = validateCertificate(planned)) {
      resp.Diagnostics.AddAttributeError(fw::path::Root("certificate_key"), "Client Error",
                                         ActionFailed("validate", CertificateCustomTraits::kOptions.noun, err.Error()));
      return;
    }
  }
  ObjectResource::Update(ctx, req, resp);
}

fw::schema::Schema CertificateCustomTraits::ResourceSchema() {
  namespace schema = fw::schema;
  constexpr std::string_view noun = kOptions.noun;
  return schema::Schema{
      .MarkdownDescription = "SSL Certificates --- This resource can be used to manage a custom certificate.",
      .Attributes = {
          certificates::ResourceId(),
          schemas::CreatedOn(noun),
          schemas::ModifiedOn(noun),
          schemas::OwnerUserId(noun),
          schema::StringAttribute{.Name = "name",
                                  .Required = true,
                                  .MarkdownDescription = "The name of the certificate.",
                                  .PlanModifiers = certificates::Replacing()},
          schema::StringAttribute{.Name = "certificate",
                                  .Required = true,
                                  .Sensitive = true,
                                  .MarkdownDescription = "The contents of the certificate.",
                                  .PlanModifiers = certificates::Replacing(),
                                  .SemanticEquality = fw::semantic::TextApartFromWhiteSpace()},
          schema::StringAttribute{.Name = "certificate_key",
                                  .Required = true,
                                  .Sensitive = true,
                                  .MarkdownDescription = "The contents of the certificate key.",
                                  .PlanModifiers = certificates::ReplacingKey(),
                                  .SemanticEquality = fw::semantic::TextApartFromWhiteSpace()},
          certificates::DomainNames(false),
          certificates::ExpiresOn(),
      }};
}

// The DNS settings are planned unknown when left out; the state then takes
// what the server's reply shows of them (null where it shows nothing).
fw::schema::Schema CertificateLetsencryptTraits::ResourceSchema() {
  namespace schema = fw::schema;
  constexpr std::string_view noun = kOptions.noun;
  return schema::Schema{
      .MarkdownDescription = "SSL Certificates --- This resource can be used to manage a Let's Encrypt certificate.",
      .Attributes = {
          certificates::ResourceId(),
          schemas::CreatedOn(noun),
          schemas::ModifiedOn(noun),
          certificates::ExpiresOn(),
          schemas::OwnerUserId(noun),
          certificates::DomainNames(true),
          schema::StringAttribute{.Name = "letsencrypt_email",
                                  .Required = true,
                                  .MarkdownDescription = "The email address to use for the Let's Encrypt certificate.",
                                  .PlanModifiers = certificates::Replacing()},
          schema::BoolAttribute{
              .Name = "letsencrypt_agree",
              .Required = true,
              .MarkdownDescription =
                  "Whether you agree to the [Let's Encrypt Terms of Service](https://letsencrypt.org/repository/).",
              .Validators = {fw::boolvalidator::Equals(true)},
              .PlanModifiers = certificates::Replacing()},
          schema::BoolAttribute{
              .Name = "dns_challenge",
              .Optional = true,
              .Computed = true,
              .MarkdownDescription = "Whether to use DNS validation to request the Let's Encrypt certificate.",
              .PlanModifiers = certificates::Replacing(),
              .Default = false,
              .SemanticEquality = fw::semantic::FalseIsNull()},
          schema::StringAttribute{.Name = "dns_provider",
                                  .Optional = true,
                                  .Computed = true,
                                  .MarkdownDescription = "The DNS provider to use for the DNS challenge.",
                                  .PlanModifiers = certificates::ReplacingDnsSetting(false)},
          schema::StringAttribute{
              .Name = "dns_provider_credentials",
              .Optional = true,
              .Computed = true,
              .Sensitive = true,
              .MarkdownDescription = "The credentials to use for the provider in the DNS challenge.",
              .PlanModifiers = certificates::ReplacingDnsSetting(true)},
          schema::Int64Attribute{.Name = "propagation_seconds",
                                 .Optional = true,
                                 .Computed = true,
                                 .Sensitive = true,
                                 .MarkdownDescription = "The number of seconds to wait for DNS to propagate before "
                                                        "asking the ACME server to verify the DNS record.",
                                 .PlanModifiers = certificates::ReplacingDnsSetting(true)},
      }};
}

fw::schema::Schema CertificateTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "SSL Certificates --- This data source can be used to get information about a specific certificate.", Shown());
}

fw::schema::Schema CertificateTraits::ListSchema() {
  return schemas::ListDataSourceSchema(
      "SSL Certificates --- This data source can be used to get information on all certificates.", "certificates",
      "The certificates.", Shown());
}

std::unique_ptr<fw::resource::Resource> NewCertificateCustomResource() {
  return std::make_unique<CertificateCustomResource>();
}
std::unique_ptr<fw::resource::Resource> NewCertificateLetsencryptResource() {
  return std::make_unique<CertificateLetsencryptResource>();
}
std::unique_ptr<fw::datasource::DataSource> NewCertificateDataSource() {
  return std::make_unique<CertificateDataSource>();
}
std::unique_ptr<fw::datasource::DataSource> NewCertificatesDataSource() {
  return std::make_unique<CertificatesDataSource>();
}

}  // namespace internal::provider
