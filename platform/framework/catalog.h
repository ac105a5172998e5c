// What a provider declares, read once: its type name, its schema and its
// components by type name, each with its factory and schema. The framework
// server serves from it and the translation decodes by its schemas; other
// programs (the documentation generator) read the same.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/framework/provider.h"
#include "platform/server/log_fields.h"

namespace platform::framework {

// One component type: how to make it and its schema.
template <class Factory>
struct CatalogEntry {
  Factory make;
  std::shared_ptr<const schema::Schema> schema;
  values::Type type;
};

struct Catalog {
  std::string type_name;
  schema::Schema provider_schema;
  values::Type provider_type;
  std::map<std::string, CatalogEntry<ResourceFactory>> resources;
  std::map<std::string, CatalogEntry<DataSourceFactory>> data_sources;
  std::map<std::string, CatalogEntry<EphemeralResourceFactory>> ephemeral_resources;
  // Mistakes in the provider's definitions: invalid schemas, components
  // that are missing or named twice, functions.
  diag::Diagnostics diagnostics;
};

// The catalog's three sections (resources, data sources, ephemeral
// resources) by their own names, so that one set of templates serves all
// three.
template <class ComponentType, class Factory, auto kEntries>
struct CatalogSection {
  using Component = ComponentType;
  using EntryType = CatalogEntry<Factory>;
  static auto& Of(Catalog& c) { return c.*kEntries; }
  static const auto& Of(const Catalog& c) { return c.*kEntries; }
};
struct ResourceSection : CatalogSection<resource::Resource, ResourceFactory, &Catalog::resources> {
  static constexpr std::string_view kField = server::kResourceTypeField;
  static constexpr const char* kLabel = "Resource";
};
struct DataSourceSection : CatalogSection<datasource::DataSource, DataSourceFactory, &Catalog::data_sources> {
  static constexpr std::string_view kField = server::kDataSourceTypeField;
  static constexpr const char* kLabel = "Data Source";
};
struct EphemeralSection
    : CatalogSection<ephemeral::EphemeralResource, EphemeralResourceFactory, &Catalog::ephemeral_resources> {
  static constexpr std::string_view kField = server::kEphemeralResourceTypeField;
  static constexpr const char* kLabel = "Ephemeral Resource";
};

// Asks the provider for its metadata, its schema and every component's name
// and schema.
Catalog ReadCatalog(const Context& ctx, provider::Provider& provider);

// The entry of the component type named `type_name`; null, with an error
// naming the section, when the provider has none.
template <class Section>
const typename Section::EntryType* Find(const Catalog& catalog, const std::string& type_name, diag::Diagnostics& d) {
  const auto& entries = Section::Of(catalog);
  const auto it = entries.find(type_name);
  if (it != entries.end()) return &it->second;
  d.AddError(std::string(Section::kLabel) + " Type Not Found",
             "The provider has no " + std::string(Section::kLabel) + " type named \"" + type_name + "\".");
  return nullptr;
}

}  // namespace platform::framework
