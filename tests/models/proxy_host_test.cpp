// The proxy-host state models: replies into Terraform values, plans into
// request bodies.
#include <gtest/gtest.h>

#include "internal/provider/models/proxy_host.h"

namespace {

using namespace internal::provider::models;
using fw::types::Bool;
using fw::types::Int64;
using fw::types::String;

// Checks both directions of the proxy-host models. For reading, With edits the text of kReply,
// Reply decodes it, Write fills a record, and Locations reads the nested set back in path order.
// For writing, Plan builds a record that the body tests alter and turn into create or update
// requests, compared as JSON or through getters. Problems are gathered in a Diagnostics object
// that the caller passes in, so a test can check that none arose or count the errors. Shared data
// is constant.
const fw::Context ctx;

// The values cover special cases: access_list_id is 0, the first location lacks advanced_config,
// and unknown_member must not make decoding fail. With depends on the layout: one space after each
// colon, and top-level members placed before any location member of the same name.
const char* const kReply = R"({
  "id": 42, "created_on": "2024-05-01T12:00:00.000Z", "modified_on": "2024-05-02T08:30:00.000Z",
  "owner_user_id": 3, "domain_names": ["b.example", "a.example"], "forward_host": "backend",
  "forward_port": 8080, "access_list_id": 0, "certificate_id": 12, "ssl_forced": true,
  "caching_enabled": false, "block_exploits": true, "advanced_config": "# none",
  "meta": {"letsencrypt_agree": false, "dns_challenge": 1}, "allow_websocket_upgrade": true,
  "http2_support": false, "forward_scheme": "https", "enabled": false,
  "locations": [{"id": 1, "path": "/api", "forward_scheme": "http", "forward_host": "api", "forward_port": 81,
                 "forward_path": "/v1"},
                {"path": "/x", "forward_scheme": "https", "forward_host": "x", "forward_port": 443,
                 "advanced_config": "proxy_buffering off;"}],
  "hsts_enabled": true, "hsts_subdomains": false, "certificate": null, "unknown_member": 1
})";

quorvane::GetProxyHosts200ResponseInner Reply(const std::string& text = kReply) {
  quorvane::GetProxyHosts200ResponseInner reply;
  // A decoding error is reported but does not stop the test, so later failures may merely follow
  // from it.
  const auto err = reply.UnmarshalJSON(text);
  EXPECT_FALSE(err) << err.Error();
  return reply;
}

// A reply's text with one member replaced.
std::string With(const std::string& member, const std::string& value) {
  std::string text = kReply;
  // The first match wins, which for "id" is the host's own 42 and not the id inside locations. The
  // quotes keep "certificate" from matching "certificate_id". The member must be present, as the
  // result of find is used unchecked.
  const size_t at = text.find("\"" + member + "\": ");
  // The 4 covers two quotes, the colon and the space: for "id" the value starts 6 characters after
  // the opening quote.
  const size_t start = at + member.size() + 4;
  size_t end = start;
  // Commas count as the end only at depth 0. For meta the brace raises depth to 1, the comma
  // before dns_challenge is passed over, the closing brace returns to 0, and the next comma stops
  // the scan. A depth below 0 means the enclosing object closed, which ends its last member.
  // Brackets and commas inside quoted text are counted too, so members with such texts need care.
  for (int depth = 0; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') --depth;
    if (depth < 0 || (depth == 0 && c == ',')) break;
  }
  return text.replace(start, end - start, value);
}

std::vector<ProxyHostLocation> Locations(const ProxyHost& host) {
  auto [list, diags] = ProxyHostLocationElementsAs(ctx, host.Locations);
  EXPECT_TRUE(diags.empty());
  // Sorting by path gives the tests fixed indexes, since the set's own order is not to be relied
  // on: "/api" comes before "/x".
  std::sort(list.begin(), list.end(),
            [](const auto& a, const auto& b) { return a.Path.ValueString() < b.Path.ValueString(); });
  return list;
}

