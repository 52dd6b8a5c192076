/*
 * Runs a desktop session with its own bus and optional accessibility launcher, and turns what a
 * probe script and Orca write to their logs into lines a test can compare with the model's. Bus is
 * the test's own libdbus connection: it learns from NameOwnerChanged signals when the launcher is
 * up and when a process has come and gone. AtspiProbe and OrcaReader start programs through
 * AccessibleDesktop and keep no copy of the output; each question reads the log again from its
 * beginning. TreeLines, AddNode and ProbeEvents build the expected side in the same text format,
 * so wording, state order and quoting here must match the probe's exactly.
 */
#include "tests/e2e/e2e_accessibility.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The cast is needed because a duration of fractional seconds does not convert implicitly to the
// clock's integer ticks; 0.5 becomes half a second of ticks.
Clock::time_point SecondsFromNow(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Rounds down to whole milliseconds and never goes below 0, so a deadline already past, or less
// than a millisecond away, reads as no time left. A negative number would mean "wait for ever" to
// libdbus.
int MillisecondsUntil(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A file that cannot be opened yields no lines, so a log not yet created reads as an empty one. A
// last line without its newline is returned too, which means a caller may see a line still being
// written.
std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until the lines of the file at `path` satisfy `enough`, for at most
// `seconds`; woken by the file's changes, not by a clock.
bool WaitForLines(const std::string& path, const std::function<bool(const std::vector<std::string>&)>& enough,
                  double seconds) {
  // Each check reads the whole file again, so lines written before the wait began count as well.
  return WaitOnFile(
      path, [&] { return enough(LinesOf(path)); }, seconds);
}

// Orca's lines of speech: "SPEECH OUTPUT: 'text'", perhaps with its voice
// after it (" voice=..."; in the debug log, its settings "{...}" too).
std::vector<std::string> Utterances(const std::vector<std::string>& lines) {
  std::vector<std::string> said;
  for (const std::string& line : lines) {
    const std::string mark = "SPEECH OUTPUT: '";
    const std::size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    const std::size_t from = at + mark.size();
    // npos is the largest size_t, so min picks whichever ending was found. With neither, the last
    // quote on the line closes the text, which keeps apostrophes inside it: 'It's on' gives It's
    // on.
    std::size_t to = std::min(line.find("'{", from), line.find("' voice=", from));
    if (to == std::string::npos) to = line.rfind('\'');
    // When no closing quote has been written, rfind lands on the opening one, at from - 1, and the
    // line is dropped.
    if (to != std::string::npos && to >= from) said.push_back(line.substr(from, to - from));
  }
  return said;
}

// Puts the text on one line whatever it holds, since the logs are compared line by line: a newline
// becomes backslash and n, and quotes and backslashes get a backslash before them. OrcaReader also
// uses it to write a path as a Python string literal.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// These words are compared with the probe's output as text, and ComparableEvents spells out
// "notification" itself, so a change here has to be made there too. The switch has no default; a
// value outside the listed roles gives "?".
const char* RoleName(ui::AccessibleRole role) {
  switch (role) {
    case ui::AccessibleRole::Application:
      return "application";
    case ui::AccessibleRole::Frame:
      return "frame";
    case ui::AccessibleRole::Panel:
      return "panel";
    case ui::AccessibleRole::PushButton:
      return "push button";
    case ui::AccessibleRole::RadioButton:
      return "radio button";
    case ui::AccessibleRole::Label:
      return "label";
    case ui::AccessibleRole::Text:
      return "text";
    case ui::AccessibleRole::Notification:
      return "notification";
  }
  return "?";
}

// Writes the node before its children, two spaces per level, so at depth 2 a line starts with four
// spaces. States are added in alphabetical order because the finished line is compared as a whole.
void AddNode(const ui::AccessibleNode& node, const std::string& focus, int depth, std::vector<std::string>& lines) {
  std::string states;
  auto add = [&](bool on, const char* name) {
    if (on) states += (states.empty() ? "" : " ") + std::string(name);
  };
  add(node.checked, "checked");
  add(node.enabled, "enabled");
  add(node.focusable, "focusable");
  // An empty focus means that no node has it; without the first test, a node with an empty key
  // would be marked focused.
  add(!focus.empty() && node.key == focus, "focused");
  add(true, "showing");
  std::string line = std::string(static_cast<std::size_t>(depth) * 2, ' ') + RoleName(node.role) + " " +
                     Quoted(node.name) + " [" + states + "]";
  if (node.role == ui::AccessibleRole::Text) line += " text=" + Quoted(node.text);
  lines.push_back(line);
  for (const ui::AccessibleNode& child : node.children) AddNode(child, focus, depth + 1, lines);
}

}  // namespace

// --- the session's bus, as the test asks it --------------------------------------

struct AccessibleDesktop::Bus {
  DBusConnection* connection = nullptr;
  std::vector<std::string> came;  // connections that came since WatchConnections, not yet gone

  // Leaves connection null if either opening or registering fails, which is what the owner checks.
  // Registering must come before other calls, as the bus serves only clients that have said hello.
  // A private connection has to be closed before its last reference is dropped.
  explicit Bus(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection && !dbus_bus_register(connection, &error)) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
      connection = nullptr;
    }
    dbus_error_free(&error);
  }
  ~Bus() {
    if (!connection) return;
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }

  // An error in asking counts as not owned.
  bool Owned(const std::string& name) {
    DBusError error;
    dbus_error_init(&error);
    const bool owned = dbus_bus_name_has_owner(connection, name.c_str(), &error);
    dbus_error_free(&error);
    return owned;
  }

  // The process of a connection, or 0 once it has gone.
  pid_t ProcessOf(const std::string& name) {
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    const char* argument = name.c_str();
    dbus_message_append_args(call, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // Blocks for up to five seconds. Signals that arrive meanwhile stay in the connection's queue,
    // so this can be called from inside Follow's callback without losing any. An error reply comes
    // back as null and leaves pid at 0.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 5000, &error);
    dbus_message_unref(call);
    dbus_uint32_t pid = 0;
    if (reply) {
      dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
      dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return static_cast<pid_t>(pid);
  }

  // Reads the bus's news for at most `seconds`, each NameOwnerChanged told
  // to `changed` (name, old owner, new owner) until it returns true.
  bool Follow(const std::function<bool(const std::string&, const std::string&, const std::string&)>& changed,
              double seconds) {
    // The deadline is fixed once, so a stream of unrelated messages cannot prolong the wait.
    const auto until = SecondsFromNow(seconds);
    for (;;) {
      // The queue is emptied before blocking: messages already read from the socket, for instance
      // during ProcessOf, would not wake the read below.
      while (DBusMessage* message = dbus_connection_pop_message(connection)) {
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        const bool news = dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged") &&
                          dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                                DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID);
        // The three strings point into the message, so `changed` must run before the unref and
        // copy whatever it wants to keep.
        const bool done = news && changed(name, before, after);
        dbus_message_unref(message);
        if (done) return true;
      }
      const int left = MillisecondsUntil(until);
      // Also ends the wait early when the connection has been closed, since nothing more can
      // arrive.
      if (left <= 0 || !dbus_connection_read_write(connection, left)) return false;
    }
  }
};

