; The drawing busy cartridge (busy.s) on an MMC3 board, its line
; interrupt on.
DRAW = 1
MAPPER = 4
.include "busy.s"
