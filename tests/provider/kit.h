// The acceptance kit: what the components of every kind of server object
// must do under the real terraform, written once (kinds_test.cpp) and run over
// each kind that a Kind below describes.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/provider/server_fixture.h"

namespace acceptance {

struct Kind {
  std::string name;           // the test's name: "ProxyHost"
  std::string type;           // "quorvane_proxy_host": the resource and the single data source
  std::string listType;       // "quorvane_proxy_hosts"
  std::string listAttribute;  // "proxy_hosts"
  std::string noun;           // the resource's texts: "proxy host"
  std::string nouns;          // the list data source's texts: "proxy hosts"
  std::string readNoun;       // the single data source's texts
  std::string path;           // "/api/nginx/proxy-hosts"
  std::string idName;         // "hostID"
  // Attribute lines of a new object, and of the same object changed in place.
  std::string base, changed;
  // What the server holds after `base` of what it left to defaults, and
  // after `changed` of what it changed.
  json defaults, changes;
  // The create body of the object that `base` describes, and more members
  // for an object that sets much.
  json body, rich;
  // Whether the objects are toggled on and off (`enabled`); the tests of
  // the toggle skip a kind without it.
  bool toggleable = true;
  // The expansion that the components' reads ask for ("clients,items").
  std::string expand{};
};

// Test names and failures show a kind by its name.
inline void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class KindAcceptance : public ServerAcceptance, public ::testing::WithParamInterface<Kind> {
 protected:
  const Kind& k = GetParam();
  const std::string address = k.type + ".o";

  // The resource `o` of the kind: its attribute lines and, where the kind
  // has it, `enabled`.
  [[nodiscard]] std::string Resource(const std::string& lines, const std::string& enabled) const {
    const std::string flag = k.toggleable ? "  enabled = " + enabled + "\n" : "";
    return "resource \"" + k.type + "\" \"o\" {\n" + lines + flag + "}\n";
  }

  // The server's objects as the components read them.
  json Objects() { return Call("GET", k.path + Expansion()); }
  json Object(const json& id) { return Call("GET", k.path + "/" + id.dump() + Expansion()); }
  std::string PathOf(const json& id) const { return k.path + "/" + id.dump(); }

 private:
  [[nodiscard]] std::string Expansion() const { return k.expand.empty() ? "" : "?expand=" + k.expand; }
};

// The state without `modified_on`, which the reads before a failed apply
// refresh (the toggle after the create changed it).
inline json Settled(json state) {
  state.erase("modified_on");
  return state;
}

// A server meta object as the components show it: its values as texts, null
// when empty.
inline json ShownMeta(const json& meta) {
  json shown = nullptr;
  for (const auto& [name, value] : meta.items())
    shown[name] = value.is_string() ? value.get<std::string>() : value.dump();
  return shown;
}

// A server record as the components show it: ids of 0 null, meta as texts
// (null when empty), locations with their advanced_config, an access list's
// entries (with their hints) and rules under the attributes' names, sets
// sorted.
inline json Shown(json object) {
  for (const char* id : {"certificate_id", "access_list_id"}) {
    if (object.contains(id) && object[id] == 0) object[id] = nullptr;
  }
  object["meta"] = ShownMeta(object["meta"]);
  for (const auto& [member, attribute] : {std::pair{"items", "authorizations"}, std::pair{"clients", "access"}}) {
    if (!object.contains(member)) continue;
    for (json& child : object[member]) {
      child.erase("access_list_id");
      child["meta"] = ShownMeta(child["meta"]);
      if (child.contains("hint")) {
        child["password_hint"] = child["hint"];
        child.erase("hint");
        child.erase("password");
      }
    }
    object[attribute] = object[member];
    object.erase(member);
  }
  if (object.contains("locations")) {
    for (json& l : object["locations"]) {
      if (!l.contains("advanced_config")) l["advanced_config"] = "";
    }
  }
  for (auto& [name, value] : object.items()) {
    if (value.is_array()) std::sort(value.begin(), value.end());
  }
  return object;
}

inline json Sorted(json object) {
  for (auto& [name, value] : object.items()) {
    if (value.is_array()) std::sort(value.begin(), value.end());
  }
  return object;
}

}  // namespace acceptance
