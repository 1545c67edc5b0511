// The console's reset button.
#include "machine/board/board.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/ppu_state.h"
#include "machine/sound/sound_unit.h"
#include "program/run/rewind.h"
#include "program/run/run_loop.h"
#include "program/run/wait_loop.h"
#include "program/saves/saved_machine.h"

namespace quazmir {

void ResetConsole() {
  ppu = PpuState{};
  const bool listening = sound.listening;
  ResetSoundUnit();
  sound.listening = listening;
  PowerOnBoardRegisters();
  ResetProcessor();
  waitLoopWatch.armed = false;
  ClearRewind();
}

}  // namespace quazmir
