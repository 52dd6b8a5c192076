// Virtual pads for the tests, which have no pad to plug in: SDL's virtual
// game controllers attached and pressed in the game's own process, as the
// lines a test writes to the descriptor it handed the game say. A line:
//
//   attach VENDOR PRODUCT    a pad (ids in hex; 045e 028e an Xbox 360 pad,
//                            054c 0ce6 a DualSense, 057e 2009 a Switch Pro pad),
//                            numbered from 0 in the order attached
//   detach N                 pulled out
//   announce N               SDL announces pad N once more, as some systems do
//   press N BUTTON           SDL's names: a b x y back start leftshoulder
//   release N BUTTON         rightshoulder dpup dpdown dpleft dpright
//   axis N AXIS VALUE        leftx lefty (-32768 to 32767), lefttrigger
//                            righttrigger (0 to 32767)
//
// The game reads the pads after each line, as it does when a real pad's
// device has news. The descriptor's end ends the script; the pads stay.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pads/pad_source_impl.h"

namespace ui {

namespace {

// The line's words, split at spaces.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = line.find_first_not_of(' '); at != std::string::npos; at = line.find_first_not_of(' ', at)) {
    const size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

int Number(const std::vector<std::string>& words, size_t i, int base = 10) {
  return i < words.size() ? static_cast<int>(std::strtol(words[i].c_str(), nullptr, base)) : -1;
}

const char* Word(const std::vector<std::string>& words, size_t i) { return i < words.size() ? words[i].c_str() : ""; }

// The device index SDL now gives the joystick with `id`, or -1.
int DeviceIndexOf(SDL_JoystickID id) {
  for (int i = 0; i < sdl::Lib().SDL_NumJoysticks(); ++i) {
    if (sdl::Lib().SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  }
  return -1;
}

}  // namespace

void PadSource::Impl::ReadScript(App& app) {
  std::array<char, 1024> buffer{};
  const ssize_t n = read(scriptFd, buffer.data(), buffer.size());
  if (n <= 0) {
    if (n == 0) EndScript();
    return;
  }
  scriptText.append(buffer.data(), static_cast<size_t>(n));
  for (size_t end = scriptText.find('\n'); end != std::string::npos; end = scriptText.find('\n')) {
    RunLine(scriptText.substr(0, end));
    scriptText.erase(0, end + 1);
    if (sdlUp) Update(&app);
  }
}

void PadSource::Impl::RunLine(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  const std::string what = Word(words, 0);
  if (what == "attach") {
    StartSdl();
    if (!sdlUp) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = static_cast<Uint16>(Number(words, 1, 16));
    desc.product_id = static_cast<Uint16>(Number(words, 2, 16));
    const int index = sdl::Lib().SDL_JoystickAttachVirtualEx(&desc);
    virtualPads.push_back(index >= 0 ? sdl::Lib().SDL_JoystickOpen(index) : nullptr);
    return;
  }
  const int number = Number(words, 1);
  if (number < 0 || number >= static_cast<int>(virtualPads.size()) || !virtualPads[number]) return;
  SDL_Joystick* joystick = virtualPads[number];
  const SDL_JoystickID id = sdl::Lib().SDL_JoystickInstanceID(joystick);
  if (what == "detach") {
    const int index = DeviceIndexOf(id);
    sdl::Lib().SDL_JoystickClose(joystick);
    virtualPads[number] = nullptr;
    if (index >= 0) sdl::Lib().SDL_JoystickDetachVirtual(index);
  } else if (what == "announce") {
    SDL_Event event{};
    event.type = SDL_CONTROLLERDEVICEADDED;
    event.cdevice.which = DeviceIndexOf(id);
    sdl::Lib().SDL_PushEvent(&event);
  } else if (what == "press" || what == "release") {
    const SDL_GameControllerButton button = sdl::Lib().SDL_GameControllerGetButtonFromString(Word(words, 2));
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
      sdl::Lib().SDL_JoystickSetVirtualButton(joystick, button, what == "press" ? SDL_PRESSED : SDL_RELEASED);
    }
  } else if (what == "axis") {
    int value = Number(words, 3);
    const SDL_GameControllerAxis axis = sdl::Lib().SDL_GameControllerGetAxisFromString(Word(words, 2));
    // A virtual trigger's whole travel is the joystick axis's, which SDL
    // turns into 0 to 32767.
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
      value = value * 2 - 32768;
    }
    if (axis != SDL_CONTROLLER_AXIS_INVALID) {
      sdl::Lib().SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(std::clamp(value, -32768, 32767)));
    }
  }
}

void PadSource::Impl::EndScript() {
  if (scriptFd >= 0) close(scriptFd);
  scriptFd = -1;
}

}  // namespace ui
