/*
 * Turns SIGTERM and SIGINT into a flag that the backend polls. Hold installs the handler and
 * blocks both signals, SleepMask opens them for a sleep, and Take reads and clears the flag
 * afterwards. The flag and the saved handlers belong to the whole process, the mask to one object.
 */
#include "platform/ui/end_requests.h"

#include <pthread.h>

#include <utility>

namespace ui {

namespace {

volatile sig_atomic_t endRequested = 0;
void NoteRequestToEnd(int) { endRequested = 1; }

struct sigaction previousTerm {};
struct sigaction previousInt {};
bool handlersSet = false;

}  // namespace

void EndRequests::Hold() {
  endRequested = 0;
  struct sigaction note {};
  note.sa_handler = NoteRequestToEnd;
  sigemptyset(&note.sa_mask);
  if (!handlersSet) {
    sigaction(SIGTERM, nullptr, &previousTerm);
    sigaction(SIGINT, nullptr, &previousInt);
    if (previousTerm.sa_handler == SIG_DFL) sigaction(SIGTERM, &note, nullptr);
    if (previousInt.sa_handler == SIG_DFL) sigaction(SIGINT, &note, nullptr);
    handlersSet = true;
  }
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGINT);
  held_ = pthread_sigmask(SIG_BLOCK, &held, &sleepMask_) == 0;
}

void EndRequests::LetIn() {
  // Handlers go back before the mask, so a signal still pending meets the old handler once
  // unblocked.
  if (handlersSet) {
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    handlersSet = false;
  }
  if (std::exchange(held_, false)) pthread_sigmask(SIG_SETMASK, &sleepMask_, nullptr);
}

bool EndRequests::Take() {
  if (!endRequested) return false;
  endRequested = 0;
  return true;
}

bool EndRequests::Pending() { return endRequested != 0; }

}  // namespace ui
