#pragma once
// Whether the desktop's accessibility is on, asked of the session bus as GTK
// asks it: the properties IsEnabled and ScreenReaderEnabled of
// org.a11y.Status on the accessibility bus's launcher (org.a11y.Bus), with
// the address of the accessibility bus itself. Asked without waiting: the
// answers are read when the game's sleep finds them, and a bus that has not
// answered within a few seconds counts as accessibility off. Nothing is
// started on the bus: a launcher that is not running is not activated.

#include <poll.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/atk/libraries.h"

namespace a11y {

class DesktopStatus {
 public:
  DesktopStatus() = default;
  DesktopStatus(const DesktopStatus&) = delete;
  DesktopStatus& operator=(const DesktopStatus&) = delete;
  ~DesktopStatus();

  // Sends the questions; false when there is no bus to ask: none named, the
  // address SDL is given ("disabled:"), one that is not a local socket (a
  // bus that would be launched for the asking), or no libdbus.
  bool Ask(const std::string& sessionBus, std::int64_t nowUs);
  bool Asking() const { return connection_ != nullptr; }
  // While asking: the bus's socket, and the time to give up.
  void Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs);
  // Reads what came; true once both answers are in or have been given up on,
  // and the connection is closed.
  bool Read(std::span<const pollfd> fds, std::int64_t nowUs);

  bool On() const { return isEnabled_ || screenReaderEnabled_; }
  const std::string& AccessibilityBus() const { return address_; }

  // How long a bus may take to answer.
  static constexpr std::int64_t kPatienceUs = 10'000'000;

 private:
  static dbus_bool_t AddWatch(DBusWatch* watch, void* data);
  static void RemoveWatch(DBusWatch* watch, void* data);
  static void ToggleWatch(DBusWatch* watch, void* data);
  dbus_uint32_t Send(const char* destination, const char* path, const char* interface, const char* member,
                     const char* argument);
  void Take(DBusMessage* message);
  void Close();

  DBusLibrary d_;
  DBusConnection* connection_ = nullptr;
  std::vector<DBusWatch*> watches_;
  std::vector<DBusWatch*> watched_;  // those Prepare gave the sleep, in order
  dbus_uint32_t statusCall_ = 0;
  dbus_uint32_t addressCall_ = 0;
  bool isEnabled_ = false;
  bool screenReaderEnabled_ = false;
  std::string address_;
  std::int64_t giveUpUs_ = 0;
};

}  // namespace a11y
