/*
 * Wraps a stdio stream as a shared File and turns failures into error values. Open and CreateTemp
 * make a File only once they hold a stream; Close empties fp_, after which reading, writing and
 * rewinding report a closed file. Reads and writes share one position, so written content needs a
 * Rewind before ReadAll returns it.
 */
#include "quorvane/file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quorvane {

namespace {

error FileError(const char* op, const std::string& name) {
  return NewError(std::string(op) + " " + name + ": " + std::strerror(errno));
}

}  // namespace

std::pair<std::shared_ptr<File>, error> File::Open(const std::string& path) {
  Stream fp(std::fopen(path.c_str(), "rb"));
  if (fp == nullptr) return {nullptr, FileError("open", path)};
  return {std::make_shared<File>(PassKey(), std::move(fp), path), error()};
}

std::pair<std::shared_ptr<File>, error> File::CreateTemp(std::string_view prefix) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string pattern = (dir / (std::string(prefix) + "XXXXXX")).string();
  // mkstemp overwrites the six X's in place, so it needs a writable, null-terminated copy;
  // afterwards name holds the real path.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return {nullptr, FileError("open", pattern)};
  Stream fp(fdopen(fd, "w+b"));
  if (fp == nullptr) {
    ::close(fd);
    return {nullptr, FileError("open", name.data())};
  }
  return {std::make_shared<File>(PassKey(), std::move(fp), name.data()), error()};
}

std::pair<std::string, error> File::ReadAll() {
  if (fp_ == nullptr) return {std::string(), NewError("read " + name_ + ": file already closed")};
  std::string out;
  char buf[65536];
  while (true) {
    const size_t n = std::fread(buf, 1, sizeof buf, fp_.get());
    out.append(buf, n);
    // A short count means end or failure, which ferror tells apart below. A file of exactly 65536
    // bytes takes a second read that returns 0.
    if (n < sizeof buf) break;
  }
  if (std::ferror(fp_.get())) return {std::move(out), FileError("read", name_)};
  return {std::move(out), error()};
}

error File::Write(std::string_view bytes) {
  if (fp_ == nullptr) return NewError("write " + name_ + ": file already closed");
  // The stream buffers, so a full disk may show only at Rewind or Close.
  if (std::fwrite(bytes.data(), 1, bytes.size(), fp_.get()) != bytes.size()) return FileError("write", name_);
  return {};
}

error File::Rewind() {
  if (fp_ == nullptr) return NewError("seek " + name_ + ": file already closed");
  if (std::fflush(fp_.get()) != 0 || std::fseek(fp_.get(), 0, SEEK_SET) != 0) return FileError("seek", name_);
  return {};
}

error File::Close() {
  if (fp_ == nullptr) return {};
  // release() empties fp_ even when fclose fails, so the stream is never closed twice.
  if (std::fclose(fp_.release()) != 0) return FileError("close", name_);
  return {};
}

}  // namespace quorvane
