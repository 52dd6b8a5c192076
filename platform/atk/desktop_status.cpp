/*
 * Puts two questions to the session bus and collects the answers between the game's sleeps. Ask
 * opens a connection and sends the calls; libdbus hands over its watches through the callbacks,
 * Prepare turns them into descriptors for the sleep, and Read hands back what was found and passes
 * each message to Take. The serials in statusCall_ and addressCall_ tell which answer is which,
 * and zero means nothing more is awaited. Prepare and Read must alternate, because watched_ pairs
 * with the descriptors by position.
 */
#include "platform/atk/desktop_status.h"

#include <algorithm>
#include <cstring>

namespace a11y {

namespace {

// Both the launcher's name on the bus and the interface that GetAddress belongs to.
const char* const kLauncher = "org.a11y.Bus";
const char* const kLauncherPath = "/org/a11y/bus";

// A local socket, or several addresses of which one is: no other kind of
// address is tried (an "autolaunch:" one would start a bus to be asked).
bool LocalSocket(const std::string& address) {
  // rfind from position 0 tests the beginning only. "unix:path=/a" passes, while
  // "unix:path=/a;autolaunch:" is refused, as libdbus tries the addresses in turn.
  return address.rfind("unix:", 0) == 0 && address.find("autolaunch:") == std::string::npos;
}

}  // namespace

DesktopStatus::~DesktopStatus() { Close(); }

bool DesktopStatus::Ask(const std::string& sessionBus, std::int64_t nowUs) {
  // The address is tested first, so that libdbus is not loaded when there is no bus to ask.
  if (!LocalSocket(sessionBus) || !d_.Load()) return false;
  DBusError error;
  d_.dbus_error_init(&error);
  // A private connection is shared with no other user of libdbus in the process, which is what
  // allows Close to close it.
  connection_ = d_.dbus_connection_open_private(sessionBus.c_str(), &error);
  d_.dbus_error_free(&error);
  if (!connection_) return false;
  // With this on, libdbus would end the process when the bus goes away.
  d_.dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  // libdbus calls AddWatch at once for the watches the connection already has.
  d_.dbus_connection_set_watch_functions(connection_, AddWatch, RemoveWatch, ToggleWatch, this, nullptr);
  // The bus's greeting first, as every client's; its answer is not needed.
  Send("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", nullptr);
  statusCall_ = Send(kLauncher, kLauncherPath, "org.freedesktop.DBus.Properties", "GetAll", "org.a11y.Status");
  addressCall_ = Send(kLauncher, kLauncherPath, kLauncher, "GetAddress", nullptr);
  giveUpUs_ = nowUs + kPatienceUs;
  return true;
}

// Returns the serial that the answer will name, or 0 when the message could not be made. No real
// message has serial 0, so Read counts such a question as settled.
dbus_uint32_t DesktopStatus::Send(const char* destination, const char* path, const char* interface, const char* member,
                                  const char* argument) {
  DBusMessage* message = d_.dbus_message_new_method_call(destination, path, interface, member);
  if (!message) return 0;
  d_.dbus_message_set_auto_start(message, FALSE);
  if (argument) d_.dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
  dbus_uint32_t serial = 0;
  // Queues the message; what is not written at once goes out when Read handles a writable watch.
  d_.dbus_connection_send(connection_, message, &serial);
  d_.dbus_message_unref(message);
  return serial;
}

dbus_bool_t DesktopStatus::AddWatch(DBusWatch* watch, void* data) {
  static_cast<DesktopStatus*>(data)->watches_.push_back(watch);
  return TRUE;
}

void DesktopStatus::RemoveWatch(DBusWatch* watch, void* data) {
  auto* status = static_cast<DesktopStatus*>(data);
  std::erase(status->watches_, watch);
  // Blanked and not erased, so that the later entries keep their places beside their descriptors.
  std::replace(status->watched_.begin(), status->watched_.end(), watch, static_cast<DBusWatch*>(nullptr));
}

// Whether a watch is on is read before each sleep.
void DesktopStatus::ToggleWatch(DBusWatch*, void*) {}

void DesktopStatus::Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs) {
  watched_.clear();
  if (!connection_) return;
  for (DBusWatch* watch : watches_) {
    if (!d_.dbus_watch_get_enabled(watch)) continue;
    const unsigned flags = d_.dbus_watch_get_flags(watch);
    const short events = static_cast<short>(((flags & DBUS_WATCH_READABLE) != 0 ? POLLIN : 0) |
                                            ((flags & DBUS_WATCH_WRITABLE) != 0 ? POLLOUT : 0));
    fds.push_back({d_.dbus_watch_get_unix_fd(watch), events, 0});
    watched_.push_back(watch);
  }
  // A negative deadline means there is none yet; otherwise the earlier of the two stands.
  if (deadlineUs < 0 || giveUpUs_ < deadlineUs) deadlineUs = giveUpUs_;
}

