#pragma once
// A desktop whose accessibility is on or off, for the game read by a screen
// reader: a session of its own (DesktopSession: private folders and a
// session bus) with the accessibility bus's launcher, as a desktop starts it,
// its org.a11y.Status as a test sets it; what AT-SPI's Python client reads of
// the game there (tests/atspi_probe.py); the real Orca with a settings
// folder of its own, whose speech is read line by line; and the model's
// screens told as the probe prints them. Whatever is started is stopped when
// its owner goes.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/accessible.h"
#include "tests/e2e/e2e_desktop.h"

namespace e2e {

// How a desktop has its accessibility: the launcher running or not, and the
// two properties it answers with.
struct Accessibility {
  bool launcher = true;
  bool isEnabled = false;
  bool screenReaderEnabled = false;
};

class AccessibleDesktop {
 public:
  // On the X display `display` (the accessibility bus's registry needs one).
  AccessibleDesktop(const std::string& display, const Accessibility& accessibility);
  ~AccessibleDesktop();
  AccessibleDesktop(const AccessibleDesktop&) = delete;
  AccessibleDesktop& operator=(const AccessibleDesktop&) = delete;

  // False when the session, or the launcher asked for, did not start.
  bool Ok() const { return ok_; }
  const std::vector<std::string>& Environment() const { return session_.Environment(); }
  const std::string& Folder() const { return session_.Folder(); }
  Program& Start(const std::vector<std::string>& argv, const std::string& log) { return session_.Start(argv, log); }

  // Whether a program of the session bus owns `name` (org.a11y.Bus).
  bool NameOwned(const std::string& name);
  // From now on, notes the connections that come to the session bus and go.
  void WatchConnections();
  // Waits until the process `pid` has connected to the session bus and left
  // it again (the game asks whether accessibility is on, and hangs up).
  bool WaitForVisit(pid_t pid, double seconds);

 private:
  struct Bus;
  DesktopSession session_;
  std::unique_ptr<Bus> bus_;
  bool ok_ = false;
};

// The libraries of the accessibility stack that the process maps
// (/proc/<pid>/maps): ATK, its bridge, AT-SPI, GObject, GLib.
std::vector<std::string> AccessibilityLibrariesMapped(pid_t pid);

// tests/atspi_probe.py, reading the game on the desktop.
class AtspiProbe {
 public:
  explicit AtspiProbe(AccessibleDesktop& desktop);
  ~AtspiProbe();
  AtspiProbe(const AtspiProbe&) = delete;
  AtspiProbe& operator=(const AtspiProbe&) = delete;

  // Once the probe listens (it does before the game starts) ...
  bool Listening(double seconds);
  // ... and has found the game on the desktop.
  bool FoundGame(double seconds);
  // The game's tree as the probe reads it now, an object a line; empty when
  // the probe did not answer.
  std::vector<std::string> Tree(double seconds);
  // Every event the probe has printed so far, "event <type> <detail> <role> "<name>"".
  std::vector<std::string> Events() const;

 private:
  std::string log_;
  Program* program_ = nullptr;
  int asked_ = 0;
};

// The real Orca on the desktop: its settings in a folder of the test's own,
// no speech server (it still says everything, in its log), and what it says
// written to a log of its own a line at a time as it says it.
class OrcaReader {
 public:
  explicit OrcaReader(AccessibleDesktop& desktop);
  ~OrcaReader();
  OrcaReader(const OrcaReader&) = delete;
  OrcaReader& operator=(const OrcaReader&) = delete;

  // Once it has said that it is on.
  bool Ready(double seconds);
  // Everything it has said so far, a line an utterance.
  std::vector<std::string> Said() const;
  // Waits until it has said `count` lines in all.
  bool WaitToHaveSaid(std::size_t count, double seconds);
  // Ends it as a user does, and keeps its debug log's SPEECH OUTPUT lines.
  std::vector<std::string> Stop();

 private:
  std::string folder_;
  Program* program_ = nullptr;
};

// The screen as the probe prints it (the notification left out: what it
// says is in the events), from a description of the model's.
std::vector<std::string> TreeLines(const std::string& application, const std::optional<ui::AccessibleScreen>& screen);

// The events a screen reader is sent for each change of the tree, as the
// probe prints them: window activations, focus, checks, showings, names.
class ProbeEvents : public ui::AccessibleEvents {
 public:
  std::vector<std::string> lines;

  void Added(const ui::AccessibleObject&, int, const ui::AccessibleObject&) override {}
  void Removed(const ui::AccessibleObject&, int, const ui::AccessibleObject&) override {}
  void NameChanged(const ui::AccessibleObject& object) override;
  void DescriptionChanged(const ui::AccessibleObject&) override {}
  void StateChanged(const ui::AccessibleObject& object, std::uint32_t state, bool on) override;
  void WindowActivated(const ui::AccessibleObject& frame) override;
  void WindowDeactivated(const ui::AccessibleObject&) override {}
};

// Of the probe's event lines, those ProbeEvents makes.
std::vector<std::string> ComparableEvents(const std::vector<std::string>& lines);

}  // namespace e2e
