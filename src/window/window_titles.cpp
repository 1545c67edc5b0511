// The window host's titles: the title the window shows for the moment
// (playing, paused, awaiting the closing key), a message over it for a
// while, and the notices the settings leave, one after another.
#include <string>

#include "window/strip_messages.h"
#include "window/window_host.h"

namespace quazmir {

void WindowHost::SetBaseTitle(const char* title) {
  baseTitle_ = title;
  if (!titleTimed_) ShowTitle();
}

void WindowHost::ShowTitle() { window_.SetTitle(baseTitle_); }

// A message in the title (and on the strip) for two seconds, a notice for
// five; then the title goes back to what it was.
void WindowHost::ShowTimedMessage(const std::string& message, Clock::duration time) {
  title_ = message;
  window_.SetTitle(title_);
  titleUntil_ = Clock::now() + time;
  titleTimed_ = true;
}

void WindowHost::ShowNextNotice() {
  if (std::string notice; TakeNotice(notice))
    ShowTimedMessage(kMessagePrefix + notice, kNoticeTime);
}

void WindowHost::EndTimedMessage() {
  titleTimed_ = false;
  ShowTitle();
}

}  // namespace quazmir
