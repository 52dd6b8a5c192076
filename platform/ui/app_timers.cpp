#include "platform/ui/app.h"

#include <algorithm>

#include "platform/ui/element.h"
#include "platform/ui/screen.h"
#include "platform/ui/trace.h"

// The App's timers: which runs, when each is due, and the one due first.

namespace ui {

std::int64_t App::NextDeadlineUs() const {
  std::int64_t next = -1;
  auto consider = [&](std::int64_t t) {
    if (t >= 0 && (next < 0 || t < next)) next = t;
  };
  for (const Timer* t : timers_) consider(t->dueUs_);
  consider(tooltipDue_);
  consider(tooltipHideDue_);
  return next;
}

bool App::FireDueTimer() {
  const std::int64_t now = NowUs();
  Timer* due = nullptr;
  for (Timer* t : timers_) {
    if (t->dueUs_ > now) continue;
    if (!due || t->dueUs_ < due->dueUs_ || (t->dueUs_ == due->dueUs_ && t->order_ < due->order_)) {
      due = t;
    }
  }
  if (!due) return false;
  trace::TimerTick(*due, due->dueUs_);
  // The next tick is counted from this one; a late tick is not repeated.
  const std::int64_t interval = std::int64_t{due->Interval} * 1000;
  due->dueUs_ += interval;
  if (due->dueUs_ <= now) due->dueUs_ = now + interval;
  due->order_ = ++timerOrder_;
  // A tick inside the yield of an input's handler is not that input's.
  const HandlingRestore restore{handling_, handling_};
  handling_ = {};
  if (due->Tick) due->Tick();
  return true;
}

void App::TimerChanged(Timer& timer, bool restart) {
  const bool running = timer.Enabled && timer.Interval > 0 && timer.OwnerScreen();
  auto it = std::find(timers_.begin(), timers_.end(), &timer);
  if (!running) {
    if (it != timers_.end()) timers_.erase(it);
    timer.scheduled_ = false;
    return;
  }
  if (it == timers_.end()) {
    timers_.push_back(&timer);
  } else if (!restart) {
    return;
  }
  timer.scheduled_ = true;
  timer.dueUs_ = NowUs() + std::int64_t{timer.Interval} * 1000;
  timer.order_ = ++timerOrder_;
}

namespace {
void CollectTimers(const Container& c, std::vector<Timer*>& out) {
  for (Element* e : c.Children()) {
    if (auto* t = dynamic_cast<Timer*>(e)) out.push_back(t);
    if (const Container* inner = e->AsContainer()) CollectTimers(*inner, out);
  }
}
}  // namespace

void App::ScreenLoaded(Screen& screen) {
  ++changes_;
  std::vector<Timer*> timers;
  CollectTimers(*screen.Elements(), timers);
  for (Timer* t : timers) TimerChanged(*t, true);
}

}  // namespace ui
