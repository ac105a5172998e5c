// Schemas as data. Components write them with designated initializers:
//
//   schema::Schema{
//       .MarkdownDescription = "...",
//       .Attributes = {
//           schema::Int64Attribute{.Name = "id", .Computed = true,
//                                  .PlanModifiers = {planmodifier::UseStateForUnknown()}},
//           schema::StringAttribute{.Name = "scheme", .Required = true,
//                                   .Validators = {stringvalidator::OneOf("http", "https")}},
//       }}
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/planmodifier.h"
#include "platform/framework/semantic.h"
#include "platform/framework/types.h"
#include "platform/framework/validator.h"

namespace platform::framework::schema {

// String, 64-bit integer and bool attributes. A semantic equality says which
// other forms of a value the server may give back for it (semantic.h).
template <class Validator, class DefaultValue>
struct PrimitiveAttribute {
  std::string Name{};
  bool Required = false;
  bool Optional = false;
  bool Computed = false;
  bool Sensitive = false;
  std::string Description{};
  std::string MarkdownDescription{};
  std::vector<Validator> Validators{};
  std::vector<planmodifier::PlanModifier> PlanModifiers{};
  std::optional<DefaultValue> Default{};
  semantic::SemanticEquality SemanticEquality{};
};

using StringAttribute = PrimitiveAttribute<validator::String, std::string>;
using Int64Attribute = PrimitiveAttribute<validator::Int64, std::int64_t>;
using BoolAttribute = PrimitiveAttribute<validator::Bool, bool>;

// Maps and sets of a primitive element type.
template <class Collection>
struct CollectionAttribute {
  std::string Name{};
  values::Type ElementType{};
  bool Required = false;
  bool Optional = false;
  bool Computed = false;
  bool Sensitive = false;
  std::string Description{};
  std::string MarkdownDescription{};
  std::vector<planmodifier::PlanModifier> PlanModifiers{};
  std::optional<Collection> Default{};
};

using MapAttribute = CollectionAttribute<types::Map>;
using SetAttribute = CollectionAttribute<types::Set>;

// Nested attributes hold Attributes and so follow its definition.
struct SetNestedAttribute;
struct SingleNestedAttribute;

enum class AttributeKind { String, Int64, Bool, Map, Set, SetNested, SingleNested };

// Any attribute, as the framework reads it. Cheap to copy.
class Attribute {
 public:
  Attribute(StringAttribute a);        // NOLINT(google-explicit-constructor): implicit, for schema literals
  Attribute(Int64Attribute a);         // NOLINT(google-explicit-constructor)
  Attribute(BoolAttribute a);          // NOLINT(google-explicit-constructor)
  Attribute(MapAttribute a);           // NOLINT(google-explicit-constructor)
  Attribute(SetAttribute a);           // NOLINT(google-explicit-constructor)
  Attribute(SetNestedAttribute a);     // NOLINT(google-explicit-constructor)
  Attribute(SingleNestedAttribute a);  // NOLINT(google-explicit-constructor)

  [[nodiscard]] const std::string& Name() const;
  [[nodiscard]] AttributeKind Kind() const;
  [[nodiscard]] const values::Type& Type() const;
  [[nodiscard]] bool IsRequired() const;
  [[nodiscard]] bool IsOptional() const;
  [[nodiscard]] bool IsComputed() const;
  [[nodiscard]] bool IsSensitive() const;
  [[nodiscard]] const std::string& Description() const;
  [[nodiscard]] const std::string& MarkdownDescription() const;
  [[nodiscard]] const std::vector<std::shared_ptr<const validator::Validator>>& Validators() const;
  [[nodiscard]] const std::vector<planmodifier::PlanModifier>& PlanModifiers() const;
  // The static default, as a value of the attribute's type.
  [[nodiscard]] const std::optional<values::Value>& Default() const;
  // None unless the attribute states one.
  [[nodiscard]] const semantic::SemanticEquality& SemanticEquality() const;
  // Attributes of a set-nested element or of a single-nested object.
  [[nodiscard]] const std::vector<Attribute>& NestedAttributes() const;
  [[nodiscard]] bool IsNested() const;

  struct Data;  // opaque

 private:
  std::shared_ptr<const Data> d_;
};

struct NestedAttributeObject {
  std::vector<Attribute> Attributes{};
};

// A set of objects, each with the nested attributes.
struct SetNestedAttribute {
  std::string Name{};
  NestedAttributeObject NestedObject{};
  bool Required = false;
  bool Optional = false;
  bool Computed = false;
  bool Sensitive = false;
  std::string Description{};
  std::string MarkdownDescription{};
  std::vector<planmodifier::PlanModifier> PlanModifiers{};
  std::optional<types::Set> Default{};
};

// One object with the nested attributes.
struct SingleNestedAttribute {
  std::string Name{};
  std::vector<Attribute> Attributes{};
  bool Required = false;
  bool Optional = false;
  bool Computed = false;
  bool Sensitive = false;
  std::string Description{};
  std::string MarkdownDescription{};
  std::vector<planmodifier::PlanModifier> PlanModifiers{};
  std::optional<types::Object> Default{};
};

struct Schema {
  std::string Description{};
  std::string MarkdownDescription{};
  std::int64_t Version = 0;
  std::vector<Attribute> Attributes{};

  // The object type of the data this schema describes.
  [[nodiscard]] values::Type ObjectType() const;
  [[nodiscard]] const Attribute* Find(std::string_view name) const;
  // Mistakes in the definition that would make Terraform reject plans:
  // missing or conflicting flags, defaults on attributes that are not
  // computed or of another type, repeated names.
  [[nodiscard]] diag::Diagnostics Validate() const;
};

// The object type of a list of attributes.
values::Type ObjectTypeOf(const std::vector<Attribute>& attributes);

}  // namespace platform::framework::schema
