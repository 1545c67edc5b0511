; The drawing busy cartridge (busy.s) for the console's own machine, which
; waits for the picture processor's first vertical blank.
DRAW = 1
WARM_UP = 1
.include "busy.s"
