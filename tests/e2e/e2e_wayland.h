#pragma once
// A Wayland desktop for one end-to-end test: a headless compositor of the
// test's own (sway, weston, mutter or kwin) with one output of a chosen
// physical size and scale, in a session of its own (private folders and a
// session bus, e2e_desktop.h); its screenshots where the compositor lets a
// client take them (grim on sway, weston's screenshooter), and mutter's
// remote-desktop interface, through which a test clicks and presses keys as
// a remote-desktop client does. Whatever is started here is stopped when it
// goes; sway, which refuses to run as root, runs as `nobody` when the test
// is root, in a runtime folder of the test's that it owns.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e_desktop.h"
#include "tests/support/e2e_display.h"

struct DBusConnection;
struct DBusMessage;
struct wl_display;
struct wl_registry;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace e2e {

class Compositor {
 public:
  enum class Kind { Sway, Weston, Mutter, Kwin };
  // One output of physicalWidth x physicalHeight pixels at `scale` (sway:
  // any; kwin: any; weston and mutter: 1), its socket named `socket` in the
  // session's runtime folder (sway names its own).
  Compositor(Kind kind, int physicalWidth, int physicalHeight, double scale = 1,
             const std::string& socket = "tictactoe-test");
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Whether the compositor's programs are installed (and the session bus).
  static bool Installed(Kind kind);
  static const char* Name(Kind kind);

  // Up, with its socket open and its output as asked.
  bool Ok() const { return !socket_.empty(); }
  // What it wrote, for a failure's message.
  std::string Log() const;
  const std::string& Folder() const { return session_->Folder(); }
  // The session's variables, the compositor's display named, and no X
  // display: for the game and the tools.
  std::vector<std::string> ClientEnvironment() const;
  std::string BusAddress() const;
  // The compositor's socket, as a path.
  std::string SocketPath() const { return runtime_ + "/" + socket_; }
  // The output's pixels (grim on sway, weston's screenshooter on weston);
  // empty where the compositor offers no screenshot.
  Screenshot Take();
  // Runs a client tool (wtype, weston-simple-shm) to its end, at most
  // `seconds`; true when it ended with status 0.
  bool Run(const std::vector<std::string>& argv, double seconds = 20);
  // Sends sway a command, as swaymsg does; true when it was carried out.
  bool SwayCommand(const std::string& command);
  // Starts a client program that runs until this goes.
  Program& Start(const std::vector<std::string>& argv, const std::string& log);

 private:
  bool WaitUntilReady(int physicalWidth, int physicalHeight, double scale);

  Kind kind_;
  std::unique_ptr<DesktopSession> session_;
  std::string runtime_;  // the compositor's runtime folder, where its socket is
  std::string wanted_;   // the socket's name asked for
  std::string socket_;
  std::string log_;
  int shots_ = 0;
};

// A session of mutter's remote desktop: the pointer moved and clicked, keys
// pressed by evdev code or by keysym, as a remote-desktop client does. The
// session lasts as long as this connection.
class RemoteDesktop {
 public:
  explicit RemoteDesktop(const std::string& busAddress);
  ~RemoteDesktop();
  RemoteDesktop(const RemoteDesktop&) = delete;
  RemoteDesktop& operator=(const RemoteDesktop&) = delete;

  bool Ok() const { return started_; }
  // Moves the pointer by (dx, dy), in the compositor's units; it stops at
  // the monitor's edges.
  bool MoveBy(double dx, double dy);
  // Presses and releases the left button.
  bool Click();
  // Presses and releases the key with this evdev code, or this X keysym.
  bool PressCode(std::uint32_t evdevCode);
  bool PressKeysym(std::uint32_t keysym);

 private:
  DBusMessage* Call(const std::string& path, const char* interface, const char* method, int firstType = 0, ...);

  DBusConnection* bus_ = nullptr;
  std::string session_;
  bool started_ = false;
};

// A pointer of the test's own on a wlroots compositor's seat (sway's virtual
// pointer), moved to a place on the output and clicked; the seat has it as
// long as this connection lasts.
class VirtualPointer {
 public:
  explicit VirtualPointer(const std::string& socketPath);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // Connected, and the compositor has made the pointer.
  bool Ok() const { return pointer_ != nullptr; }
  // Moves to (x, y) on an output of width x height, in the compositor's
  // units; then, with `click`, presses and releases the left button there
  // (all of it one batch, so that the window under it sees the press with
  // the pointer's arrival).
  bool MoveTo(unsigned x, unsigned y, unsigned width, unsigned height, bool click = false);
  // Presses and releases the left button where the pointer is.
  bool Click();

 private:
  bool Send();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

// The pixels of a binary PPM image (P6, 8 bits a colour); empty when it is
// none.
Screenshot ReadPpm(const std::string& bytes);

}  // namespace e2e
