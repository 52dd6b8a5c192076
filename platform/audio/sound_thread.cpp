#include "platform/audio/sound_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/audio/last_clip.h"
#include "platform/audio/output_chooser.h"
#include "platform/sdl_library/sdl_library.h"

namespace ui {

// Everything the sound thread touches, kept alive by the thread itself for
// as long as it runs.
struct SoundThread::Core {
  Core(std::unique_ptr<AudioSystem> s, std::vector<std::unique_ptr<Output>> servers)
      : system(std::move(s)), servers(std::move(servers)), device(*system), sound(Outputs(), *system) {}

  // The servers in their order, then SDL's device.
  std::vector<Output*> Outputs() {
    std::vector<Output*> outputs;
    for (const auto& server : servers) outputs.push_back(server.get());
    outputs.push_back(&device);
    return outputs;
  }

  std::int64_t NowMs() const { return system->NowUs() / 1000; }
  void Run();
  void Finish(std::unique_lock<std::mutex>& lock);

  std::unique_ptr<AudioSystem> system;
  std::vector<std::unique_ptr<Output>> servers;
  DeviceOutput device;
  OutputChooser sound;

  std::mutex mutex;                                 // guards what follows
  std::condition_variable woken;                    // the sound thread's: something was handed over
  std::condition_variable done;                     // the game's: something was taken up, or the thread ended
  std::vector<std::function<void(Core&)>> changes;  // in the order handed over
  LastClip<std::uint8_t> clip;                      // not yet taken up
  std::uint64_t handed = 0, taken = 0;              // what was handed over, and taken up
  bool quit = false, leave = false;
  bool ended = false, down = true;
  bool deviceOpen = false;
};

void SoundThread::Core::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  std::int64_t dueMs = -1;  // when the sound wants to be asked again
  for (;;) {
    while (!quit && changes.empty() && !clip.Kept()) {
      if (dueMs < 0) {
        woken.wait(lock);
        continue;
      }
      const std::int64_t left = dueMs - NowMs();
      if (left <= 0) break;
      woken.wait_for(lock, std::chrono::milliseconds(left));
    }
    if (quit) break;
    std::vector<std::function<void(Core&)>> now;
    now.swap(changes);
    const bool play = clip.Kept();
    const std::int64_t atMs = clip.AtMs();
    const std::vector<std::uint8_t> wave = clip.Take();
    const std::uint64_t upTo = handed;
    lock.unlock();
    for (const auto& change : now) change(*this);
    if (play) sound.Play(wave, atMs);
    dueMs = sound.Tick(NowMs());
    const bool open = device.IsOpen();
    lock.lock();
    taken = upTo;
    deviceOpen = open;
    done.notify_all();
  }
  Finish(lock);
}

// The outputs let go, on this thread: at the program's end an open device
// is only silenced (closing it waits for SDL's audio thread to play out).
void SoundThread::Core::Finish(std::unique_lock<std::mutex>& lock) {
  const bool leaving = leave;
  lock.unlock();
  const bool left = leaving && device.IsOpen();
  if (leaving) device.Leave();
  sound.Close();  // the servers' connections, and the device unless it was left
  system->ThreadEnds();
  lock.lock();
  ended = true;
  down = !left;
  deviceOpen = false;
  done.notify_all();
}

SoundThread::SoundThread(std::unique_ptr<AudioSystem> system, std::vector<std::unique_ptr<Output>> servers)
    : core_(std::make_shared<Core>(std::move(system), std::move(servers))) {}

SoundThread::~SoundThread() {
  if (!ended_) End(false);
}

void SoundThread::Hand(const std::function<void(Core&)>& change) {
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (core_->quit) return;
    change(*core_);
    ++core_->handed;
  }
  // Started by the first thing handed over: a game that never plays a clip
  // starts no thread. Where no thread can be started (the address space or
  // the processes allowed are used up) the game is silent: what was handed
  // over waits, and the next hand-over tries again.
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([core = core_] { core->Run(); });
    } catch (const std::system_error&) {
      return;
    }
  }
  core_->woken.notify_one();
}

void SoundThread::FirstFrameShown() {
  const std::int64_t nowMs = core_->NowMs();
  Hand([nowMs](Core& c) { c.changes.emplace_back([nowMs](Core& s) { s.sound.FirstFrameShown(nowMs); }); });
}

void SoundThread::Play(std::span<const std::uint8_t> wave) {
  const std::int64_t nowMs = core_->NowMs();
  Hand([&](Core& c) { c.clip.Keep({wave.begin(), wave.end()}, nowMs); });
}

void SoundThread::TakeDeviceNews() {
  SDL_Event event;
  while (sdl::Lib().SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED) > 0) {
    if (event.adevice.iscapture) continue;
    if (event.type == SDL_AUDIODEVICEADDED) {
      OutputAdded(static_cast<int>(event.adevice.which));
    } else {
      OutputRemoved(event.adevice.which);
    }
  }
}

void SoundThread::OutputAdded(int index) {
  Hand([index](Core& c) {
    c.changes.emplace_back([index](Core& s) {
      if (s.device.OutputAdded(index)) s.sound.DevicesChanged();
    });
  });
}

void SoundThread::OutputRemoved(std::uint32_t device) {
  Hand([device](Core& c) {
    c.changes.emplace_back([device](Core& s) {
      s.device.OutputRemoved(s.system->IsDevice(device));
      s.sound.DevicesChanged();
    });
  });
}

bool SoundThread::DeviceOpen(double seconds) {
  std::unique_lock<std::mutex> lock(core_->mutex);
  core_->done.wait_for(lock, std::chrono::duration<double>(seconds),
                       [&] { return core_->taken >= core_->handed || core_->ended; });
  return core_->deviceOpen;
}

bool SoundThread::End(bool leave) {
  ended_ = true;
  if (!thread_.joinable()) return true;  // nothing was ever opened
  std::unique_lock<std::mutex> lock(core_->mutex);
  core_->quit = true;
  core_->leave = leave;
  core_->woken.notify_one();
  if (!core_->done.wait_for(lock, std::chrono::milliseconds(kEndMs), [&] { return core_->ended; })) {
    // Inside an open that does not finish: the thread goes on alone, with
    // the core it holds.
    lock.unlock();
    thread_.detach();
    return false;
  }
  const bool down = core_->down;
  lock.unlock();
  thread_.join();
  return down;
}

}  // namespace ui
