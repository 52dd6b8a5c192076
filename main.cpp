// Starts the game: the backend for the desktop (its own Wayland window, or
// SDL's X11 one), the App, the five screens; then the WAIT
// screen is shown and the event loop runs until the player leaves.
#include <malloc.h>

#include <cstdio>
#include <memory>

#include "media/pictures.h"
#include "platform/ui/app.h"
#include "platform/ui/trace.h"
#include "platform/wayland/display_path.h"
#include "screens/forms.h"

int main() {
  // The threads besides the game's own (the sound thread, a sound server
  // player's thread and its library's, SDL's audio thread) allocate little;
  // with one malloc arena what they free goes back to the main heap instead
  // of an arena per thread that stays resident for the rest of the game.
  mallopt(M_ARENA_MAX, 1);
  // A large block (a sound server stream's buffers, a few MB) goes back to
  // the system when it is freed. Left to itself, malloc raises its mmap
  // threshold past the first such block freed and keeps the next ones in
  // the heap, so every reconnect to a restarted server would stay resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The benchmark hands the game a descriptor for its timer trace.
  ui::trace::WriteTicksTo(ui::trace::DescriptorFromEnvironment("TICTACTOE_TRACE_FD"));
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
  try {
    forms.Start();
    app.Run();
  } catch (const ui::ProgramEnded&) {
  }
  backend.PrepareToExit();
  return 0;
}
