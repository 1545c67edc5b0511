; The drawing busy cartridge (busy.s) on an MMC1 board.
DRAW = 1
MAPPER = 1
.include "busy.s"
