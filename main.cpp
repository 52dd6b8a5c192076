// Starts the game: the backend for the desktop (its own Wayland window, or
// its own X11 one), the App, the five screens, what a screen reader is told of
// them; then the WAIT screen is shown and the event loop runs until the
// player leaves.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "media/pictures.h"
#include "platform/atk/screen_reader.h"
#include "platform/pads/pad_source.h"
#include "platform/ui/app.h"
#include "platform/ui/trace.h"
#include "platform/wayland/display_path.h"
#include "screens/accessible.h"
#include "screens/forms.h"

namespace {

// A launcher may start the game with its input or output closed. Whatever
// opens a descriptor then takes that number (the X connection would become
// the game's stderr, and what a library writes there would go into the X
// protocol), so each closed one is opened on /dev/null first: the game's one
// line of trouble goes nowhere instead.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    // The lowest free number: this one, as those below it are open.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace

int main() {
  OpenClosedStandardDescriptors();
  // The threads besides the game's own (the sound thread, libpulse's main
  // loop, SDL's audio thread) allocate little; with one malloc arena what
  // they free goes back to the main heap instead of an arena per thread that
  // stays resident for the rest of the game.
  mallopt(M_ARENA_MAX, 1);
  // A large block (a long clip's samples, a sound server's buffers) goes back
  // to the system when it is freed. Left to itself, malloc raises its mmap
  // threshold past the first such block freed and keeps the next ones in the
  // heap, so every reconnect to a restarted server would stay resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The benchmark hands the game a descriptor for its timer trace.
  ui::trace::WriteTicksTo(ui::trace::DescriptorFromEnvironment("TICTACTOE_TRACE_FD"));
  const std::string sessionBus = a11y::SessionBusAddress();  // before the backend hides it from SDL
  ui::WindowSettings window{.title = "Tic-Tac-Toe", .icon = {}};
  if (auto icon = media::LoadPicture("Form111", "icon")) window.icon = ui::Bitmap(icon->Pixels());
  const std::unique_ptr<ui::DesktopBackend> desktop = ui::OpenDesktop(window);
  ui::DesktopBackend& backend = *desktop;
  if (!backend.Ok()) {
    std::fprintf(stderr, "tictactoe: cannot open the game's window: %s\n", backend.Problem().c_str());
    return 1;
  }
  ui::App app(backend);
  screens::Forms forms(app);
  // Gamepads, watched in the same sleep; a test may hand the game a pipe
  // that attaches and presses virtual ones.
  ui::PadSource pads(backend, ui::trace::DescriptorFromEnvironment("TICTACTOE_PAD_SCRIPT_FD"));
  screens::AccessibleGame accessible(forms);
  a11y::ScreenReaderBridge reader(window.title, sessionBus, app, backend, [&] { return accessible.Describe(); });
  try {
    forms.Start();
    app.Run();
  } catch (const ui::ProgramEnded&) {
  }
  backend.PrepareToExit();
  return 0;
}
