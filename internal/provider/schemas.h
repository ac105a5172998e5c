// Schema pieces that the kinds share: the attributes that their resources
// write alike, with the kind's noun in each description, and the data
// sources' schemas made from a resource's attributes.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/framework.h"

namespace internal::provider::schemas {

namespace fw = platform::framework;

// The form of a description that Terraform is told: Markdown, or plain text.
enum class Form { Markdown, Plain };

// The attribute with its description in the form given.
template <class A>
A Described(A a, std::string text, Form form = Form::Markdown) {
  (form == Form::Plain ? a.Description : a.MarkdownDescription) = std::move(text);
  return a;
}

// The computed id, times and owner of an object; all but modified_on keep
// their prior value while planned unknown. "The Id of the <noun>." and so on.
fw::schema::Attribute Id(std::string_view noun, Form form = Form::Markdown);
fw::schema::Attribute CreatedOn(std::string_view noun, Form form = Form::Markdown);
fw::schema::Attribute ModifiedOn(std::string_view noun, Form form = Form::Markdown);
fw::schema::Attribute OwnerUserId(std::string_view noun);
// The computed map of the server's meta data.
fw::schema::Attribute Meta(std::string_view noun, Form form = Form::Markdown);

// An optional certificate id (0 and null both say none), an advanced
// configuration (default "") and an enabled flag (default true).
fw::schema::Attribute CertificateId(std::string_view noun);
fw::schema::Attribute AdvancedConfig(std::string_view description);
fw::schema::Attribute Enabled(std::string_view noun);

// The attributes of a record's ObjectAttributes: id, created_on,
// modified_on, owner_user_id and meta, as above.
std::vector<fw::schema::Attribute> ObjectAttributes(std::string_view noun);
// The attributes of a web host's WebHostAttributes: its required domain
// names, its certificate id, its TLS flags, its advanced configuration and
// its enabled flag.
std::vector<fw::schema::Attribute> WebHostAttributes(std::string_view noun);
// The lists one after the other.
std::vector<fw::schema::Attribute> Join(std::initializer_list<std::vector<fw::schema::Attribute>> lists);

// An optional and computed flag with a default.
fw::schema::BoolAttribute Flag(std::string name, std::string description, bool fallback = false,
                               Form form = Form::Markdown);

// Descriptions that a data source shows instead of the resource's, by
// attribute name.
using Descriptions = std::map<std::string, std::string, std::less<>>;

// The attributes of a resource as a data source shows them: the same names,
// types, descriptions (but those in `changed`) and sensitivity, all computed
// except the one named `input`, which is required; no validators, plan
// modifiers or defaults.
std::vector<fw::schema::Attribute> ReadOnlyAttributes(const std::vector<fw::schema::Attribute>& attributes,
                                                      std::string_view input = {}, const Descriptions& changed = {});

// The schema of a data source of one object, looked up by its `id`.
fw::schema::Schema ObjectDataSourceSchema(std::string description, const fw::schema::Schema& resource,
                                          const Descriptions& changed = {});
// The schema of a data source of all objects: one computed set of them.
fw::schema::Schema ListDataSourceSchema(std::string description, std::string attribute,
                                        std::string attributeDescription, const fw::schema::Schema& resource,
                                        const Descriptions& changed = {});

}  // namespace internal::provider::schemas
