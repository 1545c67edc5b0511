; The busy cartridge with a picture drawn at every frame end (busy.s).
DRAW = 1
.include "busy.s"
