// The one thread that carries every transfer of an HTTP client, on one
// libcurl multi handle: its connections, DNS answers and CA cache are the
// client's, not each easy handle's. curl_easy_perform gives each handle a
// multi handle of its own, so each handle that connected over TLS parsed
// the authorities again: 50 handles at -parallelism=50.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "quorvane/curl_library.h"

namespace quorvane {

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
  struct Waiting {
    CURL* easy;
    CURLcode result = CURLE_OK;
    std::binary_semaphore ended{0};
  };
  void Run();

  const CurlLibrary& lib_;
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_;
  std::mutex mu_;
  std::vector<Waiting*> arriving_;  // handed over, not yet added
  bool stopping_ = false;
  std::thread thread_;  // started by the first transfer
};

}  // namespace quorvane
