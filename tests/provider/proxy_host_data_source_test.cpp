// quorvane_proxy_host and quorvane_proxy_hosts under the real terraform: what
// they read matches what the server holds; and the schemas of the three
// proxy-host components agree with the state records.
#include "internal/provider/proxy_host_data_source.h"
#include "tests/provider/proxy_host_fixture.h"

namespace proxy_host_test {
namespace {

namespace models = internal::provider::models;
using internal::provider::ProxyHostKind;

// The server's host as the data sources show it: ids of 0 as null, absent
// advanced_config of locations as "", and the meta given (its texts).
json AsShown(json host, json meta = nullptr) {
  // The host is taken by value, so the caller's object keeps its zeros. Other ids pass unchanged,
  // such as the certificate 7 and the access list 4 used below.
  for (const char* id : {"certificate_id", "access_list_id"}) {
    if (host[id] == 0) host[id] = nullptr;
  }
  // The server's own meta is always replaced. A caller that passes none expects null, as for the
  // second host below.
  host["meta"] = std::move(meta);
  for (json& l : host["locations"]) {
    // Of the first host's two locations, /x gets the empty text here and /y keeps its "y;".
    if (!l.contains("advanced_config")) l["advanced_config"] = "";
  }
  return host;
}

// Sets are unordered: compare them sorted.
json Sorted(json host) {
  // Both sides of a comparison must pass through here. Locations are whole objects, which
  // nlohmann::json can order as well, so equal sets end up in equal order whatever their fields.
  std::sort(host["domain_names"].begin(), host["domain_names"].end());
  std::sort(host["locations"].begin(), host["locations"].end());
  return host;
}

// The hosts are created through the API and not by a resource, so what the data sources show can
// come only from reading the server.
TEST_F(ProxyHostAcceptance, DataSourcesReadOneHostAndAll) {
  Config(R"(
data "quorvane_proxy_hosts" "all" {}
output "all" {
  value = data.quorvane_proxy_hosts.all.proxy_hosts
}
)");
  Apply();
  const auto none = json::parse(Tf({"output", "-json", "all"}).out);
  // A null output would differ from the empty array, so this tells an empty set from an unset one.
  EXPECT_EQ(none, json::array()) << "no hosts: a known empty set";

  // This host carries the values that need conversion: a boolean and a number in meta, and one
  // location with advanced_config beside one without it.
  const json a = Call("POST", "/api/nginx/proxy-hosts",
                      json{{"domain_names", {"b.example", "a.example"}},
                           {"forward_scheme", "https"},
                           {"forward_host", "backend"},
                           {"forward_port", 8443},
                           {"certificate_id", 7},
                           {"ssl_forced", true},
                           {"advanced_config", "# a"},
                           {"meta", {{"letsencrypt_agree", false}, {"dns_challenge", 1000000}}},
                           {"locations",
                            {{{"path", "/x"}, {"forward_scheme", "http"}, {"forward_host", "x"}, {"forward_port", 81}},
                             {{"path", "/y"},
                              {"forward_scheme", "http"},
                              {"forward_host", "y"},
                              {"forward_port", 82},
                              {"advanced_config", "y;"}}}}});
  // The counterpart leaves out the certificate, the meta and the locations, and has an access list
  // instead.
  const json b = Call("POST", "/api/nginx/proxy-hosts",
                      json{{"domain_names", {"c.example"}},
                           {"forward_scheme", "http"},
                           {"forward_host", "other"},
                           {"forward_port", 80},
                           {"access_list_id", 4}});
  // Switching the host off gives the two hosts different flags, so the list must show each host's
  // own.
  ASSERT_EQ(Call("POST", "/api/nginx/proxy-hosts/" + b["id"].dump() + "/disable"), true);

  Config("data \"quorvane_proxy_host\" \"a\" {\n  id = " + a["id"].dump() + R"(
}
data "quorvane_proxy_hosts" "all" {}
output "a" {
  value = data.quorvane_proxy_host.a
}
output "all" {
  value = data.quorvane_proxy_hosts.all.proxy_hosts
}
)");
  Apply();
  const json out = json::parse(Tf({"output", "-json"}).out);
  // Meta values are shown as texts: false becomes "false", and the integer 1000000 becomes
  // "1e+06", not its plain digits.
  const json shownMeta{{"letsencrypt_agree", "false"}, {"dns_challenge", "1e+06"}};
  // The expected value is read back from the server rather than copied from the request, so the
  // fields the server filled in are compared too.
  EXPECT_EQ(Sorted(out["a"]["value"]), Sorted(AsShown(Host(a["id"]), shownMeta)));

