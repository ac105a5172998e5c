#include "internal/provider/schemas.h"

namespace internal::provider::schemas {

namespace {

namespace schema = fw::schema;

// The default ending closes the sentence: "The Id of the " and "proxy host" give "The Id of the
// proxy host." Texts that go on after the noun pass their own ending, with its leading space and
// full stop.
std::string Text(std::string_view before, std::string_view noun, std::string_view after = ".") {
  return std::string(before) + std::string(noun) + std::string(after);
}

// The flags and descriptions of a read-only copy of an attribute.
template <class A>
A ReadOnly(const schema::Attribute& a, bool input, const Descriptions& changed) {
  // Starts from an empty attribute and copies only what is named here, which is how validators,
  // defaults and plan modifiers are left behind. Whatever belongs to one kind alone, such as an
  // element type, must be added by the caller.
  A out;
  out.Name = a.Name();
  // Exactly one of the two flags is set: a value is either asked of the user or filled in by the
  // read.
  out.Required = input;
  out.Computed = !input;
  // Carried over so that a value hidden in the resource is hidden in the data source too.
  out.Sensitive = a.IsSensitive();
  out.Description = a.Description();
  const auto it = changed.find(a.Name());
  // Only the Markdown text can be replaced; the plain description is always the resource's.
  out.MarkdownDescription = it == changed.end() ? a.MarkdownDescription() : it->second;
  return out;
}

// What a web host adds: its required domain names and its TLS flags.
schema::Attribute DomainNames(std::string_view noun) {
  // Being a set, the names have no order, so listing the same names in another order is no change.
  return schema::SetAttribute{.Name = "domain_names",
                              .ElementType = fw::types::StringType(),
                              .Required = true,
                              .MarkdownDescription = Text("The domain names associated with the ", noun)};
}

// Off unless configured, like the three flags after it, as Flag's fallback is false.
schema::Attribute SslForced(std::string_view noun) {
  return Flag("ssl_forced", Text("Whether SSL is forced for the ", noun));
}

schema::Attribute HstsEnabled(std::string_view noun) {
  return Flag("hsts_enabled", Text("Whether HSTS is enabled for the ", noun));
}

schema::Attribute HstsSubdomains(std::string_view noun) {
  return Flag("hsts_subdomains", Text("Whether HSTS is enabled for subdomains of the ", noun));
}

schema::Attribute Http2Support(std::string_view noun) {
  return Flag("http2_support", Text("Whether HTTP/2 is supported for the ", noun));
}

}  // namespace

// The id does not change during an update, so the plan modifier reuses the one in state; without
// it, each update would plan the id as unknown, and so whatever refers to it.
schema::Attribute Id(std::string_view noun, Form form) {
  return Described(schema::Int64Attribute{.Name = "id",
                                          .Computed = true,
                                          .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}},
                   Text("The Id of the ", noun), form);
}

schema::Attribute CreatedOn(std::string_view noun, Form form) {
  return Described(schema::StringAttribute{.Name = "created_on",
                                           .Computed = true,
                                           .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}},
                   Text("The date and time the ", noun, " was created."), form);
}

// Has no plan modifier, unlike created_on: an update moves this time, and a plan that promised the
// old one would be contradicted by the result.
schema::Attribute ModifiedOn(std::string_view noun, Form form) {
  return Described(schema::StringAttribute{.Name = "modified_on", .Computed = true},
                   Text("The date and time the ", noun, " was last modified."), form);
}

schema::Attribute OwnerUserId(std::string_view noun) {
  return schema::Int64Attribute{.Name = "owner_user_id",
                                .Computed = true,
                                .MarkdownDescription = Text("The Id of the user that owns the ", noun),
                                .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}};
}

schema::Attribute Meta(std::string_view noun, Form form) {
  return Described(schema::MapAttribute{.Name = "meta", .ElementType = fw::types::StringType(), .Computed = true},
                   Text("The meta data associated with the ", noun), form);
}

// Not computed and without a default, so leaving it out plans null. The semantic equality then
// keeps a 0 on the other side from showing as a change.
schema::Attribute CertificateId(std::string_view noun) {
  return schema::Int64Attribute{.Name = "certificate_id",
                                .Optional = true,
                                .MarkdownDescription = Text("The Id of the certificate used by the ", noun),
                                .SemanticEquality = fw::semantic::ZeroIsNull()};
}

schema::Attribute AdvancedConfig(std::string_view description) {
  return schema::StringAttribute{.Name = "advanced_config",
                                 .Optional = true,
                                 .Computed = true,
                                 .MarkdownDescription = std::string(description),
                                 .Default = ""};
}

// The one shared flag that falls back to true: a host whose configuration does not mention it is
// planned as enabled.
schema::Attribute Enabled(std::string_view noun) {
  return Flag("enabled", Text("Whether the ", noun, " is enabled."), true);
}

