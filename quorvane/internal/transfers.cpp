#include "quorvane/internal/transfers.h"

#include <unordered_map>

namespace quorvane::internal {

namespace {

// Idle connections kept for the next requests. libcurl's default keeps four
// per transfer in progress, so the end of a burst of requests would close
// the connections that the next burst opens again. 64 is as many as the call
// threads that the plug-in keeps, and more than the requests at once that
// Terraform's -parallelism (10 unless told otherwise) brings.
constexpr long kIdleConnections = 64;

}  // namespace

TransferLoop::TransferLoop(const CurlLibrary& lib) : lib_(lib), multi_(lib.multi_init(), lib.multi_cleanup) {
  if (multi_) lib_.multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, kIdleConnections);
}

TransferLoop::~TransferLoop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  if (thread_.joinable()) {
    lib_.multi_wakeup(multi_.get());
    thread_.join();
  }
}

CURLcode TransferLoop::Perform(CURL* easy) {
  if (!multi_) return CURLE_OUT_OF_MEMORY;
  Waiting waiting(easy);
  {
    std::lock_guard lock(mu_);
    if (!thread_.joinable()) thread_ = std::thread(&TransferLoop::Run, this);
    arriving_.push_back(&waiting);
  }
  lib_.multi_wakeup(multi_.get());
  std::unique_lock lock(mu_);
  waiting.cv.wait(lock, [&] { return waiting.ended; });
  return waiting.result;
}

void TransferLoop::End(Waiting& waiting, CURLcode result) {
  std::lock_guard lock(mu_);
  waiting.result = result;
  waiting.ended = true;
  waiting.cv.notify_one();
}

void TransferLoop::Run() {
  CURLM* multi = multi_.get();
  std::unordered_map<CURL*, Waiting*> running;
  std::vector<Waiting*> added;
  // A multi handle that fails (out of memory) ends what it carries, which
  // would otherwise wait for ever.
  auto failAll = [&] {
    for (const auto& [easy, w] : running) {
      lib_.multi_remove_handle(multi, easy);
      End(*w, CURLE_OUT_OF_MEMORY);
    }
    running.clear();
  };
  for (;;) {
    {
      std::lock_guard lock(mu_);
      if (stopping_ && running.empty() && arriving_.empty()) return;
      added.swap(arriving_);
    }
    for (Waiting* w : added) {
      if (lib_.multi_add_handle(multi, w->easy) != CURLM_OK) {
        End(*w, CURLE_FAILED_INIT);
        continue;
      }
      running.emplace(w->easy, w);
    }
    added.clear();
    int active = 0;
    if (lib_.multi_perform(multi, &active) != CURLM_OK) failAll();
    int queued = 0;
    while (const CURLMsg* msg = lib_.multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode result = msg->data.result;
      lib_.multi_remove_handle(multi, easy);
      const auto it = running.find(easy);
      if (it == running.end()) continue;
      End(*it->second, result);
      running.erase(it);
    }
    // libcurl shortens the wait to its own next time-out; a new transfer
    // or the stop wakes it at once.
    if (lib_.multi_poll(multi, nullptr, 0, 60'000, nullptr) != CURLM_OK) failAll();
  }
}

}  // namespace quorvane::internal
