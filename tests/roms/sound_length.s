; A note ended by its length counter (index 4: 40 half frames) in each mode
; of the frame sequencer: 4-step from frame 10, 5-step from frame 50.
.include "sound_player.inc"

Events:
    EnableAll
    write 10, $00, $9F       ; duty 2, length counting, constant volume 15
    write 10, $01, $08
    write 10, $02, <253
    write 10, $03, $20 | >253
    write 49, $17, $80       ; 5-step mode
    write 50, $02, <253
    write 50, $03, $20 | >253
    EndEvents
