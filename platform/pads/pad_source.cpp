#include "platform/pads/pad_source.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/pads/pad_source_impl.h"
#include "platform/ui/app.h"

namespace ui {

namespace {

// SDL's buttons and axes by the game's names: SDL names the face buttons by
// their place (A south, B east, X west, Y north) once it is told not to
// follow a Nintendo pad's labels.
int ButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return pad::kSouth;
    case SDL_CONTROLLER_BUTTON_B:
      return pad::kEast;
    case SDL_CONTROLLER_BUTTON_X:
      return pad::kWest;
    case SDL_CONTROLLER_BUTTON_Y:
      return pad::kNorth;
    case SDL_CONTROLLER_BUTTON_BACK:
      return pad::kBack;
    case SDL_CONTROLLER_BUTTON_START:
      return pad::kStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return pad::kLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return pad::kRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return pad::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return pad::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return pad::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return pad::kRight;
    default:
      return -1;  // the guide button, the sticks' clicks, paddles: nothing
  }
}

bool AxisOf(Uint8 sdlAxis, pad::Axis& axis) {
  switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      axis = pad::Axis::kLeftX;
      return true;
    case SDL_CONTROLLER_AXIS_LEFTY:
      axis = pad::Axis::kLeftY;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      axis = pad::Axis::kLeftTrigger;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      axis = pad::Axis::kRightTrigger;
      return true;
    default:
      return false;  // the right stick
  }
}

}  // namespace

PadSource::PadSource(Backend& backend, int scriptFd) : impl_(std::make_unique<Impl>(backend)) {
  impl_->scriptFd = scriptFd;
  impl_->WatchDevices();
  impl_->lookForPadsUs = backend.NowUs() + Impl::kLookForPadsAfterUs;
  backend.AddWaitSource(*this);
}

PadSource::~PadSource() {
  impl_->backend.RemoveWaitSource(*this);
  impl_->EndScript();
  impl_->StopSdl();
  if (impl_->inotifyFd >= 0) close(impl_->inotifyFd);
}

int PadSource::Count() const { return impl_->presses.Count(); }

bool PadSource::Started() const { return impl_->sdlUp; }

void PadSource::Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs) {
  const Impl& d = *impl_;
  if (d.inotifyFd >= 0) fds.push_back({d.inotifyFd, POLLIN, 0});
  if (d.scriptFd >= 0) fds.push_back({d.scriptFd, POLLIN, 0});
  for (const Impl::Opened& pad : d.opened) {
    if (pad.fd >= 0) fds.push_back({pad.fd, POLLIN, 0});
  }
  for (const std::int64_t due : {d.presses.NextDueUs(), d.nextLookUs, d.lookForPadsUs}) {
    if (due >= 0 && (deadlineUs < 0 || due < deadlineUs)) deadlineUs = due;
  }
}

// Only the descriptors with news are read; SDL is asked once for all of it.
void PadSource::Dispatch(App& app, std::span<const pollfd> fds) {
  Impl& d = *impl_;
  bool look = false;
  for (const pollfd& fd : fds) {
    if (fd.revents == 0) continue;
    if (fd.fd == d.inotifyFd) {
      look = d.ReadDeviceNews() || look;
    } else if (fd.fd == d.scriptFd) {
      d.ReadScript(app);
    } else {
      for (Impl::Opened& pad : d.opened) {
        if (pad.fd != fd.fd) continue;
        if (!Impl::Drain(pad.fd)) {
          close(pad.fd);  // pulled out: SDL sees it go
          pad.fd = -1;
          pad.unwatched = true;
        }
        look = true;
      }
    }
  }
  const std::int64_t now = d.backend.NowUs();
  if (d.lookForPadsUs >= 0 && now >= d.lookForPadsUs) {
    d.lookForPadsUs = -1;
    if (!d.sdlUp && Impl::AnyPadDevice()) d.StartSdl();
    look = true;
  }
  if (d.nextLookUs >= 0 && now >= d.nextLookUs) look = true;
  if (look && d.sdlUp) d.Update(&app);
  d.presses.Repeat(app, now);
}

