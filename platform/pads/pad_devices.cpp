// The devices the sleep waits on: /dev/input, where pads come and go (as
// SDL itself watches it without udev), and each pad's own event device,
// opened read-only by the game beside SDL's reader: the kernel hands every
// reader its own copy of the device's events.

#include <dirent.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pads/pad_source_impl.h"

namespace ui {

namespace {

constexpr const char* kInputFolder = "/dev/input";
constexpr std::uint32_t kInputNews = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;

bool IsEventNode(const char* name) { return std::strncmp(name, "event", 5) == 0; }

}  // namespace

// A device node changes permission after it appears (the desktop gives the
// player access), so changed attributes count as news too. A system without
// /dev/input (a container) has no pads to watch for.
void PadSource::Impl::WatchDevices() {
  inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotifyFd >= 0 && inotify_add_watch(inotifyFd, kInputFolder, kInputNews) < 0) {
    close(inotifyFd);
    inotifyFd = -1;
  }
}

bool PadSource::Impl::ReadDeviceNews() {
  alignas(inotify_event) std::array<char, 4096> buffer{};
  bool news = false;
  bool mayBePad = false;
  ssize_t n = 0;
  while ((n = read(inotifyFd, buffer.data(), buffer.size())) > 0) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0 || !IsEventNode(event->name)) continue;
      news = true;
      if (!sdlUp && (event->mask & (IN_CREATE | IN_ATTRIB | IN_MOVED_TO)) && MayBePad(event->name)) mayBePad = true;
    }
  }
  if (mayBePad) StartSdl();
  return news && sdlUp;
}

// Each input device's kinds of keys, as the kernel lists them: a pad has the
// buttons of a joystick or a gamepad. (Whether it is one SDL decides, with
// its controller database and SDL_GAMECONTROLLER_IGNORE_DEVICES; this only
// decides whether SDL is worth starting.)
bool PadSource::Impl::MayBePad(const std::string& eventName) {
  const std::string path = "/sys/class/input/" + eventName + "/device/capabilities/key";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<char, 1024> text{};
  const ssize_t n = read(fd, text.data(), text.size() - 1);
  close(fd);
  if (n <= 0) return false;
  // Words of the bitmap in hex, the highest first, each as wide as a long.
  std::vector<unsigned long> words;
  for (char* at = text.data();;) {
    char* end = nullptr;
    const unsigned long word = std::strtoul(at, &end, 16);
    if (end == at) break;
    words.insert(words.begin(), word);
    at = end;
  }
  constexpr int kBits = sizeof(unsigned long) * CHAR_BIT;
  auto has = [&](int code) {
    const auto at = static_cast<size_t>(code / kBits);
    return at < words.size() && ((words[at] >> (code % kBits)) & 1UL) != 0;
  };
  for (int code = BTN_JOYSTICK; code <= BTN_THUMBR; ++code) {
    if (has(code)) return true;
  }
  for (int code = BTN_TRIGGER_HAPPY1; code <= BTN_TRIGGER_HAPPY40; ++code) {
    if (has(code)) return true;
  }
  return false;
}

bool PadSource::Impl::AnyPadDevice() {
  DIR* folder = opendir(kInputFolder);
  if (!folder) return false;
  bool found = false;
  while (const dirent* entry = readdir(folder)) {
    if (IsEventNode(entry->d_name) && MayBePad(entry->d_name)) {
      found = true;
      break;
    }
  }
  closedir(folder);
  return found;
}

int PadSource::Impl::OpenForWaiting(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

// What came is SDL's to read from its own descriptor; the game's copy is
// only emptied, so that the sleep waits for the next news.
bool PadSource::Impl::Drain(int fd) {
  std::array<char, 4096> buffer{};
  ssize_t n = 0;
  while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
  }
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

}  // namespace ui
