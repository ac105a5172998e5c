// The HTTP client's use of libcurl, seen through a stand-in library that
// records the options set on each handle: handles go back to the pool reset,
// a refused safety option fails the request unsent, and the authorities are
// read only for a connection that verifies a peer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "quorvane/http.h"
#include "quorvane/internal/curl_client.h"
#include "quorvane/internal/curl_library.h"
#include "tests/support/process.h"

namespace {

using namespace quorvane;
using namespace quorvane::internal;

// The stand-in's state: functions handed to the client cannot capture.
struct Recorder {
  std::mutex mu;
  std::deque<int> handles;                        // their addresses are the handles
  std::map<CURL*, std::set<CURLoption>> unreset;  // options set since the last reset
  CURLoption refuse{};                            // the option to refuse; none by default
  std::map<CURLoption, std::string> texts;        // the last text value of each option
  int performs = 0;                               // transfers carried out
  int easyPerforms = 0;                           // of which on the caller's thread
  std::vector<CURL*> added;                       // transfers handed to the multi handle, not yet ended
  std::deque<CURL*> ended;                        // ended, not yet read
  std::deque<int> multis;                         // their addresses are the multi handles
  std::set<CURLM*> woken;                         // woken, and not yet polled since
  CURLMcode multiFails = CURLM_OK;                // what MultiPerform answers; it ends nothing unless OK
  std::condition_variable wake;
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
// The stand-in has curl_easy_setopt's signature and reads its argument as
// libcurl does, after the enumeration, which clang flags.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
CURLcode EasySetopt(CURL* h, CURLoption option, ...) {
  std::lock_guard lock(recorder->mu);
  if (option == recorder->refuse) return CURLE_UNKNOWN_OPTION;
  recorder->unreset[h].insert(option);
  if (option / 10000 == CURLOPTTYPE_STRINGPOINT / 10000) {
    va_list args;
    va_start(args, option);
    const char* text = va_arg(args, const char*);
    va_end(args);
    recorder->texts[option] = text != nullptr ? text : "(null)";
  }
  return CURLE_OK;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
CURLcode EasyPerform(CURL*) {
  std::lock_guard lock(recorder->mu);
  ++recorder->performs;
  ++recorder->easyPerforms;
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
// Every transfer ends as soon as it is added, with CURLE_OK.
CURLM* MultiInit() {
  std::lock_guard lock(recorder->mu);
  return &recorder->multis.emplace_back();
}
CURLMcode MultiCleanup(CURLM*) { return CURLM_OK; }
CURLMcode MultiSetopt(CURLM*, CURLMoption, ...) { return CURLM_OK; }
CURLMcode MultiAddHandle(CURLM*, CURL* h) {
  std::lock_guard lock(recorder->mu);
  ++recorder->performs;
  recorder->added.push_back(h);
  return CURLM_OK;
}
CURLMcode MultiRemoveHandle(CURLM*, CURL*) { return CURLM_OK; }
CURLMcode MultiPerform(CURLM*, int* running) {
  std::lock_guard lock(recorder->mu);
  if (recorder->multiFails != CURLM_OK) return recorder->multiFails;
  recorder->ended.insert(recorder->ended.end(), recorder->added.begin(), recorder->added.end());
  recorder->added.clear();
  *running = 0;
  return CURLM_OK;
}
CURLMcode MultiPoll(CURLM* m, curl_waitfd*, unsigned, int timeout_ms, int*) {
  std::unique_lock lock(recorder->mu);
  recorder->wake.wait_for(lock, std::chrono::milliseconds(timeout_ms), [m] { return recorder->woken.count(m) != 0; });
  recorder->woken.erase(m);
  return CURLM_OK;
}
CURLMcode MultiWakeup(CURLM* m) {
  std::lock_guard lock(recorder->mu);
  recorder->woken.insert(m);
  recorder->wake.notify_all();
  return CURLM_OK;
}
CURLMsg* MultiInfoRead(CURLM*, int* queued) {
  static thread_local CURLMsg msg{};
  std::lock_guard lock(recorder->mu);
  *queued = 0;
  if (recorder->ended.empty()) return nullptr;
  msg.msg = CURLMSG_DONE;
  msg.easy_handle = recorder->ended.front();
  msg.data.result = CURLE_OK;
  recorder->ended.pop_front();
  return &msg;
}

const CurlLibrary kStandIn{EasyInit,    EasyCleanup,  EasyReset,    EasySetopt,     EasyPerform,       EasyStrerror,
                           SlistAppend, SlistFreeAll, ShareInit,    ShareCleanup,   ShareSetopt,       VersionInfo,
                           MultiInit,   MultiCleanup, MultiSetopt,  MultiAddHandle, MultiRemoveHandle, MultiPerform,
                           MultiPoll,   MultiWakeup,  MultiInfoRead};

class CurlHandles : public ::testing::Test {
 protected:
  void SetUp() override { recorder = &state; }
  void TearDown() override { recorder = nullptr; }

  // A GET to a loopback address, through a new client over the stand-in.
  std::pair<std::shared_ptr<HTTPResponse>, error> Get(const std::shared_ptr<HTTPClient>& client,
                                                      const std::string& url = "http://127.0.0.1:9/api/") {
    HTTPRequest request{"GET", ParseURL(url).first, Header(), std::nullopt, Context::Background()};
    request.Header.Set("Authorization", "Bearer t0k");
    return client->Do(request);
  }

  Recorder state;
};

TEST_F(CurlHandles, GoBackToThePoolReset) {
  const auto client = NewCurlHTTPClient(&kStandIn);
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
  const auto client = NewCurlHTTPClient(&kStandIn);
  for (const auto& [option, name] : cases) {
    state.refuse = option;
    auto [response, err] = Get(client);
    EXPECT_FALSE(response) << name;
    EXPECT_EQ(err.Error(),
              std::string(R"(Get "http://127.0.0.1:9/api/": libcurl refused )") + name + ": unknown option");
  }
  std::lock_guard lock(state.mu);
  EXPECT_EQ(state.performs, 0);
  for (const auto& [handle, options] : state.unreset) EXPECT_TRUE(options.empty());
}

}  // namespace

namespace {

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// The authorities are read at the first request that verifies a peer (an
// https URL or an https proxy), once; only such requests name their file,
// and only a request through an https proxy names it for the proxy. They go
// to the shared transfer loop, plain http ones run on the caller's thread.
TEST_F(CurlHandles, AuthoritiesAreReadOnlyForAPeerToVerifyAndOnce) {
  const std::string cert = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  testsupport::TempDir dir;
  dir.Write("bundle.pem", cert);
  setenv("SSL_CERT_FILE", (dir.Path() / "bundle.pem").c_str(), 1);
  setenv("SSL_CERT_DIR", dir.Path().c_str(), 1);  // the bundle again, under its own name
  unsetenv("HTTPS_PROXY");
  unsetenv("https_proxy");
  const auto client = NewCurlHTTPClient(&kStandIn);
  ASSERT_FALSE(Get(client).second);
  EXPECT_EQ(state.texts.count(CURLOPT_CAINFO), 0U) << "named for plain http";
  EXPECT_EQ(state.easyPerforms, 1);

  ASSERT_FALSE(Get(client, "https://127.0.0.1:9/api/").second);
  const std::string path = state.texts[CURLOPT_CAINFO];
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(state.texts[CURLOPT_CAPATH], "(null)");
  EXPECT_EQ(SizeOf(path), cert.size()) << "the certificate once";
  EXPECT_EQ(state.performs, 2);
  EXPECT_EQ(state.easyPerforms, 1) << "an https request on the caller's thread";
  EXPECT_EQ(state.texts.count(CURLOPT_PROXY_CAINFO), 0U) << "set without a proxy";

  dir.Write("bundle.pem", cert + cert);
  setenv("HTTPS_PROXY", "https://proxy.invalid:3128", 1);
  const auto proxied = NewCurlHTTPClient(&kStandIn);
  ASSERT_FALSE(Get(proxied, "https://quorvane.invalid/api/").second);
  unsetenv("HTTPS_PROXY");
  unsetenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_DIR");
  EXPECT_EQ(state.texts[CURLOPT_PROXY_CAINFO], state.texts[CURLOPT_CAINFO]);
  EXPECT_EQ(state.texts[CURLOPT_PROXY_CAPATH], "(null)");
  EXPECT_EQ(SizeOf(state.texts[CURLOPT_CAINFO]), cert.size());
  EXPECT_EQ(state.easyPerforms, 1) << "a request through an https proxy on the caller's thread";
}

// A multi handle that fails ends the transfers it carries with an error;
// their callers do not wait for ever.
TEST_F(CurlHandles, AFailingTransferLoopEndsItsTransfers) {
  {
    std::lock_guard lock(state.mu);
    state.multiFails = CURLM_OUT_OF_MEMORY;
  }
  testsupport::TempDir dir;
  dir.Write("bundle.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  setenv("SSL_CERT_FILE", (dir.Path() / "bundle.pem").c_str(), 1);
  const auto client = NewCurlHTTPClient(&kStandIn);
  auto [response, err] = Get(client, "https://127.0.0.1:9/api/");
  unsetenv("SSL_CERT_FILE");
  EXPECT_FALSE(response);
  EXPECT_EQ(err.Error(), R"(Get "https://127.0.0.1:9/api/": other)");
}

}  // namespace
