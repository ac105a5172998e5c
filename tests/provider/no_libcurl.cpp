// Preloaded into the plug-in (LD_PRELOAD), this library makes a machine
// without libcurl: dlopen of "libcurl.so.4" fails as the loader fails for a
// missing file; every other dlopen is the C library's.
#include <dlfcn.h>

#include <cstring>

namespace {
// What the next dlerror() says; set by a refused dlopen. Only the plug-in's
// one load of libcurl reads it.
const char* refused = nullptr;

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" void* dlopen(const char* file, int mode) {
  if (file != nullptr && std::strcmp(file, "libcurl.so.4") == 0) {
    refused = "libcurl.so.4: cannot open shared object file: No such file or directory";
    return nullptr;
  }
  static const auto next = Next<void* (*)(const char*, int)>("dlopen");
  return next(file, mode);
}

extern "C" char* dlerror() {
  if (refused != nullptr) {
    const char* text = refused;
    refused = nullptr;
    return const_cast<char*>(text);
  }
  static const auto next = Next<char* (*)()>("dlerror");
  return next();
}
