#pragma once
// The game shown to a screen reader when the desktop's accessibility is on.
// Once the game has shown its first frame the session bus is asked whether
// it is (DesktopStatus); if so, GLib, ATK and ATK's bridge to AT-SPI are
// loaded, the screens' accessible tree is shown through them (AtkObjects)
// and brought up to date each time the game settles, and GLib's main
// context runs in the game's sleep (GlibLoop). With it off, none of them is
// ever loaded.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/accessible.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"

namespace a11y {

class DesktopStatus;

// The session bus as the environment names it: to be read before anything
// hides it (the X11 backend gives SDL none).
std::string SessionBusAddress();

class ScreenReaderBridge : public ui::WaitSource {
 public:
  // The screen in front as a screen reader is told of it, or none.
  using Describe = std::function<std::optional<ui::AccessibleScreen>()>;

  // `applicationName` names the program to the reader.
  ScreenReaderBridge(std::string applicationName, std::string sessionBus, ui::App& app, ui::Backend& backend,
                     Describe describe);
  ScreenReaderBridge(const ScreenReaderBridge&) = delete;
  ScreenReaderBridge& operator=(const ScreenReaderBridge&) = delete;
  ~ScreenReaderBridge() override;

  void Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs) override;
  void Dispatch(ui::App& app, std::span<const pollfd> fds) override;

 private:
  void Settled();
  void TurnOn();

  enum class Phase { NotAsked, Asking, Off, On };
  std::string applicationName_;
  std::string sessionBus_;
  ui::App& app_;
  ui::Backend& backend_;
  Describe describe_;
  Phase phase_ = Phase::NotAsked;
  std::optional<std::uint64_t> described_;  // the App's changes when last described
  std::unique_ptr<DesktopStatus> status_;
};

}  // namespace a11y