// The order here is the order in the list; callers add their own attributes through Join.
std::vector<schema::Attribute> ObjectAttributes(std::string_view noun) {
  return {Id(noun), CreatedOn(noun), ModifiedOn(noun), OwnerUserId(noun), Meta(noun)};
}

std::vector<schema::Attribute> WebHostAttributes(std::string_view noun) {
  return {DomainNames(noun),
          CertificateId(noun),
          SslForced(noun),
          HstsEnabled(noun),
          HstsSubdomains(noun),
          Http2Support(noun),
          AdvancedConfig(Text("The advanced configuration used by the ", noun)),
          Enabled(noun)};
}

// Copies, since the elements of an initializer list are const. Nothing looks for duplicates: a
// name found in two lists appears twice in the result, so the groups must not overlap.
std::vector<schema::Attribute> Join(std::initializer_list<std::vector<schema::Attribute>> lists) {
  std::vector<schema::Attribute> out;
  for (const auto& list : lists) out.insert(out.end(), list.begin(), list.end());
  return out;
}

// Optional and computed together let a configuration omit the flag while the plan takes the
// fallback.
schema::BoolAttribute Flag(std::string name, std::string description, bool fallback, Form form) {
  return Described(
      schema::BoolAttribute{.Name = std::move(name), .Optional = true, .Computed = true, .Default = fallback},
      std::move(description), form);
}

// Keeps the order of the attributes and leaves the given list untouched.
std::vector<schema::Attribute> ReadOnlyAttributes(const std::vector<schema::Attribute>& attributes,
                                                  std::string_view input, const Descriptions& changed) {
  std::vector<schema::Attribute> out;
  out.reserve(attributes.size());
  for (const schema::Attribute& a : attributes) {
    // With an empty input no attribute is required, which is what the list and nested cases rely
    // on.
    const bool required = !input.empty() && a.Name() == input;
    // Each kind needs its own case, because the copy is made as that kind's type. The switch has
    // no default, so a kind without a case adds nothing to the result.
    switch (a.Kind()) {
      case schema::AttributeKind::String:
        out.emplace_back(ReadOnly<schema::StringAttribute>(a, required, changed));
        break;
      case schema::AttributeKind::Int64:
        out.emplace_back(ReadOnly<schema::Int64Attribute>(a, required, changed));
        break;
      case schema::AttributeKind::Bool: out.emplace_back(ReadOnly<schema::BoolAttribute>(a, required, changed)); break;
      case schema::AttributeKind::Map: {
        auto m = ReadOnly<schema::MapAttribute>(a, required, changed);
        // ReadOnly leaves the element type unset, so it is taken from the attribute's own type;
        // the set below does the same.
        m.ElementType = a.Type().ElementType();
        out.emplace_back(std::move(m));
        break;
      }
      case schema::AttributeKind::Set: {
        auto s = ReadOnly<schema::SetAttribute>(a, required, changed);
        s.ElementType = a.Type().ElementType();
        out.emplace_back(std::move(s));
        break;
      }
      case schema::AttributeKind::SetNested: {
        auto s = ReadOnly<schema::SetNestedAttribute>(a, required, changed);
        // Goes down without the input and the changed texts: a nested attribute that is also
        // called id stays computed, and nested descriptions are the resource's.
        s.NestedObject.Attributes = ReadOnlyAttributes(a.NestedAttributes());
        out.emplace_back(std::move(s));
        break;
      }
      case schema::AttributeKind::SingleNested: {
        auto s = ReadOnly<schema::SingleNestedAttribute>(a, required, changed);
        // As for nested sets, but the members sit directly on the attribute.
        s.Attributes = ReadOnlyAttributes(a.NestedAttributes());
        out.emplace_back(std::move(s));
        break;
      }
    }
  }
  // Holds one copy for each attribute of a kind handled above.
  return out;
}

schema::Schema ObjectDataSourceSchema(std::string description, const schema::Schema& resource,
                                      const Descriptions& changed) {
  // The resource must have a top-level attribute named id; it alone becomes required.
  return schema::Schema{.MarkdownDescription = std::move(description),
                        .Attributes = ReadOnlyAttributes(resource.Attributes, "id", changed)};
}

schema::Schema ListDataSourceSchema(std::string description, std::string attribute, std::string attributeDescription,
                                    const schema::Schema& resource, const Descriptions& changed) {
  // The changed texts apply to the attributes inside the set, since they are the top level of the
  // list that is copied here. The set itself takes its name and description from the arguments.
  return schema::Schema{
      .MarkdownDescription = std::move(description),
      .Attributes = {schema::SetNestedAttribute{
          .Name = std::move(attribute),
          .NestedObject = {.Attributes = ReadOnlyAttributes(resource.Attributes, {}, changed)},
          .Computed = true,
          .MarkdownDescription = std::move(attributeDescription),
      }},
  };
}

}  // namespace internal::provider::schemas
