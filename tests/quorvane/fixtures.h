// Test-only records covering every member shape and decoding form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"

namespace fixture {

using quorvane::Object;

// Record types declared through X-macro lists, giving the decoding, encoding and accessor tests
// shapes picked for the purpose. Each list entry names the field, its JSON key, its type and
// whether it is required, with an optional pattern at the end. QUORVANE_RECORD takes such a list
// together with a decoding form, while QUORVANE_UNION takes a list of alternatives. The list macro
// is undefined after each type so that the next one can define it afresh. TestLeaf has to come
// before Sample, which holds it by value.
struct TestLeaf {
#define QUORVANE_MEMBERS(X) X(Name, "name", std::string, Required) X(Note, "note", std::string, Optional)
  QUORVANE_RECORD(TestLeaf, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

struct Sample {
// Object, TestLeaf and the certificate id wrapper each appear once as Required and once as
// Optional, so one record shows both accessor shapes for the same type.
#define QUORVANE_MEMBERS(X)                                                                   \
  X(Id, "id", std::int64_t, Required)                                                         \
  X(Tags, "tags", std::vector<std::string>, Required)                                         \
  X(Meta, "meta", Object, Required)                                                           \
  X(Child, "child", TestLeaf, Required)                                                       \
  X(CertificateId, "certificate_id", quorvane::GetProxyHosts200ResponseInnerCertificateId, Required) \
  X(Flag, "flag", bool, Optional)                                                             \
  X(Label, "label", std::string, Optional)                                                    \
  X(Items, "items", std::vector<TestLeaf>, Optional)                                          \
  X(Extra, "extra", Object, Optional)                                                         \
  X(Opt, "opt", TestLeaf, Optional)                                                           \
  X(OptId, "opt_id", quorvane::GetProxyHosts200ResponseInnerCertificateId, Optional)
  QUORVANE_RECORD(Sample, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

struct LenientSample {
// With no required member, even null decodes. The float member lets tests reach float32 rounding
// and range errors.
#define QUORVANE_MEMBERS(X)                  \
  X(Name, "name", std::string, Optional)     \
  X(Count, "count", std::int64_t, Optional)  \
  X(Ratio, "ratio", float, Optional)
  QUORVANE_RECORD(LenientSample, LenientExtras, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

struct StrictSample {
// The pattern on Type does not take part in decoding: the value "other" is stored as it stands.
#define QUORVANE_MEMBERS(X)                                \
  X(Type, "type", std::string, Required, "^password$")     \
  X(Current, "current", std::string, Optional)             \
  X(Secret, "secret", std::string, Required)
  QUORVANE_RECORD(StrictSample, StrictRequired, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

struct PlainSample {
// Two members of one type let a test fail or omit one and watch the other.
#define QUORVANE_MEMBERS(X) X(Proxy, "proxy", std::int64_t, Optional) X(Dead, "dead", std::int64_t, Optional)
  QUORVANE_RECORD(PlainSample, Plain, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

// A record whose member carries a pattern, and the expansion-style wrapper
// around it.
struct Provided {
#define QUORVANE_MEMBERS(X) X(Provider, "provider", std::string, Required, "^(letsencrypt|other)$")
  QUORVANE_RECORD(Provided, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

struct ProvidedExpansion {
// The type is qualified because the alternative's member has the same name, which would otherwise
// clash with it inside the struct.
#define QUORVANE_ALTERNATIVES(X) X(Provided, fixture::Provided)
  QUORVANE_UNION(ProvidedExpansion, OneOfOrEmpty, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

// An error body with the members that error texts take up.
struct Problem {
#define QUORVANE_MEMBERS(X) X(Title, "title", std::string, Required) X(Detail, "detail", std::string, Required)
  QUORVANE_RECORD(Problem, LenientExtras, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

// The shape of a setting value: five alternatives, numbers first as floats.
struct AnyValue {
// A number such as 16777217 fits both number alternatives with different results: a float holds
// 16777216, an int64 the exact value.
#define QUORVANE_ALTERNATIVES(X)                       \
  X(ArrayOfAny, std::vector<quorvane::Value>)          \
  X(Float32, float)                                    \
  X(Int64, std::int64_t)                               \
  X(MapmapOfStringAny, quorvane::Object)               \
  X(String, std::string)
  QUORVANE_UNION(AnyValue, AnyOf, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

}  // namespace fixture