  json all = out["all"]["value"];
  ASSERT_EQ(all.size(), 2U);
  // A set has no order of its own. By id, the host created first comes first, which the two
  // comparisons below count on.
  std::sort(all.begin(), all.end(), [](const json& x, const json& y) { return x["id"] < y["id"]; });
  EXPECT_EQ(Sorted(all[0]), Sorted(AsShown(Host(a["id"]), shownMeta)));
  EXPECT_EQ(Sorted(all[1]), Sorted(AsShown(Host(b["id"]))));
  EXPECT_EQ(all[1]["enabled"], false) << "the server's flag";
}

TEST_F(ProxyHostAcceptance, DataSourceFailures) {
  struct Case {
    std::string config, detail;
  };
  // An id of 0 is refused with a message about the id itself, while 5 is a usable id that the
  // server does not hold, hence the 404.
  for (const Case& k : {
           Case{"data \"quorvane_proxy_host\" \"h\" {\n  id = 0\n}\n",
                "Unable to read proxy host, got error: hostID must be greater than 1"},
           Case{"data \"quorvane_proxy_host\" \"h\" {\n  id = 5\n}\n", "Unable to read proxy host, got error: 404 Not Found"},
       }) {
    Config(k.config);
    const std::string err = Fails({"plan"});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(k.detail), std::string::npos) << err;
  }
  Config("data \"quorvane_proxy_hosts\" \"all\" {}\n");
  // The planted answer replaces the list's normal one, which would succeed even without hosts.
  Plant("GET", "/api/nginx/proxy-hosts", 500);
  const std::string err = Fails({"plan"});
  EXPECT_NE(err.find("Unable to read proxy hosts, got error: 500 Internal Server Error"), std::string::npos) << err;
}

// The three schemas are well formed, agree with the records, and the data
// sources repeat the resource's attributes read-only.
TEST(ProxyHostSchemas, AgreeWithTheStateRecords) {
  const auto resource = ProxyHostKind::ResourceSchema();
  const auto single = ProxyHostKind::DataSourceSchema();
  const auto list = ProxyHostKind::ListSchema();
  for (const auto* s : {&resource, &single, &list}) EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  // A field present in only one of record and schema, or with different types in the two, makes
  // these object types unequal.
  EXPECT_EQ(resource.ObjectType(), models::ProxyHost::GetType());
  EXPECT_EQ(single.ObjectType(), models::ProxyHost::GetType());
  EXPECT_EQ(list.ObjectType(), platform::framework::ObjectTypeOf<models::ProxyHosts>());

  // The loop pairs attributes by index, so the lengths must agree first, and both schemas must
  // list their attributes in the same order.
  ASSERT_EQ(single.Attributes.size(), resource.Attributes.size());
  for (size_t i = 0; i < resource.Attributes.size(); ++i) {
    const auto& r = resource.Attributes[i];
    const auto& d = single.Attributes[i];
    EXPECT_EQ(d.Name(), r.Name());
    EXPECT_EQ(d.MarkdownDescription(), r.MarkdownDescription());
    // The id is the one input, which selects the host; everything else is filled in by the read.
    EXPECT_EQ(d.IsRequired(), r.Name() == "id") << r.Name();
    EXPECT_EQ(d.IsComputed(), r.Name() != "id") << r.Name();
    // Defaults, validators and plan modifiers act on configured or planned values, so none may be
    // carried over from the resource.
    EXPECT_FALSE(d.IsOptional() || d.Default() || !d.Validators().empty() || !d.PlanModifiers().empty()) << r.Name();
    for (const auto& nested : d.NestedAttributes()) {
      EXPECT_TRUE(nested.IsComputed() && !nested.IsRequired() && !nested.Default()) << nested.Name();
    }
  }
  const auto& element = list.Attributes.at(0).NestedAttributes();
  // Here even the id is computed, unlike in the single data source, because the list takes no
  // input to choose a host.
  EXPECT_TRUE(std::all_of(element.begin(), element.end(), [](const auto& a) { return a.IsComputed(); }));
}

}  // namespace
}  // namespace proxy_host_test