// Each early return leaves ok_ false. Without a launcher, a working connection to the session bus
// is enough for Ok().
AccessibleDesktop::AccessibleDesktop(const std::string& display, const Accessibility& accessibility)
    : session_({"DISPLAY=" + display, "NO_AT_BRIDGE=0"}) {
  if (!session_.Ok()) return;
  std::string address;
  for (const std::string& entry : session_.Environment()) {
    // Cuts at the first '=' only, because the address has its own:
    // "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus" gives "unix:path=/tmp/bus".
    if (entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) address = entry.substr(entry.find('=') + 1);
  }
  bus_ = std::make_unique<Bus>(address);
  if (!bus_->connection) return;
  if (accessibility.launcher) {
    // The match is added before the launcher starts, so its claim on the name cannot slip by
    // unseen.
    dbus_bus_add_match(bus_->connection, "type='signal',member='NameOwnerChanged',arg0='org.a11y.Bus'", nullptr);
    session_.Start({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately",
                    std::string("--a11y=") + (accessibility.isEnabled ? "1" : "0"),
                    std::string("--screen-reader=") + (accessibility.screenReaderEnabled ? "1" : "0")},
                   "launcher.log");
    // Asks first, then listens. If the name is taken just after the answer, the signal is already
    // queued for Follow; a non-empty new owner means it has been claimed.
    if (!bus_->Owned("org.a11y.Bus") &&
        !bus_->Follow([](const std::string&, const std::string&, const std::string& after) { return !after.empty(); },
                      20)) {
      return;
    }
  }
  ok_ = true;
}

