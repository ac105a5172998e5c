/*
 * Resolves libcurl's functions at run time and hands them out as one table of pointers. Load opens
 * the shared object, binds the symbols one after another and then runs the global initialisation;
 * a step that fails records its reason and skips the steps after it. LoadCurl keeps the outcome in
 * a static, so later callers share the same table or get the same reason.
 */
#include "quorvane/internal/curl_library.h"

#include <dlfcn.h>

namespace quorvane::internal {
namespace {

// `lib` is complete only when `ok` is true; otherwise `why` tells which step failed.
struct Loaded {
  CurlLibrary lib{};
  bool ok = false;
  std::string why;
};

// F is deduced from the table's field, whose type comes from curl's own header, so the cast gives
// the symbol its declared signature. A missing symbol leaves `out` as it was.
template <class F>
bool Bind(void* handle, const char* name, F& out, std::string& why) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    why = std::string("libcurl lacks ") + name;
    return false;
  }
  out = reinterpret_cast<F>(symbol);
  return true;
}

Loaded Load() {
  Loaded l;
  // The handle stays open for the life of the process.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror may return null, and a std::string must not be built from null.
    const char* err = dlerror();
    l.why = std::string("cannot load libcurl, which sends every request to the server (") +
            (err != nullptr ? err : "unknown error") + "): install libcurl 4 (on Debian the package libcurl4)";
    return l;
  }
  CurlLibrary& c = l.lib;
  decltype(&::curl_global_init) global_init = nullptr;
  // The chain stops at the first missing symbol, so `why` names that one and the fields after it
  // stay null.
  l.ok = Bind(handle, "curl_global_init", global_init, l.why) && Bind(handle, "curl_easy_init", c.easy_init, l.why) &&
         Bind(handle, "curl_easy_cleanup", c.easy_cleanup, l.why) &&
         Bind(handle, "curl_easy_reset", c.easy_reset, l.why) &&
         Bind(handle, "curl_easy_setopt", c.easy_setopt, l.why) &&
         Bind(handle, "curl_easy_perform", c.easy_perform, l.why) &&
         Bind(handle, "curl_easy_strerror", c.easy_strerror, l.why) &&
         Bind(handle, "curl_slist_append", c.slist_append, l.why) &&
         Bind(handle, "curl_slist_free_all", c.slist_free_all, l.why) &&
         Bind(handle, "curl_share_init", c.share_init, l.why) &&
         Bind(handle, "curl_share_cleanup", c.share_cleanup, l.why) &&
         Bind(handle, "curl_share_setopt", c.share_setopt, l.why) &&
         Bind(handle, "curl_version_info", c.version_info, l.why) &&
         Bind(handle, "curl_multi_init", c.multi_init, l.why) &&
         Bind(handle, "curl_multi_cleanup", c.multi_cleanup, l.why) &&
         Bind(handle, "curl_multi_setopt", c.multi_setopt, l.why) &&
         Bind(handle, "curl_multi_add_handle", c.multi_add_handle, l.why) &&
         Bind(handle, "curl_multi_remove_handle", c.multi_remove_handle, l.why) &&
         Bind(handle, "curl_multi_perform", c.multi_perform, l.why) &&
         Bind(handle, "curl_multi_poll", c.multi_poll, l.why) &&
         Bind(handle, "curl_multi_wakeup", c.multi_wakeup, l.why) &&
         Bind(handle, "curl_multi_info_read", c.multi_info_read, l.why);
  // `ok` is tested first because global_init is still null when its binding failed.
  if (l.ok && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.ok = false;
    l.why = "libcurl failed to initialise";
  }
  return l;
}

}  // namespace

const CurlLibrary* LoadCurl(std::string& why) {
  // Initialised once, even when several threads call at the same time. A failed load is kept too
  // and not tried again. The returned pointer points into this object.
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    why = loaded.why;
    return nullptr;
  }
  return &loaded.lib;
}

}  // namespace quorvane::internal
