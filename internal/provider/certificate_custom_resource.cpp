#include "internal/provider/certificate_custom_resource.h"

#include <cstdio>

#include "internal/provider/schemas.h"

namespace internal::provider {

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
    return quorvane::Errorf(NoObjectInReply(CertificateCustomTraits::kOptions.noun));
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
      Start<quorvane::ApiCreateCertificateRequest>().WithBody(data.ToCreateRequest(ctx, resp.Diagnostics)).Execute();
  if (lifecycle::Failed(created, "create", noun, resp.Diagnostics)) return;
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
                                  .PlanModifiers = certificates::Replacing(),
                                  .SemanticEquality = fw::semantic::TextApartFromWhiteSpace()},
          certificates::DomainNames(false),
          certificates::ExpiresOn(),
      }};
}

std::unique_ptr<fw::resource::Resource> NewCertificateCustomResource() {
  return std::make_unique<CertificateCustomResource>();
}

}  // namespace internal::provider
