// Table runner for the API records: a body decoded, then written again.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/internal/json.h"
#include "quorvane/internal/model.h"

namespace models {

// One body and what comes of it: the decoding error's text when decoding
// fails, else the encoder's error text when the result cannot be written
// again, else the written bytes.
struct Case {
  std::string in;
  std::string want;
};

// Decodes as the client does: the record's own UnmarshalJSON, or the plain
// JSON decoder for records without one and for lists.
template <class T>
quorvane::error Decode(T& target, std::string_view text) {
  if constexpr (requires { target.UnmarshalJSON(text); }) {
    return target.UnmarshalJSON(text);
  } else {
    return quorvane::internal::model::DecodeJSON(target, text);
  }
}

template <class T>
std::string Written(const T& value) {
  std::string out;
  if (auto err = quorvane::internal::model::Encode(out, value)) return err.Error();
  return out;
}

template <class T>
std::string Outcome(T& target, std::string_view text) {
  if (auto err = Decode(target, text)) return err.Error();
  return Written(target);
}

template <class T>
constexpr bool KeepsOnFailure() {
  if constexpr (quorvane::internal::model::RecordType<T>) {
    return T::kForm != quorvane::internal::model::DecodingForm::Plain;
  } else {
    return false;
  }
}

// Runs every case on a record first filled from `seed`; a failed decoding
// must leave it as the seed made it (plain decoding has no such promise).
template <class T>
void Run(std::string_view seed, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    T target{};
    ASSERT_FALSE(Decode(target, seed)) << seed;
    const std::string before = Written(target);
    const std::string got = Outcome(target, c.in);
    EXPECT_EQ(got, c.want) << "input: " << c.in;
    if constexpr (KeepsOnFailure<T>()) {
      if (Decode(target, c.in)) {
        EXPECT_EQ(Written(target), before) << "a failed decoding changed the record: " << c.in;
      }
    }
  }
}

// An object text with members replaced or added (values as JSON text, in
// order of names for a new one) and members removed; the others keep their
// text and place.
inline std::string Patch(std::string_view object, std::initializer_list<std::pair<std::string, std::string>> set,
                         std::initializer_list<std::string> drop = {}) {
  auto [node, err] = quorvane::internal::json::Parse(object);
  EXPECT_FALSE(err) << object;
  std::vector<std::pair<std::string, std::string>> members;
  for (const auto& [name, value] : node.members) {
    if (std::find(drop.begin(), drop.end(), name) == drop.end()) members.emplace_back(name, value.text);
  }
  for (const auto& member : set) {
    const std::string& name = member.first;
    const std::string& value = member.second;
    auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
    if (it != members.end()) {
      it->second = value;
      continue;
    }
    it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first > name; });
    members.emplace(it, name, value);
  }
  std::string out = "{";
  for (const auto& [name, value] : members) {
    if (out.size() > 1) out += ',';
    quorvane::internal::json::WriteString(out, name);
    out += ':';
    out += value;
  }
  return out + "}";
}

inline std::string Missing(std::string_view member) {
  return "no value given for required property " + std::string(member);
}

inline std::string AnyOfFailed(std::string_view wrapper) {
  return "data failed to match schemas in anyOf(" + std::string(wrapper) + ")";
}

inline std::string OneOfFailed(std::string_view wrapper) {
  return "data failed to match schemas in oneOf(" + std::string(wrapper) + ")";
}

inline std::string EmptyWrapper(std::string_view wrapper) {
  return "json: error calling MarshalJSON for type " + std::string(wrapper) + ": unexpected end of JSON input";
}

// Real-shaped bodies that several areas hold: the user, certificate and
// access-list objects as the server sends them, and as they are written again.
inline const std::string kOwner =
    R"({"id":1,"created_on":"2024-01-01 00:00:00","modified_on":"2024-01-02 08:15:00","is_disabled":false,)"
    R"("email":"admin@example.com","name":"Administrator","nickname":"Admin","avatar":"//www.gravatar.com/avatar/0",)"
    R"("roles":["admin"],"permissions":{"visibility":"all","access_lists":"manage","dead_hosts":"manage",)"
    R"("proxy_hosts":"manage","redirection_hosts":"view","streams":"hidden","certificates":"manage"}})";
inline const std::string kOwnerOut =
    R"({"avatar":"//www.gravatar.com/avatar/0","created_on":"2024-01-01 00:00:00","email":"admin@example.com",)"
    R"("id":1,"is_disabled":false,"modified_on":"2024-01-02 08:15:00","name":"Administrator","nickname":"Admin",)"
    R"("permissions":{"access_lists":"manage","certificates":"manage","dead_hosts":"manage","proxy_hosts":"manage",)"
    R"("redirection_hosts":"view","streams":"hidden","visibility":"all"},"roles":["admin"]})";

inline const std::string kCertificate =
    R"({"id":3,"created_on":"2024-04-01 09:00:00","modified_on":"2024-04-01 09:05:00","owner_user_id":1,)"
    R"("provider":"letsencrypt","nice_name":"app.example.com","domain_names":["app.example.com"],)"
    R"("expires_on":"2024-06-30 09:00:00","meta":{"letsencrypt_email":"ops@example.com","letsencrypt_agree":true,)"
    R"("dns_challenge":false}})";
inline const std::string kCertificateOut =
    R"({"created_on":"2024-04-01 09:00:00","domain_names":["app.example.com"],"expires_on":"2024-06-30 09:00:00",)"
    R"("id":3,"meta":{"dns_challenge":false,"letsencrypt_agree":true,"letsencrypt_email":"ops@example.com"},)"
    R"("modified_on":"2024-04-01 09:05:00","nice_name":"app.example.com","owner_user_id":1,"provider":"letsencrypt"})";

inline const std::string kAccessListItem =
    R"({"id":5,"created_on":"2024-03-01 12:00:00","modified_on":"2024-03-01 12:00:00","access_list_id":2,)"
    R"("username":"staff","password":"","hint":"s*****","meta":{}})";
inline const std::string kAccessListClient =
    R"({"id":6,"created_on":"2024-03-01 12:00:00","modified_on":"2024-03-01 12:00:00","access_list_id":2,)"
    R"("address":"10.0.0.0/8","directive":"allow","meta":{}})";
inline const std::string kAccessList =
    R"({"id":2,"created_on":"2024-03-01 12:00:00","modified_on":"2024-03-01 12:00:00","owner_user_id":1,)"
    R"("name":"office","satisfy_any":true,"pass_auth":false,"meta":{},"items":[)" +
    kAccessListItem + R"(],"clients":[)" + kAccessListClient + "]}";
inline const std::string kAccessListItemOut =
    R"({"access_list_id":2,"created_on":"2024-03-01 12:00:00","hint":"s*****","id":5,"meta":{},)"
    R"("modified_on":"2024-03-01 12:00:00","password":"","username":"staff"})";
inline const std::string kAccessListClientOut =
    R"({"access_list_id":2,"address":"10.0.0.0/8","created_on":"2024-03-01 12:00:00","directive":"allow","id":6,)"
    R"("meta":{},"modified_on":"2024-03-01 12:00:00"})";
inline const std::string kAccessListOut =
    R"({"clients":[)" + kAccessListClientOut + R"(],"created_on":"2024-03-01 12:00:00","id":2,"items":[)" +
    kAccessListItemOut +
    R"(],"meta":{},"modified_on":"2024-03-01 12:00:00","name":"office","owner_user_id":1,"pass_auth":false,)"
    R"("satisfy_any":true})";

}  // namespace models