TEST(ProxyHostWrite, EveryAttributeFromTheReply) {
  ProxyHost host;
  fw::diag::Diagnostics diags;
  const auto reply = Reply();
  host.Write(ctx, &reply, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(host.Id, Int64::Value(42));
  EXPECT_EQ(host.CreatedOn, String::Value("2024-05-01T12:00:00.000Z"));
  EXPECT_EQ(host.ModifiedOn, String::Value("2024-05-02T08:30:00.000Z"));
  EXPECT_EQ(host.OwnerUserId, Int64::Value(3));
  EXPECT_EQ(host.ForwardScheme, String::Value("https"));
  EXPECT_EQ(host.ForwardHost, String::Value("backend"));
  EXPECT_EQ(host.ForwardPort, Int64::Value(8080));
  EXPECT_EQ(host.CertificateId, Int64::Value(12));
  // The reply's 0 stands for no access list and becomes null, while the certificate's 12 is kept.
  EXPECT_EQ(host.AccessListId, Int64::Null());
  EXPECT_EQ(host.SslForced, Bool::Value(true));
  EXPECT_EQ(host.HstsEnabled, Bool::Value(true));
  EXPECT_EQ(host.HstsSubdomains, Bool::Value(false));
  EXPECT_EQ(host.Http2Support, Bool::Value(false));
  EXPECT_EQ(host.BlockExploits, Bool::Value(true));
  EXPECT_EQ(host.CachingEnabled, Bool::Value(false));
  EXPECT_EQ(host.AllowWebsocketUpgrade, Bool::Value(true));
  EXPECT_EQ(host.AdvancedConfig, String::Value("# none"));
  EXPECT_EQ(host.Enabled, Bool::Value(false));
  // Meta values arrive as JSON false and 1 but are held as strings.
  EXPECT_EQ(host.Meta.Elements().at("letsencrypt_agree").AsString(), "false");
  EXPECT_EQ(host.Meta.Elements().at("dns_challenge").AsString(), "1");
  EXPECT_EQ(host.DomainNames.Elements().size(), 2U);

  const auto locations = Locations(host);
  // The size is asserted because the lines below index into the vector.
  ASSERT_EQ(locations.size(), 2U);
  EXPECT_EQ(locations[0].Path, String::Value("/api"));
  EXPECT_EQ(locations[0].ForwardPort, Int64::Value(81));
  EXPECT_EQ(locations[0].AdvancedConfig, String::Value("")) << "absent gives a known empty text";
  EXPECT_EQ(locations[1].AdvancedConfig, String::Value("proxy_buffering off;"));

  // The record is the resource's state: it converts to the object type.
  auto [object, odiags] = fw::types::ObjectValueFrom(ctx, ProxyHost::GetType(), host);
  EXPECT_FALSE(object.IsUnknown());
  EXPECT_TRUE(odiags.empty());
}

// Whatever the record held: a configured 0 is kept by the attributes'
// semantic equality.
TEST(ProxyHostWrite, IdsThatBecomeNull) {
  struct Case {
    std::string member, value;
    Int64 held, want;
  };
  // Zero, null and the string "new" each give a null id. The rows holding 0 or 9 beforehand show
  // that the earlier value does not survive: 9 with a reply of 0 still ends as null.
  for (const Case& k : {
           Case{"certificate_id", "0", Int64::Null(), Int64::Null()},
           Case{"certificate_id", "null", Int64::Null(), Int64::Null()},
           Case{"certificate_id", "\"new\"", Int64::Null(), Int64::Null()},
           Case{"certificate_id", "12", Int64::Null(), Int64::Value(12)},
           Case{"certificate_id", "0", Int64::Value(0), Int64::Null()},
           Case{"certificate_id", "0", Int64::Value(9), Int64::Null()},
           Case{"access_list_id", "0", Int64::Null(), Int64::Null()},
           Case{"access_list_id", "0", Int64::Value(0), Int64::Null()},
           Case{"access_list_id", "4", Int64::Null(), Int64::Value(4)},
       }) {
    ProxyHost host;
    // Both ids start from the held value, so one loop serves either member; the comparison below
    // picks the one under test.
    host.CertificateId = host.AccessListId = k.held;
    fw::diag::Diagnostics diags;
    const auto reply = Reply(With(k.member, k.value));
    host.Write(ctx, &reply, diags);
    EXPECT_EQ(k.member == "certificate_id" ? host.CertificateId : host.AccessListId, k.want)
        << k.member << " " << k.value;
  }
}

TEST(ProxyHostWrite, EmptyAndNullMembers) {
  ProxyHost host;
  fw::diag::Diagnostics diags;
  // An empty meta object becomes a null map, as it does in MapMetaFrom.
  auto reply = Reply(With("meta", "{}"));
  host.Write(ctx, &reply, diags);
  EXPECT_TRUE(host.Meta.IsNull());

  // Locations differ from the other collections: both an empty list and null become a known empty
  // set with its element type.
  for (const char* value : {"[]", "null"}) {
    reply = Reply(With("locations", value));
    host.Write(ctx, &reply, diags);
    EXPECT_FALSE(host.Locations.IsNull()) << value;
    EXPECT_FALSE(host.Locations.IsUnknown()) << value;
    EXPECT_TRUE(host.Locations.Elements().empty()) << value;
    EXPECT_EQ(host.Locations.ElementType(), ProxyHostLocation::GetType());
  }
  // The same record is written again, so the two names from the earlier writes must be replaced by
  // null. The diagnostics of all four writes are checked together at the end.
  reply = Reply(With("domain_names", "null"));
  host.Write(ctx, &reply, diags);
  EXPECT_TRUE(host.DomainNames.IsNull());
  EXPECT_TRUE(diags.empty());
}

TEST(ProxyHostWrite, AbsentReplyGivesZeros) {
  ProxyHost host;
  // Starting from true shows that Write overwrites the attribute with false when there is no
  // reply, rather than leaving it alone.
  host.Enabled = Bool::Value(true);
  fw::diag::Diagnostics diags;
  host.Write(ctx, nullptr, diags);
  EXPECT_TRUE(diags.empty());
  // Plain attributes take zero values, not null. Ids, meta and domain names become null, and
  // locations stay a known empty set, just as when those members are empty or missing.
  EXPECT_EQ(host.Id, Int64::Value(0));
  EXPECT_EQ(host.ForwardPort, Int64::Value(0));
  EXPECT_EQ(host.OwnerUserId, Int64::Value(0));
  EXPECT_EQ(host.CreatedOn, String::Value(""));
  EXPECT_EQ(host.Enabled, Bool::Value(false));
  EXPECT_TRUE(host.CertificateId.IsNull());
  EXPECT_TRUE(host.AccessListId.IsNull());
  EXPECT_TRUE(host.Meta.IsNull());
  EXPECT_TRUE(host.DomainNames.IsNull());
  EXPECT_FALSE(host.Locations.IsNull());
  EXPECT_TRUE(host.Locations.Elements().empty());
}

// A plan as the framework reads it: defaults in place, the optional ids null.
ProxyHost Plan() {
  ProxyHost plan;
  // Unknown values are those the server supplies. None of the id, dates or owner appears in the
  // request bodies expected below.
  plan.Id = Int64::Unknown();
  plan.CreatedOn = plan.ModifiedOn = String::Unknown();
  plan.OwnerUserId = Int64::Unknown();
  plan.Meta = fw::types::Map::Unknown(fw::types::StringType());
  plan.DomainNames = SetDomainNamesFrom(ctx, std::vector<std::string>{"a.example"}).first;
  plan.ForwardScheme = String::Value("http");
  plan.ForwardHost = String::Value("backend");
  plan.ForwardPort = Int64::Value(8080);
  plan.CertificateId = plan.AccessListId = Int64::Null();
  plan.SslForced = plan.HstsEnabled = plan.HstsSubdomains = plan.Http2Support = Bool::Value(false);
  plan.BlockExploits = plan.CachingEnabled = Bool::Value(false);
  // This is the one flag set to true, so swapping it with another flag would show in the expected
  // JSON.
  plan.AllowWebsocketUpgrade = Bool::Value(true);
  plan.AdvancedConfig = String::Value("");
  plan.Enabled = Bool::Value(false);
  ProxyHostLocation location;
  location.Path = String::Value("/api");
  location.ForwardScheme = String::Value("https");
  location.ForwardHost = String::Value("api");
  // The scheme, host and port differ from the host's own, which exposes any mix-up between the two
  // levels.
  location.ForwardPort = Int64::Value(8443);
  // Null here must reach the request as an empty text, not as null or a left-out member.
  location.AdvancedConfig = String::Null();
  plan.Locations = fw::types::SetValueFrom(ctx, ProxyHostLocation::GetType(), std::vector{location}).first;
  return plan;
}

TEST(ProxyHostBodies, CreateAndUpdateWireForms) {
  fw::diag::Diagnostics diags;
  const ProxyHost plan = Plan();
  // Null ids are sent as 0 and the unknown meta as an empty object. The plan's Enabled value has
  // no place in either body.
  EXPECT_EQ(plan.ToCreateRequest(ctx, diags).MarshalJSON().first,
            R"({"access_list_id":0,"advanced_config":"","allow_websocket_upgrade":true,"block_exploits":false,)"
            R"("caching_enabled":false,"certificate_id":0,"domain_names":["a.example"],"forward_host":"backend",)"
            R"("forward_port":8080,"forward_scheme":"http","hsts_enabled":false,"hsts_subdomains":false,)"
            R"("http2_support":false,"locations":[{"advanced_config":"","forward_host":"api","forward_port":8443,)"
            R"("forward_scheme":"https","path":"/api"}],"meta":{},"ssl_forced":false})");
  // The update body matches the create body except that it carries no meta.
  EXPECT_EQ(plan.ToUpdateRequest(ctx, diags).MarshalJSON().first,
            R"({"access_list_id":0,"advanced_config":"","allow_websocket_upgrade":true,"block_exploits":false,)"
            R"("caching_enabled":false,"certificate_id":0,"domain_names":["a.example"],"forward_host":"backend",)"
            R"("forward_port":8080,"forward_scheme":"http","hsts_enabled":false,"hsts_subdomains":false,)"
            R"("http2_support":false,"locations":[{"advanced_config":"","forward_host":"api","forward_port":8443,)"
            R"("forward_scheme":"https","path":"/api"}],"ssl_forced":false})");
  EXPECT_TRUE(diags.empty());

  ProxyHost set = plan;
  set.CertificateId = Int64::Value(5);
  set.AccessListId = Int64::Value(6);
  // Null locations must still be sent, as an empty list; HasLocations below tells that apart from
  // a member left out.
  set.Locations = fw::types::Set::Null(ProxyHostLocation::GetType());
  const auto body = set.ToCreateRequest(ctx, diags);
  // The certificate id may also be a string, so its JSON is compared: 5 without quotes shows that
  // the integer form was used.
  EXPECT_EQ(body.GetCertificateId().MarshalJSON().first, "5");
  EXPECT_EQ(body.GetAccessListId(), 6);
  // This is asserted because the next line dereferences what GetLocations returns.
  ASSERT_TRUE(body.HasLocations());
  EXPECT_TRUE(body.GetLocations()->empty());
  EXPECT_TRUE(diags.empty());
}

TEST(ProxyHostBodies, UnknownSetsStillGiveABody) {
  ProxyHost plan = Plan();
  plan.DomainNames = fw::types::Set::Unknown(fw::types::StringType());
  fw::diag::Diagnostics diags;
  const auto body = plan.ToCreateRequest(ctx, diags);
  // An unknown set adds one error, yet the body is still built with an empty list, so callers must
  // check the diagnostics before sending it.
  EXPECT_EQ(diags.ErrorsCount(), 1U);
  EXPECT_EQ(body.GetDomainNames(), std::vector<std::string>{});

  // Null domain names add no error, which leaves the unknown locations as the sole source of the
  // one counted below.
  plan.DomainNames = fw::types::Set::Null(fw::types::StringType());
  plan.Locations = fw::types::Set::Unknown(ProxyHostLocation::GetType());
  // A fresh object is needed because diags already holds the error from the create request.
  fw::diag::Diagnostics more;
  const auto update = plan.ToUpdateRequest(ctx, more);
  EXPECT_EQ(more.ErrorsCount(), 1U);
  EXPECT_TRUE(update.HasDomainNames());
  EXPECT_EQ(update.GetDomainNames(), std::vector<std::string>{});
  ASSERT_TRUE(update.HasLocations());
  EXPECT_TRUE(update.GetLocations()->empty());
}

TEST(ProxyHostsWrite, OneElementPerHost) {
  ProxyHosts list;
  fw::diag::Diagnostics diags;
  // No hosts gives a known empty set that still carries the host type, not a null one.
  list.Write(ctx, {}, diags);
  EXPECT_FALSE(list.Items.IsNull());
  EXPECT_TRUE(list.Items.Elements().empty());
  EXPECT_EQ(list.Items.ElementType(), ProxyHost::GetType());

  // A set holds distinct elements, so the second host needs a different id to count separately.
  auto second = Reply(With("id", "43"));
  list.Write(ctx, {Reply(), second}, diags);
  EXPECT_TRUE(diags.empty());
  ASSERT_EQ(list.Items.Elements().size(), 2U);
  std::vector<std::int64_t> ids;
  // An id that does not fit an int64 becomes -1 and fails the comparison below. The ids are then
  // sorted, as the set's order is not fixed.
  for (const auto& e : list.Items.Elements()) ids.push_back(e.Attribute("id")->AsNumber().ToInt64().value_or(-1));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{42, 43}));
}

}  // namespace