// The test's connection goes before the session it talks to. The destructor is defined here
// because Bus is a complete type only in this file.
AccessibleDesktop::~AccessibleDesktop() { bus_.reset(); }

// Can be asked even of a desktop that failed to start, and answers false; WatchConnections and
// WaitForVisit use bus_ unchecked and need Ok() to be true.
bool AccessibleDesktop::NameOwned(const std::string& name) { return bus_ && bus_->connection && bus_->Owned(name); }

void AccessibleDesktop::WatchConnections() {
  // With no arg0, this match covers every name on the bus. Call it before starting the process to
  // be watched: arrivals wait in the queue until WaitForVisit reads them.
  dbus_bus_add_match(bus_->connection, "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'",
                     nullptr);
  bus_->came.clear();
}

// A connection that came and went; one whose process could still be asked
// is the game's only if it is that process.
bool AccessibleDesktop::WaitForVisit(pid_t pid, double seconds) {
  return bus_->Follow(
      [&](const std::string& name, const std::string& before, const std::string& after) {
        // Connections have unique names such as ":1.7"; well-known names such as org.a11y.Bus also
        // change owner and are passed over.
        if (name.empty() || name[0] != ':') return false;
        if (before.empty() && !after.empty()) {
          const pid_t process = bus_->ProcessOf(name);
          // Process 0 means the connection was gone before it could be asked about. It is kept,
          // since a very short visit by the game looks just like that.
          if (process == 0 || process == pid) bus_->came.push_back(name);
          return false;
        }
        // A departure ends the wait only if its arrival was noted, so connections older than the
        // watch do not count.
        return after.empty() && std::find(bus_->came.begin(), bus_->came.end(), name) != bus_->came.end();
      },
      seconds);
}

// Matches by substring, so version suffixes in the mapped paths do not matter. Names come in the
// order of the list, each at most once. A process that has gone has no readable maps and gives an
// empty result, the same as one that maps none of them.
std::vector<std::string> AccessibilityLibrariesMapped(pid_t pid) {
  std::vector<std::string> mapped;
  const std::vector<std::string> maps = LinesOf("/proc/" + std::to_string(pid) + "/maps");
  for (const char* library : {"libatk-1.0", "libatk-bridge-2.0", "libatspi", "libgobject-2.0", "libglib-2.0"}) {
    if (std::any_of(maps.begin(), maps.end(),
                    [&](const std::string& line) { return line.find(library) != std::string::npos; })) {
      mapped.emplace_back(library);
    }
  }
  return mapped;
}

// --- the probe ---------------------------------------------------------------------

AtspiProbe::AtspiProbe(AccessibleDesktop& desktop) : log_(desktop.Folder() + "/probe.log") {
  // Read afresh each time: AT-SPI's cache would answer from what it last
  // heard.
  program_ = &desktop.Start(
      {"env", "ATSPI_NO_CACHE=1", "/usr/bin/python3", TICTACTOE_SOURCE_DIR "/tests/atspi_probe.py", "Tic-Tac-Toe"},
      "probe.log");
}

