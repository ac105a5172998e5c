/*
 * Turns paths, schemas and diagnostics into protocol messages, and carries values both ways as
 * encoded bytes. The schema translation walks nested attributes recursively, and the diagnostics
 * translation reuses the one for paths. Values are encoded and decoded against a type that the
 * caller supplies, and failures there come back as a Result for the caller to report.
 */
#include "platform/framework/protocol.h"

#include "platform/values/json.h"
#include "platform/values/msgpack.h"

namespace platform::framework::protocol {

namespace {

// A template because blocks and attributes are separate message types with the same setters.
// Markdown wins when both texts are given; the kind tells Terraform how to read the one text that
// is sent.
template <class M>
void Describe(M* out, const std::string& plain, const std::string& markdown) {
  if (!markdown.empty()) {
    out->set_description(markdown);
    out->set_description_kind(tfplugin6::StringKind::MARKDOWN);
  } else {
    out->set_description(plain);
    out->set_description_kind(tfplugin6::StringKind::PLAIN);
  }
}

void AttributeToProto(const schema::Attribute& a, tfplugin6::Schema::Attribute* out) {
  out->set_name(a.Name());
  out->set_required(a.IsRequired());
  out->set_optional(a.IsOptional());
  out->set_computed(a.IsComputed());
  out->set_sensitive(a.IsSensitive());
  Describe(out, a.Description(), a.MarkdownDescription());
  // A plain attribute sends its type as JSON and returns here, before mutable_nested_type would
  // create a nested type on the message as well.
  if (!a.IsNested()) {
    out->set_type(a.Type().ToJson());
    return;
  }
  auto* nested = out->mutable_nested_type();
  // Every nested kind other than SetNested goes out as SINGLE, so a further kind would need its
  // own case here.
  nested->set_nesting(a.Kind() == schema::AttributeKind::SetNested ? tfplugin6::Schema::Object::SET
                                                                   : tfplugin6::Schema::Object::SINGLE);
  for (const auto& n : a.NestedAttributes()) AttributeToProto(n, nested->add_attributes());
}

}  // namespace

// Translates step by step until the first set element: a["k"] gives two steps, while
// rules[...].port gives just rules.
tfplugin6::AttributePath ToProto(const path::Path& p) {
  tfplugin6::AttributePath out;
  for (const auto& step : p.Steps()) {
    // The protocol cannot address a set element: the path ends at the set.
    if (step.kind == path::Path::Step::Kind::SetValue) break;
    auto* s = out.add_steps();
    switch (step.kind) {
      case path::Path::Step::Kind::Attribute: s->set_attribute_name(step.name); break;
      case path::Path::Step::Kind::MapKey: s->set_element_key_string(step.name); break;
      case path::Path::Step::Kind::ListIndex: s->set_element_key_int(step.index); break;
      // Not reached, since the loop has already ended for this kind; it keeps the switch complete
      // over the enum.
      case path::Path::Step::Kind::SetValue: break;
    }
  }
  return out;
}

tfplugin6::Schema ToProto(const schema::Schema& s) {
  tfplugin6::Schema out;
  out.set_version(s.Version);
  auto* block = out.mutable_block();
  block->set_version(s.Version);
  Describe(block, s.Description, s.MarkdownDescription);
  for (const auto& a : s.Attributes) AttributeToProto(a, block->add_attributes());
  return out;
}

// Adds to what the field already holds, so it can be called more than once for one response.
void AppendDiagnostics(const diag::Diagnostics& d, google::protobuf::RepeatedPtrField<tfplugin6::Diagnostic>* out) {
  for (const auto& item : d) {
    auto* p = out->Add();
    p->set_severity(item.severity == diag::Severity::Error ? tfplugin6::Diagnostic::ERROR
                                                           : tfplugin6::Diagnostic::WARNING);
    p->set_summary(item.summary);
    p->set_detail(item.detail);
    // A diagnostic without a path, or with the empty root path, leaves the attribute unset and so
    // concerns the whole object.
    if (item.path && !item.path->Empty()) *p->mutable_attribute() = ToProto(*item.path);
  }
}

values::Result<values::Value> Decode(const tfplugin6::DynamicValue& dv, const values::Type& type) {
  // msgpack wins if both forms are present. An explicit null is not empty, since msgpack writes
  // nil as one byte, so it goes through the decoder and not to the last line.
  if (!dv.msgpack().empty()) return values::DecodeMsgpack(dv.msgpack(), type);
  if (!dv.json().empty()) return values::DecodeJson(dv.json(), type);
  return values::Value::Null(type);
}

values::Result<tfplugin6::DynamicValue> Encode(const values::Value& v, const values::Type& type) {
  auto bytes = values::EncodeMsgpack(v, type);
  if (!bytes) return bytes.error();
  tfplugin6::DynamicValue out;
  out.set_msgpack(std::move(bytes).value());
  return out;
}

}  // namespace platform::framework::protocol
