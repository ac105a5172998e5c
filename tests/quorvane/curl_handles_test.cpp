// The HTTP client's use of libcurl, seen through a stand-in library that
// records the options set on each handle: handles go back to the pool reset,
// and a refused safety option fails the request unsent.
#include <gtest/gtest.h>

#include <cstdarg>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "quorvane/http.h"
#include "quorvane/internal/curl_library.h"

namespace {

using namespace quorvane;

// The stand-in's state: functions handed to the client cannot capture.
struct Recorder {
  std::mutex mu;
  std::deque<int> handles;                      // their addresses are the handles
  std::map<CURL*, std::set<CURLoption>> unreset;  // options set since the last reset
  CURLoption refuse{};                          // the option to refuse; none by default
  int performs = 0;
};
Recorder* recorder = nullptr;

CURL* EasyInit() {
  std::lock_guard lock(recorder->mu);
  return &recorder->handles.emplace_back();
}
void EasyCleanup(CURL*) {}
void EasyReset(CURL* h) {
  std::lock_guard lock(recorder->mu);
  recorder->unreset[h].clear();
}
CURLcode EasySetopt(CURL* h, CURLoption option, ...) {
  std::lock_guard lock(recorder->mu);
  if (option == recorder->refuse) return CURLE_UNKNOWN_OPTION;
  recorder->unreset[h].insert(option);
  return CURLE_OK;
}
CURLcode EasyPerform(CURL*) {
  std::lock_guard lock(recorder->mu);
  ++recorder->performs;
  return CURLE_OK;
}
const char* EasyStrerror(CURLcode code) { return code == CURLE_UNKNOWN_OPTION ? "unknown option" : "other"; }
curl_slist list{};
curl_slist* SlistAppend(curl_slist*, const char*) { return &list; }
void SlistFreeAll(curl_slist*) {}
int share = 0;
CURLSH* ShareInit() { return &share; }
CURLSHcode ShareCleanup(CURLSH*) { return CURLSHE_OK; }
CURLSHcode ShareSetopt(CURLSH*, CURLSHoption, ...) { return CURLSHE_OK; }
curl_version_info_data* VersionInfo(CURLversion) {
  static curl_version_info_data info{};
  return &info;
}

const CurlLibrary kStandIn{EasyInit,    EasyCleanup,  EasyReset, EasySetopt,   EasyPerform, EasyStrerror,
                           SlistAppend, SlistFreeAll, ShareInit, ShareCleanup, ShareSetopt, VersionInfo};

class CurlHandles : public ::testing::Test {
 protected:
  void SetUp() override { recorder = &state; }
  void TearDown() override { recorder = nullptr; }

  // A GET to a loopback address, through a new client over the stand-in.
  std::pair<std::shared_ptr<HTTPResponse>, error> Get(const std::shared_ptr<HTTPClient>& client) {
    HTTPRequest request{"GET", ParseURL("http://127.0.0.1:9/api/").first, Header(), std::nullopt,
                        Context::Background()};
    request.Header.Set("Authorization", "Bearer t0k");
    return client->Do(request);
  }

  Recorder state;
};

TEST_F(CurlHandles, GoBackToThePoolReset) {
  const auto client = NewCurlHTTPClient(kStandIn);
  for (int i = 0; i < 3; ++i) {
    auto [response, err] = Get(client);
    ASSERT_FALSE(err) << err.Error();
    ASSERT_TRUE(response);
    std::lock_guard lock(state.mu);
    EXPECT_EQ(state.handles.size(), 1U) << "the idle handle is reused";
    for (const auto& [handle, options] : state.unreset) {
      EXPECT_TRUE(options.empty()) << options.size() << " options still point into request " << i;
    }
  }
  EXPECT_EQ(state.performs, 3);
}

TEST_F(CurlHandles, ARefusedSafetyOptionFailsTheRequestUnsent) {
  const std::pair<CURLoption, const char*> cases[] = {
      {CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR"},
      {CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION"},
      {CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER"},
      {CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST"},
      {CURLOPT_PROXY, "CURLOPT_PROXY"},
      {CURLOPT_PREREQFUNCTION, "CURLOPT_PREREQFUNCTION"},
      {CURLOPT_PREREQDATA, "CURLOPT_PREREQDATA"},
  };
  const auto client = NewCurlHTTPClient(kStandIn);
  for (const auto& [option, name] : cases) {
    state.refuse = option;
    auto [response, err] = Get(client);
    EXPECT_FALSE(response) << name;
    EXPECT_EQ(err.Error(), std::string(R"(Get "http://127.0.0.1:9/api/": libcurl refused )") + name + ": unknown option");
  }
  std::lock_guard lock(state.mu);
  EXPECT_EQ(state.performs, 0);
  for (const auto& [handle, options] : state.unreset) EXPECT_TRUE(options.empty());
}

}  // namespace
