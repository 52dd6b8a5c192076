// SDL's events as the game's input, and what the window's and the sound
// devices' news change.

#include <SDL.h>

#include "platform/sdl/sdl_backend_impl.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/ui/app.h"

namespace ui {

using sdl_keys::ButtonBit;
using sdl_keys::HeldButtons;
using sdl_keys::ShiftBits;
using sdl_keys::VirtualKey;

void SdlBackend::Impl::Translate(App& app, const SDL_Event& event) {
  InputEvent input;
  switch (event.type) {
    case SDL_QUIT:
      app.RequestEnd();
      return;
    case SDL_AUDIODEVICEREMOVED:
      // Headphones unplugged: the next clip goes to the new default device.
      if (!event.adevice.iscapture) sound->OutputRemoved(event.adevice.which);
      return;
    case SDL_AUDIODEVICEADDED:
      // A device plugged in may be the new default; devices listed at start
      // arrive here too and change nothing.
      if (!event.adevice.iscapture) sound->OutputAdded(static_cast<int>(event.adevice.which));
      return;
    case SDL_DISPLAYEVENT:
      FitDesktop();
      app.MarkDirty();
      return;
    case SDL_WINDOWEVENT:
      // Back from another program: the cursor is again as the game wants it.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_ENTER ||
          event.window.event == SDL_WINDOWEVENT_SHOWN) {
        SDL_ShowCursor(cursorVisible ? SDL_ENABLE : SDL_DISABLE);
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) KeepFullScreen();
      // A new size: the frame follows it, and the next screen that loads
      // lays itself out for it.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FollowWindowSize();
      if (event.window.event == SDL_WINDOWEVENT_MOVED) FitDesktop();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        app.MarkDirty();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
                 event.window.event == SDL_WINDOWEVENT_SHOWN) {
        // Uncovered, where SDL read the news: the frame held is put back whole.
        if (serverBackground && !surfaceLost) {
          PutBack(ToPhysical({0, 0, width, height}));
        } else {
          app.MarkDirty();
        }
      }
      return;
    case SDL_MOUSEMOTION:
      input.kind = InputEvent::Kind::MouseMove;
      input.x = PointerX(event.motion.x);
      input.y = PointerY(event.motion.y);
      input.button = HeldButtons(event.motion.state);
      input.shift = ShiftBits(SDL_GetModState());
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      input.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
      input.x = PointerX(event.button.x);
      input.y = PointerY(event.button.y);
      input.button = ButtonBit(event.button.button);
      input.shift = ShiftBits(SDL_GetModState());
      if (input.button == 0) return;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key's repeats arrive as further key downs, as the game expects.
      input.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      input.key = VirtualKey(event.key.keysym);
      input.shift = ShiftBits(event.key.keysym.mod);
      if (input.key == 0) return;
      break;
    default:
      return;
  }
  app.Post(input);
}

}  // namespace ui