bool DesktopStatus::Read(std::span<const pollfd> fds, std::int64_t nowUs) {
  if (!connection_) return true;
  // Handling a watch may add or remove others: those given to the sleep are
  // handled from a copy, each while it is still there.
  const std::vector<DBusWatch*> watched = watched_;
  for (std::size_t i = 0; i < watched.size() && i < fds.size(); ++i) {
    const short found = fds[i].revents;
    // A watch that an earlier turn of this loop removed may be freed already, so it is looked up
    // before use.
    if (found == 0 || std::find(watches_.begin(), watches_.end(), watched[i]) == watches_.end()) continue;
    const unsigned flags =
        ((found & POLLIN) != 0 ? DBUS_WATCH_READABLE : 0) | ((found & POLLOUT) != 0 ? DBUS_WATCH_WRITABLE : 0) |
        ((found & POLLERR) != 0 ? DBUS_WATCH_ERROR : 0) | ((found & POLLHUP) != 0 ? DBUS_WATCH_HANGUP : 0);
    d_.dbus_watch_handle(watched[i], flags);
  }
  while (DBusMessage* message = d_.dbus_connection_pop_message(connection_)) {
    Take(message);
    d_.dbus_message_unref(message);
  }
  // Ends when both questions are settled, the time is up or no watch is left to wait on. Answers
  // that came before then are kept.
  if ((statusCall_ == 0 && addressCall_ == 0) || nowUs >= giveUpUs_ || watches_.empty()) {
    Close();
    return true;
  }
  return false;
}

// An error for either question (the launcher is not running) leaves it off.
void DesktopStatus::Take(DBusMessage* message) {
  const int type = d_.dbus_message_get_type(message);
  // Signals from the bus come through here too and answer nothing.
  if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN && type != DBUS_MESSAGE_TYPE_ERROR) return;
  const dbus_uint32_t answers = d_.dbus_message_get_reply_serial(message);
  const bool ok = type == DBUS_MESSAGE_TYPE_METHOD_RETURN;
  DBusMessageIter top;
  const bool any = ok && d_.dbus_message_iter_init(message, &top);
  if (answers == statusCall_ && statusCall_ != 0) {
    // Cleared before the content is looked at, so a malformed answer still counts as an answer.
    statusCall_ = 0;
    if (!any || d_.dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY) return;
    DBusMessageIter entries;
    d_.dbus_message_iter_recurse(&top, &entries);
    // The answer is an array of entries, each a property name with a variant. Entries of another
    // shape and values that are not booleans are skipped.
    for (; d_.dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; d_.dbus_message_iter_next(&entries)) {
      DBusMessageIter entry;
      d_.dbus_message_iter_recurse(&entries, &entry);
      if (d_.dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
      const char* name = nullptr;
      d_.dbus_message_iter_get_basic(&entry, &name);
      d_.dbus_message_iter_next(&entry);
      if (d_.dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
      DBusMessageIter value;
      d_.dbus_message_iter_recurse(&entry, &value);
      if (d_.dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
      dbus_bool_t on = FALSE;
      d_.dbus_message_iter_get_basic(&value, &on);
      if (std::strcmp(name, "IsEnabled") == 0) isEnabled_ = on != 0;
      if (std::strcmp(name, "ScreenReaderEnabled") == 0) screenReaderEnabled_ = on != 0;
    }
  } else if (answers == addressCall_ && addressCall_ != 0) {
    addressCall_ = 0;
    if (!any || d_.dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_STRING) return;
    const char* address = nullptr;
    d_.dbus_message_iter_get_basic(&top, &address);
    // The string belongs to the message, which Read releases after this call, so it is copied.
    address_ = address ? address : "";
  }
}

// A private connection must be closed before its last reference goes. The null pointer makes a
// second call do nothing and ends Asking.
void DesktopStatus::Close() {
  if (!connection_) return;
  d_.dbus_connection_close(connection_);
  d_.dbus_connection_unref(connection_);
  connection_ = nullptr;
  watches_.clear();
  watched_.clear();
}

}  // namespace a11y
