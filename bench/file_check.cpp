/*
 * Rebuilds whole calls from the lines of an strace log, then judges each by its name, arguments
 * and result. A path in a call is matched against an ordered table of kinds and filed as seen or
 * absent, or the call's line is recorded as a failure. The program's own path is learnt from the
 * first execve, so the log's order matters. `full` is written while the calls are judged,
 * `summary` once the sets, notes and failures are complete.
 */
#include "bench/file_check.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <vector>

namespace bench {

namespace {

struct Kind {
  const char* name;
  std::vector<std::string> prefixes;  // "~" stands for $HOME
  bool fails = false;
};

// A bus's socket, as the environment variable `name` gives its address
// ("unix:path=" or "unix:abstract=", the latter as strace shows it, with an @).
std::vector<std::string> BusSockets(const char* name) {
  const char* address = std::getenv(name);
  std::vector<std::string> sockets;
  // An unset variable leaves its kind with no prefixes, so that kind matches nothing.
  if (!address) return sockets;
  const std::string all = address;
  // "unix:path=/run/user/1000/bus,guid=ab" gives "/run/user/1000/bus". With no comma or semicolon
  // the path runs to the end, since npos less `from` is still at least the length of the rest.
  for (const char* key : {"unix:path=", "unix:abstract="}) {
    const std::size_t at = all.find(key);
    if (at == std::string::npos) continue;
    const std::size_t from = at + std::string(key).size();
    const std::string path = all.substr(from, all.find_first_of(",;", from) - from);
    sockets.push_back(std::string(key) == "unix:abstract=" ? "@" + path : path);
  }
  return sockets;
}

// First match wins, so the narrower kinds come first.
std::vector<Kind> Kinds() {
  // A session bus socket under /run/user/ would otherwise count as PulseAudio's, and
  // /usr/lib/locale/ as shared libraries. The last entry has no prefixes and must stay last:
  // CheckFiles takes it by kinds.back() for a few directories matched by exact name.
  return {
      {"session bus: asked whether the desktop's accessibility is on", BusSockets("DBUS_SESSION_BUS_ADDRESS")},
      {"accessibility bus (accessibility on, bench/run --accessibility)", BusSockets("BENCH_ACCESSIBILITY_BUS")},
      {"locale, text conversion and compose tables (libc, Xlib)",
       {"/usr/lib/locale/", "/usr/share/locale/", "/usr/lib/x86_64-linux-gnu/gconv/", "/usr/share/X11/locale/",
        "~/.XCompose", "/var/cache/libx11/"}},
      {"shared libraries", {"/etc/ld.so.", "/lib/", "/lib64/", "/usr/lib/", "/usr/local/lib/"}},
      {"X server: socket, authority, resources",
       {"/tmp/.X11-unix/", "@/tmp/.X11-unix/", "~/.Xauthority", "~/.Xdefaults", "/etc/X11/", "/usr/share/X11/"}},
      {"cursor theme (libXcursor)", {"/usr/share/icons/", "~/.icons/", "~/.local/share/icons/", "/usr/share/pixmaps/"}},
      {"sound: ALSA configuration and devices",
       {"/usr/share/alsa/", "/etc/alsa/", "/etc/asound.conf", "/usr/etc/alsa/", "/usr/etc/asound.conf", "~/.asoundrc",
        "~/.config/alsa/", "/var/lib/alsa/", "/dev/snd", "/dev/aload"}},
      {"sound: PulseAudio / PipeWire client",
       {"/etc/pulse/", "~/.config/pulse", "~/.pulse", "/var/run/pulse/", "/run/pulse/", "/tmp/pulse-", "/run/user/",
        "/etc/machine-id", "/var/lib/dbus/machine-id", "/dev/shm/", "~/.config/pipewire/", "/etc/pipewire/",
        "/usr/share/pipewire/", "/tmp/pipewire-"}},
      {"sound: the user's name and the system log, asked for by libpipewire",
       {"/etc/nsswitch.conf", "/etc/passwd", "/var/run/nscd/", "/run/nscd/", "/run/systemd/journal/"}},
      {"gamepads: /dev/input watched for pads, their event devices and capabilities (SDL, the game)",
       {"/dev/input", "/sys/class/input/", "/sys/devices/virtual/input/"}},
      {"kernel interfaces (/proc, /sys, /dev)", {"/proc/", "/sys/", "/dev/"}},
      {"SDL's check for WSL", {"/run/WSL"}},
      {"directories on the way to the above (realpath)", {}},
  };
}

std::string Expand(const std::string& prefix, const std::string& home) {
  return prefix.rfind("~", 0) == 0 ? home + prefix.substr(1) : prefix;
}

// Compares text, not directories: "/dev/snd" also covers "/dev/snd/seq", and "/tmp/pulse-"
// whatever follows the dash. An empty prefix matches every path.
bool Under(const std::string& path, const std::string& prefix) { return path.rfind(prefix, 0) == 0; }

// Calls that change the file system whatever their flags; open and openat are judged by their
// flags in CheckFiles.
const std::set<std::string> kWritingCalls = {"mkdir",     "mkdirat", "unlink",    "unlinkat", "rename", "renameat",
                                             "renameat2", "symlink", "symlinkat", "link",     "linkat", "chmod",
                                             "fchmodat",  "chown",   "fchownat",  "truncate", "creat",  "utimensat"};

}  // namespace

bool CheckFiles(const std::string& straceLog, const std::string& sourceDir, std::ostream& summary, std::ostream& full) {
  const char* homeEnv = std::getenv("HOME");
  const std::string home = homeEnv ? homeEnv : "/root";
  const std::vector<Kind> kinds = Kinds();
  std::map<std::string, std::set<std::string>> seen;    // kind -> paths
  std::map<std::string, std::set<std::string>> absent;  // kind -> paths that were not there
  std::vector<std::string> failures;
  std::string program;

  // "<pid> <call>(<arguments>) = <result>", or a call split around another
  // thread's line: "<call>(<arguments> <unfinished ...>" and "<... call resumed>",
  // joined below.
  const std::regex callRe(R"(^\d+\s+(\w+)\((.*)$)");
  // Group 1 is the @ that strace puts before an abstract socket's quote, group 2 the quoted text
  // with its escapes kept; joined, they read "@/tmp/.X11-unix/X0".
  const std::regex quotedRe(R"re((@?)"((?:[^"\\]|\\.)*)")re");
  const std::regex failedRe(R"(\)\s+= -1 )");
  const std::regex writeFlagsRe("O_WRONLY|O_RDWR|O_CREAT|O_TRUNC");
  const std::regex assetRe(R"(\.(gif|bmp|ico|wav|ttf)$)");
  const std::regex exeLinkRe(R"(/proc/(self|\d+)/exe)");
  // A call split around another thread's is judged once it is whole, with
  // its result: its first part waits for the "resumed" one of its thread.
  const std::regex unfinishedRe(R"(^(\d+)\s+(.*) <unfinished \.\.\.>$)");
  const std::regex resumedRe(R"(^(\d+)\s+<\.\.\. \w+ resumed>(.*)$)");
  std::map<std::string, std::string> unfinished;  // thread -> the call's first part
  std::vector<std::string> calls;
  {
    std::ifstream log(straceLog);
    for (std::string line; std::getline(log, line);) {
      std::smatch m;
      if (std::regex_match(line, m, unfinishedRe)) {
        unfinished[m[1]] = m[2];
      } else if (std::regex_match(line, m, resumedRe) && unfinished.count(m[1])) {
        // Thread 12's parts "openat(AT_FDCWD, "/a", O_RDONLY" and ") = 3" become "12
        // openat(AT_FDCWD, "/a", O_RDONLY) = 3", placed where the call ended.
        calls.push_back(m[1].str() + " " + unfinished[m[1]] + m[2].str());
        unfinished.erase(m[1]);
      } else {
        calls.push_back(line);
      }
    }
    // One never resumed (its thread ended) is judged as far as it goes.
    for (const auto& [thread, call] : unfinished) calls.push_back(thread + " " + call);
  }
  std::vector<std::string> notes;
  for (const std::string& line : calls) {
    std::smatch m;
    if (!std::regex_match(line, m, callRe)) continue;
    const std::string call = m[1];
    const std::string rest = m[2];
    const bool failed = std::regex_search(rest, failedRe);
    // Only these two errors file a path as absent; one refused for another reason, such as EACCES,
    // still counts as seen.
    const bool notThere = rest.find("ENOENT") != std::string::npos || rest.find("ENOTDIR") != std::string::npos;

    // The result is not consulted, so a failed attempt counts too.
    if (call == "bind" || call == "listen") {
      failures.push_back("listens: " + line);
      continue;
    }
    if ((call == "socket" || call == "connect") &&
        (rest.find("AF_INET") != std::string::npos || rest.find("AF_INET6") != std::string::npos)) {
      failures.push_back("network: " + line);
      continue;
    }
    // A call that failed changed nothing, so it is no write; its paths must still belong to a
    // kind.
    const bool writes = (kWritingCalls.count(call) && !failed) ||
                        ((call == "open" || call == "openat") && !failed && std::regex_search(rest, writeFlagsRe));
    const bool triedToCreate = kWritingCalls.count(call) && rest.find("EEXIST") != std::string::npos;
    // These calls name no path, so the entry is made by hand. The key must equal the kind's name
    // in Kinds(), or the summary, which goes through those names, would leave it out.
    if (call.rfind("shm", 0) == 0) seen["X server: socket, authority, resources"].insert("MIT-SHM segments");
    // Only the path arguments: a readlink's answer is not a path touched.
    std::string args = rest;
    // For readlink("/proc/self/exe", "/opt/g", 4095) only the first string is kept. The search for
    // the comma starts after the first quote, so that readlinkat's leading AT_FDCWD does not end
    // it early.
    if (call == "readlink" || call == "readlinkat") args = args.substr(0, args.find(", ", args.find('"') + 1));
    if (call == "execve") args = args.substr(0, args.find(", ["));
    // What is sent or written on a descriptor is data, not a path: a clip's
    // samples sent to PipeWire's pulse server may begin with a '/'.
    if (call == "write" || call == "writev" || call == "sendto" || call == "sendmsg") continue;

    for (auto it = std::sregex_iterator(args.begin(), args.end(), quotedRe); it != std::sregex_iterator(); ++it) {
      std::string path = (*it)[1].str() + (*it)[2].str();
      if (path.empty() || (path[0] != '/' && path[0] != '@')) continue;
      if (call == "execve" && program.empty()) program = path;
      full << call << (failed ? " (failed) " : " ") << path << '\n';

      std::string kind;
      // The program is exempt, as it may lie in the source tree. An asset's ending makes a file
      // the game's own wherever it is, even under a library's directory. An empty sourceDir has to
      // be ruled out first, because it would match every path.
      const bool ownFile =
          (!sourceDir.empty() && Under(path, sourceDir) && path != program) || std::regex_search(path, assetRe);
      if (path == program || std::regex_match(path, exeLinkRe)) {
        kind = "the program itself";
      } else if (!ownFile) {
        for (const Kind& k : kinds) {
          for (const std::string& prefix : k.prefixes) {
            if (Under(path, Expand(prefix, home))) kind = k.name;
          }
          if (!kind.empty()) break;
        }
        // Compared whole, not as prefixes, since "/" would match every absolute path.
        if (kind.empty() && (path == "/" || path == "/tmp" || path == home || path == home + "/.config")) {
          kind = kinds.back().name;
        }
      }
      if (kind.empty()) {
        failures.push_back((ownFile ? "a file of the game's own: " : "unexplained: ") + line);
        continue;
      }
      // Devices such as those under /dev/snd are opened for writing in order to be used, so /dev/
      // is excepted.
      if (writes && !Under(path, "/dev/")) {
        failures.push_back("writes: " + line);
        continue;
      }
      if (triedToCreate) notes.push_back(call + " " + path + ": already there, so nothing was made");
      (failed && notThere ? absent : seen)[kind].insert(path);
    }
  }

  std::vector<std::string> order = {"the program itself"};
  for (const Kind& k : kinds) order.push_back(k.name);
  for (const std::string& kind : order) {
    const size_t found = seen[kind].size(), missing = absent[kind].size();
    if (!found && !missing) continue;
    summary << "  " << kind << ": " << found << (found == 1 ? " path" : " paths");
    if (missing) summary << " (and " << missing << " looked for, not there)";
    int shown = 0;
    for (const std::string& p : seen[kind]) {
      summary << (shown ? ", " : " - ") << p;
      if (++shown == 3) break;
    }
    if (found > 3) summary << ", ...";
    summary << '\n';
  }
  for (const std::string& n : notes) summary << "  note: " << n << '\n';
  for (const std::string& f : failures) summary << "  FAIL " << f << '\n';
  // A log that could not be read or holds no execve leaves `program` empty and fails, rather than
  // passing for want of anything to object to.
  return failures.empty() && !program.empty();
}

}  // namespace bench
