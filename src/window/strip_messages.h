// The window's notices: warnings and hints that matter more than a key's
// outcome (a mapper not built, a battery file that cannot be written, a
// setting skipped, the picture hint), shown in the title and on the strip
// for kNoticeTime each, one after another.
#pragma once

#include <chrono>
#include <string>

namespace quazmir {

constexpr auto kNoticeTime = std::chrono::seconds(5);

void QueueNotice(const std::string& notice);
// The next notice to show, false when none waits.
bool TakeNotice(std::string& notice);
void ResetNotices();

}  // namespace quazmir
