#include "platform/framework/catalog.h"

namespace platform::framework {

namespace {

// Reads the component's name and schema into the catalog.
template <class Section, class Factory>
void Register(const Context& ctx, Catalog& catalog, const Factory& make) {
  auto component = make();
  if (!component) {
    catalog.diagnostics.AddError(std::string("Invalid ") + Section::kLabel, "A constructor returned no component.");
    return;
  }
  component::MetadataResponse meta;
  component->Metadata(ctx, {catalog.type_name}, meta);
  component::SchemaResponse sr;
  component->Schema(ctx.WithField(std::string(Section::kField), meta.TypeName), {}, sr);
  catalog.diagnostics.Append(sr.Diagnostics);
  catalog.diagnostics.Append(sr.Schema.Validate());
  auto& entries = Section::Of(catalog);
  if (meta.TypeName.empty() || entries.count(meta.TypeName) != 0) {
    catalog.diagnostics.AddError(std::string("Duplicate ") + Section::kLabel + " Type Defined",
                                 "The " + std::string(Section::kLabel) + " type name \"" + meta.TypeName +
                                     "\" is empty or defined more than once.");
    return;
  }
  auto type = sr.Schema.ObjectType();
  entries.emplace(meta.TypeName,
                  CatalogEntry<Factory>{make, std::make_shared<const schema::Schema>(std::move(sr.Schema)),
                                        std::move(type)});
}

}  // namespace

Catalog ReadCatalog(const Context& ctx, provider::Provider& provider) {
  Catalog c;
  provider::MetadataResponse meta;
  provider.Metadata(ctx, {}, meta);
  c.type_name = meta.TypeName;
  provider::SchemaResponse ps;
  provider.Schema(ctx, {}, ps);
  c.diagnostics.Append(ps.Diagnostics);
  c.diagnostics.Append(ps.Schema.Validate());
  c.provider_schema = std::move(ps.Schema);
  c.provider_type = c.provider_schema.ObjectType();
  for (const auto& make : provider.Resources(ctx)) Register<ResourceSection>(ctx, c, make);
  for (const auto& make : provider.DataSources(ctx)) Register<DataSourceSection>(ctx, c, make);
  if (auto* p = dynamic_cast<provider::ProviderWithEphemeralResources*>(&provider)) {
    for (const auto& make : p->EphemeralResources(ctx)) Register<EphemeralSection>(ctx, c, make);
  }
  if (auto* p = dynamic_cast<provider::ProviderWithFunctions*>(&provider); p && !p->Functions(ctx).empty()) {
    c.diagnostics.AddError("Provider Functions Not Supported",
                           "The provider lists functions, which this framework does not serve.");
  }
  return c;
}

}  // namespace platform::framework
