#include "platform/atk/screen_reader.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/atk/atk_objects.h"
#include "platform/atk/desktop_status.h"
#include "platform/atk/glib_loop.h"

namespace a11y {

namespace {

// What is shown to the reader once accessibility is on. It stays for the
// rest of the game, as ATK's bridge, the types it knows and its bus do.
struct Shown {
  AtkLibrary atk;
  std::optional<ui::AccessibleTree> tree;
  std::optional<AtkObjects> objects;
  std::optional<GlibLoop> loop;
};
Shown* gShown = nullptr;

}  // namespace

// ATK's bridge reads the accessibility bus's address from the environment,
// where the game can name it only once it knows it, with the sound's thread
// running. A name given its place now, before any thread, is later given its
// value in that place: the environment does not move under a thread that
// reads it meanwhile.
std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return "";
  if (!std::getenv("AT_SPI_BUS_ADDRESS")) setenv("AT_SPI_BUS_ADDRESS", "", 0);
  return address;
}

ScreenReaderBridge::ScreenReaderBridge(std::string applicationName, std::string sessionBus, ui::App& app,
                                       ui::Backend& backend, Describe describe)
    : applicationName_(std::move(applicationName)),
      sessionBus_(std::move(sessionBus)),
      app_(app),
      backend_(backend),
      describe_(std::move(describe)),
      status_(std::make_unique<DesktopStatus>()) {
  backend_.AddWaitSource(*this);
  app_.WhenSettled([this] { Settled(); });
}

ScreenReaderBridge::~ScreenReaderBridge() {
  app_.WhenSettled(nullptr);
  backend_.RemoveWaitSource(*this);
}

void ScreenReaderBridge::Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs) {
  if (phase_ == Phase::Asking) status_->Prepare(fds, deadlineUs);
  if (phase_ == Phase::On) gShown->loop->Prepare(fds, deadlineUs, app_.NowUs());
}

void ScreenReaderBridge::Dispatch(ui::App&, std::span<const pollfd> fds) {
  if (phase_ == Phase::On) {
    gShown->loop->Dispatch(fds);
  } else if (phase_ == Phase::Asking && status_->Read(fds, app_.NowUs())) {
    if (status_->On()) {
      TurnOn();
    } else {
      phase_ = Phase::Off;
    }
  }
}

// The first time only after the first frame: the question costs the
// start-up nothing.
void ScreenReaderBridge::Settled() {
  if (phase_ == Phase::NotAsked) phase_ = status_->Ask(sessionBus_, app_.NowUs()) ? Phase::Asking : Phase::Off;
  if (phase_ != Phase::On) return;
  // Described afresh only when something changed: a tick that changed
  // nothing (the main screen's, five times a second) costs nothing more.
  if (!described_ || *described_ != app_.Changes()) {
    described_ = app_.Changes();
    const std::optional<ui::AccessibleScreen> screen = describe_();
    gShown->tree->Show(screen ? &*screen : nullptr, *gShown->objects);
  }
  if (gShown->objects->TakeNewListener()) gShown->tree->Activate(*gShown->objects);
}

void ScreenReaderBridge::TurnOn() {
  phase_ = Phase::Off;
  if (!gShown) {
    // ATK's bridge finds the accessibility bus by this name (its other way
    // is the session bus, which the game no longer names).
    const char* named = std::getenv("AT_SPI_BUS_ADDRESS");
    if ((!named || !*named) && !status_->AccessibilityBus().empty()) {
      setenv("AT_SPI_BUS_ADDRESS", status_->AccessibilityBus().c_str(), 1);
    }
    auto shown = std::make_unique<Shown>();
    if (!shown->atk.Load()) return;
    gShown = shown.release();
    gShown->tree.emplace(applicationName_);
    gShown->objects.emplace(gShown->atk, *gShown->tree);
    gShown->loop.emplace(gShown->atk);
    if (gShown->atk.atk_bridge_adaptor_init(nullptr, nullptr) != 0) return;
  }
  phase_ = Phase::On;
  Settled();
}

}  // namespace a11y
