// The one thread that carries the TLS transfers of an HTTP client, on one
// libcurl multi handle: their connections, TLS sessions and CA cache are
// the client's, not each easy handle's. curl_easy_perform would give each
// handle a multi handle of its own, and each handle that connects over TLS
// would parse the authorities again (trust.h), 50 times at -parallelism=50.
// Plain http transfers stay on their callers' threads: they have no
// authorities to share, and on one thread each would wait for the others
// (3 to 10 times as long per request with 10 to 50 at once on a busy
// machine).
#pragma once

#include <curl/curl.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quorvane/internal/curl_library.h"

namespace quorvane::internal {

class TransferLoop {
 public:
  explicit TransferLoop(const CurlLibrary& lib);
  TransferLoop(const TransferLoop&) = delete;
  TransferLoop& operator=(const TransferLoop&) = delete;
  // No transfer may be in flight; the thread ends.
  ~TransferLoop();

  // Carries the transfer that `easy` is set up for to its end, as
  // curl_easy_perform would; its callbacks run on the loop's thread. Safe
  // for concurrent use, each caller with a handle of its own.
  CURLcode Perform(CURL* easy);

 private:
  // A caller's transfer, on its stack until it has ended.
  struct Waiting {
    explicit Waiting(CURL* e) : easy(e) {}
    CURL* easy;
    CURLcode result = CURLE_OK;
    bool ended = false;  // under mu_
    // Notified under mu_: the caller cannot have returned before that.
    std::condition_variable cv;
  };
  void Run();
  // Hands the result to the caller, who may return once mu_ is released.
  void End(Waiting& waiting, CURLcode result);

  const CurlLibrary& lib_;
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_;
  std::mutex mu_;
  std::vector<Waiting*> arriving_;  // handed over, not yet added
  bool stopping_ = false;
  std::thread thread_;  // started by the first transfer
};

}  // namespace quorvane::internal
