/*
 * Starts child processes for the tests and collects their output, either in one step with Run or
 * over time through a Process object. Both go through Spawn, which gives the child its own process
 * group, an empty standard input and a pipe for each output stream. Run reads both pipes until
 * they close or the time is up, then reaps the child. Process leaves the child running and keeps
 * its exit status once reaped, because a child can be waited for only once. Temporary directories
 * and a lookup in /proc complete the helpers.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the given strings, which must stay alive and unchanged while the array is
// in use. The closing null marks the end for posix_spawnp.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

int Spawn(const std::vector<std::string>& argv_in, const Environment& env, const std::filesystem::path& cwd,
          int* out_fd, int* err_fd) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps both pipes' own descriptors out of the started program. The copies made by
  // dup2 on 1 and 2 do not inherit the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A process group of its own, so that a kill reaches its children too.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's pid, which is why kill can later be given
  // the negative pid.
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<std::string> argv = argv_in;
  std::vector<std::string> envs = env.Entries();
  auto cargv = CStrings(argv);
  auto cenv = CStrings(envs);
  pid_t pid = -1;
  // The result is an error number and errno is not used, so rc is what goes to strerror below.
  int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must give up its write ends, or reading would never reach the end of the output
  // after the child exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  *out_fd = out_pipe[0];
  *err_fd = err_pipe[0];
  return pid;
}

// True means that reading may go on, also after an interruption or when no data is there yet.
// False means end of output or a real error.
bool ReadSome(int fd, std::string& into) {
  char buf[65536];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// A child ended by a signal has no exit code and gives -1.
int DecodeStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

Environment Environment::Inherit() {
  Environment env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    // The split is at the first equals sign, so a value may contain more of them: "A=b=c" gives
    // the name "A" and the value "b=c".
    if (eq != std::string::npos) env.vars_[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

Environment& Environment::Set(const std::string& name, const std::string& value) {
  vars_[name] = value;
  return *this;
}

Environment& Environment::Unset(const std::string& name) {
  vars_.erase(name);
  return *this;
}

std::vector<std::string> Environment::Entries() const {
  std::vector<std::string> out;
  out.reserve(vars_.size());
  for (const auto& [k, v] : vars_) out.emplace_back(k).append("=").append(v);
  return out;
}

RunResult Run(const std::vector<std::string>& argv, const Environment& env, const std::filesystem::path& cwd,
              std::chrono::seconds timeout) {
  int out_fd = -1;
  int err_fd = -1;
  pid_t pid = Spawn(argv, env, cwd, &out_fd, &err_fd);
  RunResult result;
  auto deadline = Clock::now() + timeout;
  bool out_open = true;
  bool err_open = true;
  bool timed_out = false;
  // Both pipes are read in the same loop, because a child blocks once a pipe it writes to is full.
  // The loop ends when both are closed, so a grandchild that holds one open keeps it going until
  // the deadline.
  while (out_open || err_open) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      // The negative pid reaches the whole group, so helpers started by the child die with it.
      kill(-pid, SIGKILL);
      break;
    }
    // poll skips an entry with a negative descriptor, so a closed stream no longer wakes the loop.
    pollfd fds[2] = {{out_open ? out_fd : -1, POLLIN, 0}, {err_open ? err_fd : -1, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(std::min<long>(left.count(), 1000))) < 0 && errno != EINTR) break;
    // A hang-up can arrive with data still in the pipe, so it leads to a read too, and only the
    // read decides that the stream has ended.
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) out_open = ReadSome(out_fd, result.out);
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) err_open = ReadSome(err_fd, result.err);
  }
  close(out_fd);
  close(err_fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = timed_out ? -1 : DecodeStatus(status);
  return result;
}

Process::Process(const std::vector<std::string>& argv, const Environment& env, const std::filesystem::path& cwd) {
  pid_ = Spawn(argv, env, cwd, &out_, &err_);
  // DrainStderr reads until nothing is left, and without this flag it would block while the child
  // runs.
  fcntl(err_, F_SETFL, fcntl(err_, F_GETFL) | O_NONBLOCK);
}

Process::~Process() {
  // A child not yet reaped is killed with its group and waited for, so no zombie stays behind.
  if (!status_ && pid_ > 0) {
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

// Returns the next line without its newline. Text after it stays in the buffer for the next call,
// as does an unfinished line when the time runs out or the output ends.
std::optional<std::string> Process::ReadLine(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (true) {
    auto nl = out_buf_.find('\n');
    if (nl != std::string::npos) {
      std::string line = out_buf_.substr(0, nl);
      out_buf_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{out_, POLLIN, 0};
    int rc = poll(&fd, 1, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return std::nullopt;
    if (!ReadSome(out_, out_buf_)) return std::nullopt;
  }
}

std::string Process::DrainStderr() {
  std::string out;
  while (true) {
    char buf[65536];
    ssize_t n = read(err_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void Process::Signal(int sig) const {
  if (pid_ > 0) kill(pid_, sig);
}

void Process::SignalGroup(int sig) const {
  if (pid_ > 0) kill(-pid_, sig);
}

// Polls every five milliseconds. The result -1 stands for a timeout as well as for death by a
// signal; Running tells the two apart.
int Process::Wait(std::chrono::milliseconds timeout) {
  if (status_) return DecodeStatus(*status_);
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = status;
      return DecodeStatus(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

bool Process::Running() {
  if (status_) return false;
  int status = 0;
  // This call reaps the child if it has exited, so the status must be kept for a later Wait.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in the string itself, so the path is taken from it
  // afterwards.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error code, removal reports a failure there instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream(path_ / name, std::ios::binary) << content;
}

std::vector<int> ProcessesNamed(const std::string& name) {
  std::vector<int> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    // Only the entries of /proc made up of digits are processes.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string c;
    std::getline(comm, c);
    // comm is cut at 15 characters.
    if (!c.empty() && name.compare(0, c.size(), c) == 0) {
      std::ifstream stat(entry.path() / "stat");
      std::string s;
      std::getline(stat, s);
      // The name in parentheses may itself contain a parenthesis, so the last one is taken. The
      // state letter follows after one space: in "7 (a)b) Z" it is the Z.
      auto close_paren = s.rfind(')');
      if (close_paren != std::string::npos && close_paren + 2 < s.size() && s[close_paren + 2] == 'Z') {
        continue;  // a zombie has exited already
      }
      pids.push_back(std::stoi(pid));
    }
  }
  return pids;
}

}  // namespace testsupport
