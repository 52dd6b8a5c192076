#pragma once
// Starting a program under test and reading what the kernel knows of it:
// the moment just before its exec, its resident memory and the CPU time of
// all its threads.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Started {
  pid_t pid = -1;
  std::int64_t execNs = 0;  // CLOCK_MONOTONIC in the child just before exec
};

// Runs `command` (a full path and its arguments) with the bench's environment
// plus `extraEnv` ("NAME=value"); its output goes nowhere. `keepFd` (if not
// -1) stays open in the program.
Started Start(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv, int keepFd);

// Waits for the program to end; returns the time it was seen to end.
std::int64_t WaitForExit(pid_t pid);
// Ends a program that is still running (after a failed measurement).
void Stop(pid_t pid);

// Resident memory in kB (VmRSS), or -1.
long ResidentKb(pid_t pid);
// From the scheduler's own accounting (finer than clock ticks), summed over
// all the process's threads, in ns: time run on a CPU, and time spent ready
// to run but waiting for a CPU (what other programs on a busy machine cost).
struct SchedNs {
  std::int64_t ran = -1, waited = -1;
};
SchedNs Sched(pid_t pid);
// CPU time of the whole process, ended threads included, in ns.
std::int64_t CpuNs(pid_t pid);

// A file the program writes its timer trace to; it lives in memory only.
int MakeTraceFile();
std::string ReadAll(int fd);

// The machine's own wake-up: a child process that does nothing but sleep
// (ppoll to absolute CLOCK_MONOTONIC times) on an `intervalMs` schedule for
// `durationMs`, writing each wake-up to `traceFd` as the game writes its
// ticks ("Machine.Sleeper"). What the game's timers cannot do better than.
pid_t StartSleeper(int traceFd, int intervalMs, int durationMs);

}  // namespace bench
