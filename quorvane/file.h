// Open files handed to or returned by operations: uploads that an operation
// reads to their end and closes, and downloads kept in temporary files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "quorvane/error.h"

namespace quorvane {

class File {
 public:
  // Opens an existing file for reading.
  static std::pair<std::shared_ptr<File>, error> Open(const std::string& path);
  // Creates a new file, readable and writable by its owner only, in the
  // system's temporary directory; its name begins with `prefix`.
  static std::pair<std::shared_ptr<File>, error> CreateTemp(std::string_view prefix);

  // Closes the file's stream when it goes.
  struct Closer {
    void operator()(std::FILE* fp) const { std::fclose(fp); }
  };
  using Stream = std::unique_ptr<std::FILE, Closer>;
  // Made by Open and CreateTemp only.
  class PassKey {
    friend class File;
    PassKey() = default;
  };
  File(PassKey, Stream fp, std::string name) : fp_(std::move(fp)), name_(std::move(name)) {}

  // The name the file was opened under.
  [[nodiscard]] const std::string& Name() const { return name_; }
  // Reads from the current position to the end.
  std::pair<std::string, error> ReadAll();
  error Write(std::string_view bytes);
  error Rewind();
  // Closes the file; closing it again does nothing. Otherwise the file is
  // closed when the last reference to it goes.
  error Close();

 private:
  Stream fp_;
  std::string name_;
};

}  // namespace quorvane