void PadSource::Impl::StartSdl() {
  if (sdlUp || !sdl::Load()) return;
  // The game reads the pads itself when their devices say so: SDL neither
  // reads them whenever the display's events are pumped (the game would
  // lose them to the display's reader) nor wakes up to look for them.
  sdl::Lib().SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_OVERRIDE);
  // The face buttons by their place on every pad, a Nintendo pad's too.
  sdl::Lib().SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0", SDL_HINT_OVERRIDE);
  // Unless the player says otherwise (SDL reads its variables first): pads
  // come and go through /dev/input, which the game watches too (udev's news
  // would come on a connection the game cannot sleep on); and the kernel's
  // drivers read them, whose event devices speak only when something
  // changes (SDL's own readers of some pads take every report the pad
  // sends, hundreds a second). As the keyboard's, a pad's presses go to the
  // game only while its window has the focus (SDL's rule where it has the
  // window).
  sdl::Lib().SDL_SetHint("SDL_JOYSTICK_DISABLE_UDEV", "1");
  sdl::Lib().SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
  if (sdl::Lib().SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  sdlUp = true;
  TakeEvents(nullptr);  // the pads there already
}

void PadSource::Impl::StopSdl() {
  if (!sdlUp) return;
  for (Opened& pad : opened) {
    if (pad.fd >= 0) close(pad.fd);
    sdl::Lib().SDL_GameControllerClose(pad.controller);
  }
  opened.clear();
  for (SDL_Joystick* joystick : virtualPads) {
    if (joystick) sdl::Lib().SDL_JoystickClose(joystick);
  }
  virtualPads.clear();
  TakeEvents(nullptr);
  sdl::Lib().SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  sdlUp = false;
}

void PadSource::Impl::Update(App* app) {
  sdl::Lib().SDL_GameControllerUpdate();
  TakeEvents(app);
}

// SDL queues what it read with the display's events; the pads' are taken
// out at once, before the display's reader could take them.
void PadSource::Impl::TakeEvents(App* app) {
  std::array<SDL_Event, 16> events{};
  int n = 0;
  while ((n = sdl::Lib().SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT, SDL_JOYAXISMOTION,
                                        SDL_CONTROLLERSENSORUPDATE)) > 0) {
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = events[static_cast<size_t>(i)];
      switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
          Add(e.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          Remove(e.cdevice.which);
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          if (const int button = ButtonOf(e.cbutton.button); app && button >= 0) {
            presses.Button(*app, e.cbutton.which, static_cast<pad::Button>(button), e.type == SDL_CONTROLLERBUTTONDOWN,
                           backend.NowUs());
          }
          break;
        case SDL_CONTROLLERAXISMOTION:
          if (pad::Axis axis{}; app && AxisOf(e.caxis.axis, axis)) {
            presses.Axis(*app, e.caxis.which, axis, e.caxis.value, backend.NowUs());
          }
          break;
        default:
          break;  // the joysticks' own events, and the rest
      }
    }
  }
  const bool unwatched = std::any_of(opened.begin(), opened.end(), [](const Opened& p) { return p.unwatched; });
  nextLookUs = unwatched ? backend.NowUs() + kLookEveryUs : -1;
}

// A pad SDL announces again (some systems do, and SDL itself does for the
// pads there when it starts) is known by its instance id and taken once.
void PadSource::Impl::Add(int deviceIndex) {
  const SDL_JoystickID id = sdl::Lib().SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || presses.Has(id)) return;
  SDL_GameController* controller = sdl::Lib().SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  const char* path = sdl::Lib().SDL_GameControllerPath(controller);
  const int fd = path && *path ? OpenForWaiting(path) : -1;
  opened.push_back({controller, id, fd, fd < 0 && !sdl::Lib().SDL_JoystickIsVirtual(deviceIndex)});
  presses.Added(id);
}

void PadSource::Impl::Remove(SDL_JoystickID id) {
  auto it = std::find_if(opened.begin(), opened.end(), [id](const Opened& p) { return p.id == id; });
  if (it == opened.end()) return;
  if (it->fd >= 0) close(it->fd);
  sdl::Lib().SDL_GameControllerClose(it->controller);
  opened.erase(it);
  presses.Removed(id);
}

}  // namespace ui
