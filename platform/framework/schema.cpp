/*
 * Turns the attribute structs that components write into one common record, and checks finished
 * schemas. The Attribute constructors pass their struct through Common, and the nested kinds then
 * add their child attributes. The result sits behind a pointer to const, so copies of an Attribute
 * share one record that no longer changes. Construction reports nothing; mistakes surface when
 * Schema::Validate walks the attribute tree and returns diagnostics.
 */
#include "platform/framework/schema.h"

#include <set>

namespace platform::framework::schema {

// Fields that a kind's struct lacks keep their defaults here: a map attribute has no validators,
// and a string attribute has an empty nested list.
struct Attribute::Data {
  std::string name;
  AttributeKind kind = AttributeKind::String;
  values::Type type;
  bool required = false;
  bool optional = false;
  bool computed = false;
  bool sensitive = false;
  std::string description;
  std::string markdown_description;
  std::vector<std::shared_ptr<const validator::Validator>> validators;
  std::vector<planmodifier::PlanModifier> plan_modifiers;
  std::optional<values::Value> default_value;
  semantic::SemanticEquality semantic_equality;
  std::vector<Attribute> nested;
};

namespace {

// The fields every attribute kind has, moved into the common form.
template <class A>
std::shared_ptr<Attribute::Data> Common(A& a, AttributeKind kind, values::Type type) {
  auto d = std::make_shared<Attribute::Data>();
  d->name = std::move(a.Name);
  d->kind = kind;
  d->type = std::move(type);
  d->required = a.Required;
  d->optional = a.Optional;
  d->computed = a.Computed;
  d->sensitive = a.Sensitive;
  d->description = std::move(a.Description);
  d->markdown_description = std::move(a.MarkdownDescription);
  d->plan_modifiers = std::move(a.PlanModifiers);
  // Only the primitive structs have this member and Validators; for the other kinds the branch is
  // compiled out.
  if constexpr (requires { a.SemanticEquality; }) d->semantic_equality = std::move(a.SemanticEquality);
  if constexpr (requires { a.Validators; }) {
    for (auto& v : a.Validators) d->validators.push_back(std::move(v.impl));
  }
  if (a.Default) {
    // A default of another type stays visibly wrong for Schema::Validate.
    diag::Diagnostics mismatch;
    // Conversion is guided by d->type, so the type must be set before this point. Its diagnostics
    // stay local, since a constructor has no way to return them.
    auto v = Converter<std::remove_cvref_t<decltype(*a.Default)>>::To(*a.Default, d->type, path::Path(), mismatch);
    // An unknown value can't come from a successful static default, so it serves as the mark of a
    // failed conversion.
    d->default_value = mismatch.HasError() ? values::Value::Unknown(values::Type::Dynamic()) : std::move(v);
  }
  return d;
}

void ValidateAttributes(const std::vector<Attribute>& attributes, const path::Path& parent, diag::Diagnostics& d) {
  // A new set for each level: "id" may appear both at the top and inside a nested attribute, but
  // not twice in the same list.
  std::set<std::string> names;
  for (const auto& a : attributes) {
    const path::Path p = parent.AtName(a.Name());
    auto fail = [&](const std::string& what) {
      d.AddError("Invalid Schema", "Attribute \"" + p.String() + "\" " + what + ".");
    };
    // Checks don't stop at the first failure. A second unnamed attribute in a list gets both this
    // error and the duplicate one.
    if (a.Name().empty()) fail("has no name");
    if (!names.insert(a.Name()).second) fail("is defined twice");
    // Together with the next check this leaves four valid forms: required, optional, computed, or
    // optional and computed.
    if (a.IsRequired() && (a.IsOptional() || a.IsComputed())) fail("cannot be required and also optional or computed");
    if (!a.IsRequired() && !a.IsOptional() && !a.IsComputed()) fail("must be required, optional or computed");
    if (const auto& def = a.Default()) {
      // Terraform lets a provider plan a value that the configuration omits only for computed
      // attributes.
      if (!a.IsComputed()) fail("has a default, so it must be computed");
      if (!def->Conforms(a.Type()) || def->IsUnknown()) fail("has a default of another type");
    }
    if (a.IsNested()) ValidateAttributes(a.NestedAttributes(), p, d);
  }
}

}  // namespace

values::Type ObjectTypeOf(const std::vector<Attribute>& attributes) {
  values::NamedTypes types;
  // Nested attributes already carry their full type, so one level is enough here.
  for (const auto& a : attributes) types.emplace(a.Name(), a.Type());
  return values::Type::Object(std::move(types));
}

Attribute::Attribute(StringAttribute a) : d_(Common(a, AttributeKind::String, types::StringType())) {}
Attribute::Attribute(Int64Attribute a) : d_(Common(a, AttributeKind::Int64, types::Int64Type())) {}
Attribute::Attribute(BoolAttribute a) : d_(Common(a, AttributeKind::Bool, types::BoolType())) {}
Attribute::Attribute(MapAttribute a) : d_(Common(a, AttributeKind::Map, types::MapType(a.ElementType))) {}
Attribute::Attribute(SetAttribute a) : d_(Common(a, AttributeKind::Set, types::SetType(a.ElementType))) {}

Attribute::Attribute(SetNestedAttribute a) {
  // Must come before the nested list is moved out below, or the element type would have no
  // attributes. With one Int64 attribute "id" the type is a set of objects holding an Int64 "id".
  auto type = types::SetType(ObjectTypeOf(a.NestedObject.Attributes));
  auto d = Common(a, AttributeKind::SetNested, std::move(type));
  d->nested = std::move(a.NestedObject.Attributes);
  // d_ points to const data, so the nested list has to be filled in first.
  d_ = std::move(d);
}

Attribute::Attribute(SingleNestedAttribute a) {
  auto d = Common(a, AttributeKind::SingleNested, ObjectTypeOf(a.Attributes));
  d->nested = std::move(a.Attributes);
  d_ = std::move(d);
}

const std::string& Attribute::Name() const { return d_->name; }
AttributeKind Attribute::Kind() const { return d_->kind; }
const values::Type& Attribute::Type() const { return d_->type; }
bool Attribute::IsRequired() const { return d_->required; }
bool Attribute::IsOptional() const { return d_->optional; }
bool Attribute::IsComputed() const { return d_->computed; }
bool Attribute::IsSensitive() const { return d_->sensitive; }
const std::string& Attribute::Description() const { return d_->description; }
const std::string& Attribute::MarkdownDescription() const { return d_->markdown_description; }
const std::vector<std::shared_ptr<const validator::Validator>>& Attribute::Validators() const { return d_->validators; }
const std::vector<planmodifier::PlanModifier>& Attribute::PlanModifiers() const { return d_->plan_modifiers; }
const std::optional<values::Value>& Attribute::Default() const { return d_->default_value; }
const semantic::SemanticEquality& Attribute::SemanticEquality() const { return d_->semantic_equality; }
const std::vector<Attribute>& Attribute::NestedAttributes() const { return d_->nested; }
// Decided by kind, so a nested attribute with an empty list still counts as nested.
bool Attribute::IsNested() const {
  return d_->kind == AttributeKind::SetNested || d_->kind == AttributeKind::SingleNested;
}

values::Type Schema::ObjectType() const { return ObjectTypeOf(Attributes); }

// Searches the top level only. The pointer refers into Attributes and is invalid once that vector
// reallocates or is destroyed; null means no match.
const Attribute* Schema::Find(std::string_view name) const {
  for (const auto& a : Attributes)
    if (a.Name() == name) return &a;
  return nullptr;
}

diag::Diagnostics Schema::Validate() const {
  diag::Diagnostics d;
  ValidateAttributes(Attributes, path::Path(), d);
  return d;
}

}  // namespace platform::framework::schema
