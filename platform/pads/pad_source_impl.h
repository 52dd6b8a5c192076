#pragma once
// The pad source's state, shared by its files: pad_source.cpp (SDL's
// controllers and their presses), pad_devices.cpp (the event devices and
// /dev/input watched for the sleep), pad_script.cpp (virtual pads for tests).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pads/pad_source.h"
#include "platform/sdl_library/sdl_library.h"
#include "platform/ui/pad_input.h"

namespace ui {

struct PadSource::Impl {
  explicit Impl(Backend& clock) : backend(clock) {}
  Backend& backend;

  // --- SDL's controllers (pad_source.cpp) ---
  bool sdlUp = false;
  struct Opened {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int fd = -1;  // the pad's device opened by the game, read only: what the sleep waits on
    // With no device to wait on (not a virtual pad, which changes only when
    // the test says so): looked at every kLookEveryUs.
    bool unwatched = false;
  };
  std::vector<Opened> opened;
  PadPresses presses;
  // Some pad has no device to wait on: SDL is asked every kLookEveryUs.
  static constexpr std::int64_t kLookEveryUs = 100'000;
  std::int64_t nextLookUs = -1;
  void StartSdl();
  void StopSdl();
  // SDL reads the pads and what came and went; the App gets the presses
  // (with no App, only the pads that came and went are taken in).
  void Update(App* app);
  void TakeEvents(App* app);
  void Add(int deviceIndex);
  void Remove(SDL_JoystickID id);

  // --- the devices (pad_devices.cpp) ---
  int inotifyFd = -1;  // on /dev/input
  // The pads there at start are looked for once the game's first frame is
  // up, kLookForPadsAfterUs after the source is made, so that start-up costs
  // what it did without pads; /dev/input is watched from the start.
  static constexpr std::int64_t kLookForPadsAfterUs = 100'000;
  std::int64_t lookForPadsUs = -1;  // -1 once done
  void WatchDevices();
  // Drains the watch; true when something came or went that SDL should
  // look at. Before SDL is started, starts it once a pad may be there.
  bool ReadDeviceNews();
  // Whether some /dev/input/event* looks like a pad.
  static bool AnyPadDevice();
  static bool MayBePad(const std::string& eventName);
  static int OpenForWaiting(const char* path);
  static bool Drain(int fd);  // false once the device has gone

  // --- virtual pads for tests (pad_script.cpp) ---
  int scriptFd = -1;
  std::string scriptText;                  // read, not yet a whole line
  std::vector<SDL_Joystick*> virtualPads;  // by the order attached; null once detached
  // Reads and carries out what the test wrote, SDL reading the pads after
  // each line, as a real pad's device would be read after each change.
  void ReadScript(App& app);
  void RunLine(const std::string& line);
  void EndScript();
};

}  // namespace ui
