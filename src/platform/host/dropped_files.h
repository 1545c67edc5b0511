// Files dropped on the window: the front end hands their host paths on,
// and the program takes them where it takes a cartridge's name (the title
// and the controls screens), which it says by accepting drops there.
#pragma once

#include <string>

namespace quazmir {

void AcceptDroppedFiles(bool accepted);
bool DroppedFilesAccepted();
// The front end's side; a drop while none are accepted is the front end's
// to turn away.
void DropFile(const std::string& hostPath);
// The program's side: the oldest drop not yet taken; false when there is none.
bool TakeDroppedFile(std::string& hostPath);

void ResetDroppedFiles();

}  // namespace quazmir
