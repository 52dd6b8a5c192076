/*
 * Launches programs by fork and reads their memory and CPU figures by pid, from /proc and the
 * process's CPU clock. The pid that Start or StartSleeper returns stays a child of the bench until
 * WaitForExit or Stop reaps it, so readings have to come before either. Traces travel through a
 * descriptor that the child writes and ReadAll reads back.
 */
#include "bench/process_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench/x_watch.h"

extern char** environ;

namespace bench {

Started Start(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv, int keepFd) {
  // The child writes its clock reading to shared memory, so that no system
  // call lies between the reading and the exec; a close-on-exec pipe tells
  // the bench when the exec has happened.
  void* page = mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return {};
  auto* execNs = static_cast<std::int64_t*>(page);
  int execPipe[2];
  if (pipe2(execPipe, O_CLOEXEC) != 0) return {};

  // Built before the fork, so the child has nothing to allocate. envp and argv point into env and
  // args, which must not change once the pointers are taken.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  Started started;
  started.pid = fork();
  if (started.pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Clearing the descriptor flags drops close-on-exec, which MakeTraceFile sets; done in the
    // child, it leaves the bench's own descriptor as it was.
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    *execNs = NowNs();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With the bench's own write end open, the read below would never see end of file. Nothing is
  // written: read returns 0 once the exec, or _exit after a failed one, closes the child's end.
  close(execPipe[1]);
  char byte;
  while (read(execPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(execPipe[0]);
  started.execNs = *execNs;
  munmap(page, sizeof(std::int64_t));
  return started;
}

std::int64_t WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return NowNs();
}

void Stop(pid_t pid) {
  // kill takes 0 and -1 as a group or every process it may signal; -1 is the pid of a default
  // Started.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // "VmRSS:   5120 kB" gives 5120: strtol skips the blanks and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The process's CPU clock counts its threads that have ended too (SDL's
// audio thread ends when the device is let go), where the sum over the
// threads still there would go back.
std::int64_t CpuNs(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return Sched(pid).ran;
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

SchedNs Sched(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return {};
  // Counted from zero, so that -1 is left to mean the task directory could not be opened.
  SchedNs total{0, 0};
  while (dirent* d = readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + d->d_name + "/schedstat");
    long long ran = 0, waited = 0;
    if (stat >> ran >> waited) total.ran += ran, total.waited += waited;
  }
  closedir(dir);
  return total;
}

int MakeTraceFile() { return memfd_create("tictactoe-trace", MFD_CLOEXEC); }

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  // pread takes its own offset, so the file position shared with a writing child does not matter.
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

pid_t StartSleeper(int traceFd, int intervalMs, int durationMs) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child touches nothing of the parent's (its X connection included).
  const std::int64_t interval = std::int64_t{intervalMs} * 1'000'000;
  const std::int64_t start = NowNs(), end = start + std::int64_t{durationMs} * 1'000'000;
  std::string trace;
  // Due times step from the start, not from the last wake-up, so lateness does not add up; 50 ms
  // over 1000 ms gives 20 lines.
  for (std::int64_t due = start + interval; due <= end; due += interval) {
    for (std::int64_t now = NowNs(); now < due; now = NowNs()) {
      const timespec wait{static_cast<time_t>((due - now) / 1'000'000'000),
                          static_cast<long>((due - now) % 1'000'000'000)};
      ppoll(nullptr, 0, &wait, nullptr);
    }
    char line[96];
    std::snprintf(line, sizeof line, "%lld %d Machine.Sleeper %lld\n", static_cast<long long>(NowNs()), intervalMs,
                  static_cast<long long>(due / 1000));
    trace += line;
  }
  [[maybe_unused]] const ssize_t written = write(traceFd, trace.data(), trace.size());
  // _exit skips the exit handlers and stdio buffers inherited from the bench.
  _exit(0);
}

}  // namespace bench
