; The busy cartridge (busy.s) for the console's own machine: it waits for
; the picture processor's first vertical blank before it writes its
; registers, as the console needs.
WARM_UP = 1
.include "busy.s"