// program_ is borrowed from the desktop, which must therefore outlive the probe.
AtspiProbe::~AtspiProbe() {
  if (program_ && program_->Running()) {
    kill(program_->Pid(), SIGTERM);
    program_->WaitForExit(10);
  }
}

namespace {

// The whole line must be equal, so a half-written line or a longer one containing the word does
// not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

bool AtspiProbe::Listening(double seconds) {
  return WaitForLines(
      log_, [](const std::vector<std::string>& lines) { return HasLine(lines, "listening"); }, seconds);
}

bool AtspiProbe::FoundGame(double seconds) {
  return WaitForLines(
      log_, [](const std::vector<std::string>& lines) { return HasLine(lines, "ready"); }, seconds);
}

std::vector<std::string> AtspiProbe::Tree(double seconds) {
  // The number ties an answer to its request: an answer that comes after its call timed out is not
  // taken for the next one's. The full stop keeps a half-written "tree end 1" of "tree end 12."
  // from matching request 1.
  const std::string begin = "tree begin " + std::to_string(++asked_) + ".";
  const std::string end = "tree end " + std::to_string(asked_) + ".";
  if (!program_ || !program_->Running()) return {};
  // SIGUSR1 ends a process that has no handler for it, so wait for Listening before the first
  // call.
  kill(program_->Pid(), SIGUSR1);
  std::vector<std::string> tree;
  WaitForLines(
      log_,
      [&](const std::vector<std::string>& lines) {
        // If the begin line is missing, `from` is the end and so is `to`, and the wait goes on.
        // Otherwise the lines strictly between the two marks are kept; on a timeout the tree stays
        // empty.
        const auto from = std::find(lines.begin(), lines.end(), begin);
        const auto to = std::find(from, lines.end(), end);
        if (to == lines.end()) return false;
        tree.assign(from + 1, to);
        return true;
      },
      seconds);
  return tree;
}

std::vector<std::string> AtspiProbe::Events() const {
  std::vector<std::string> events;
  for (const std::string& line : LinesOf(log_)) {
    if (line.rfind("event ", 0) == 0) events.push_back(line);
  }
  return events;
}

// --- Orca --------------------------------------------------------------------------

OrcaReader::OrcaReader(AccessibleDesktop& desktop) : folder_(desktop.Folder() + "/orca") {
  // The folder must exist before the script is written, as ofstream creates no directories. The
  // stream is a temporary, closed at the end of its statement, so the script is complete on disk
  // when Orca starts.
  std::filesystem::create_directory(folder_);
  // Orca runs this at its start, from its settings folder: what it says
  // goes to a log of the test's own as it says it (its debug log is
  // written a block at a time).
  std::ofstream(folder_ + "/orca-customizations.py")
      << "import logging\n"
      << "_said = logging.FileHandler(" << Quoted(folder_ + "/said.log") << ")\n"
      << "_said.setFormatter(logging.Formatter('%(message)s'))\n"
      << "logging.getLogger('speech').addHandler(_said)\n";
  // No speech server: none is started for it (SPEECHD_CMD), and it looks
  // for one only in the test's folder.
  program_ = &desktop.Start({"env", "SPEECHD_CMD=/bin/false", "SPEECHD_ADDRESS=unix_socket:" + folder_ + "/no-speech",
                             "orca", "-u", folder_, "--debug-file", folder_ + "/debug.log"},
                            "orca.log");
}

OrcaReader::~OrcaReader() { Stop(); }

bool OrcaReader::Ready(double seconds) {
  return WaitForLines(
      folder_ + "/said.log",
      [](const std::vector<std::string>& lines) {
        const std::vector<std::string> said = Utterances(lines);
        // Compares the whole utterance with Orca's English wording; in another language this would
        // wait until the time is up.
        return std::find(said.begin(), said.end(), "Screen reader on.") != said.end();
      },
      seconds);
}

std::vector<std::string> OrcaReader::Said() const { return Utterances(LinesOf(folder_ + "/said.log")); }

// The count runs from Orca's start and includes its greeting: to wait for two more utterances,
// pass Said().size() + 2.
bool OrcaReader::WaitToHaveSaid(std::size_t count, double seconds) {
  return WaitForLines(
      folder_ + "/said.log", [&](const std::vector<std::string>& lines) { return Utterances(lines).size() >= count; },
      seconds);
}

// Waits for the exit before reading, because the debug log is complete only then. Clearing
// program_ makes a second call, such as the destructor's, signal nothing and just read the log
// again.
std::vector<std::string> OrcaReader::Stop() {
  if (program_ && program_->Running()) {
    kill(program_->Pid(), SIGTERM);  // as the desktop ends it: it says so, and writes its log out
    program_->WaitForExit(20);
  }
  program_ = nullptr;
  return Utterances(LinesOf(folder_ + "/debug.log"));
}

// --- the model's tree, as the probe prints it ------------------------------------

std::vector<std::string> TreeLines(const std::string& application, const std::optional<ui::AccessibleScreen>& screen) {
  std::vector<std::string> lines{"application " + Quoted(application) + " [enabled showing]"};
  // With no screen described, the application is expected to have no children.
  if (!screen) return lines;
  // An empty focus puts "focused" on the frame itself; otherwise AddNode marks the child whose key
  // matches. Here too the states are in alphabetical order.
  std::string frame = "  frame " + Quoted(screen->name) + " [active enabled focusable " +
                      (screen->focus.empty() ? "focused " : "") + "showing]";
  if (!screen->description.empty()) frame += " description=" + Quoted(screen->description);
  lines.push_back(frame);
  for (const ui::AccessibleNode& node : screen->children) AddNode(node, screen->focus, 2, lines);
  return lines;
}

void ProbeEvents::NameChanged(const ui::AccessibleObject& object) {
  lines.push_back("event object:property-change:accessible-name 0 " + std::string(RoleName(object.role)) + " " +
                  Quoted(object.name));
}

// Only three kinds of change leave a line: focus and checks, both on and off, and a notification
// starting to show. Checking a radio button named A gives: event object:state-changed:checked 1
// radio button "A".
void ProbeEvents::StateChanged(const ui::AccessibleObject& object, std::uint32_t state, bool on) {
  const std::string role = RoleName(object.role);
  const std::string detail = on ? " 1 " : " 0 ";
  if (state == ui::accessible::kFocused) {
    lines.push_back("event object:state-changed:focused" + detail + role + " " + Quoted(object.name));
  } else if (state == ui::accessible::kChecked) {
    lines.push_back("event object:state-changed:checked" + detail + role + " " + Quoted(object.name));
  } else if (state == ui::accessible::kShowing && on && object.role == ui::AccessibleRole::Notification) {
    lines.push_back("event object:state-changed:showing 1 notification " + Quoted(object.name));
  }
}

void ProbeEvents::WindowActivated(const ui::AccessibleObject& frame) {
  lines.push_back("event window:activate 0 frame " + Quoted(frame.name));
}

// Keeps order and repeats, so the result can be compared directly with ProbeEvents::lines. The
// kinds must stay in step with what that class writes.
std::vector<std::string> ComparableEvents(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    for (const char* kind :
         {"event window:activate ", "event object:state-changed:focused ", "event object:state-changed:checked ",
          "event object:state-changed:showing 1 notification ", "event object:property-change:accessible-name "}) {
      // The space ending each prefix makes the event type match in full, and the "1 notification"
      // in one of them drops a notification's hiding and other objects' showing.
      if (line.rfind(kind, 0) == 0) {
        kept.push_back(line);
        break;
      }
    }
  }
  return kept;
}

}  // namespace e2e
