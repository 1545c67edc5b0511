#include "machine/bus/address_space.h"

#include "machine/board/board.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/picture/picture_hint.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "platform/host/bit_masks.h"

namespace quazmir {

ControllerState controllers;

namespace {

constexpr int32_t kPictureMask = 0x3FFF;  // the picture processor's 16 KB address space
constexpr int32_t kReportRestart = 23;    // last report position before the report repeats

// $4000-$4013, $4015 and $4017; $4014 is the sprite transfer and $4016 the
// joypad strobe.
bool IsSoundRegister(int32_t address) {
  return (address >= 0x4000 && address <= 0x4013) || address == 0x4015 || address == 0x4017;
}

// $2004 and $2007 step by 32 when bit 2 of control is set.
int32_t AddressStep() { return (ppu.control & 0x04) != 0 ? 32 : 1; }

void AdvanceSpriteAddress() {
  ppu.spriteAddress += AddressStep();
  if (ppu.spriteAddress >= 256) ppu.spriteAddress -= 256;
}

// An address written through $2006 may reach past $3FFF; the picture
// memory repeats it, so only the low 14 bits count.
void FoldVramAddress() {
  if (ppu.vramAddress >= 0x4000) ppu.vramAddress &= kPictureMask;
}

int16_t ReadStatus() {
  const int16_t value = static_cast<int16_t>(ppu.status);
  ppu.status &= ~kVblankFlag;
  ppu.writeToggle = 0;
  return value;
}

int16_t ReadSpriteData() {
  const int16_t value = ReadStore(StoreFile::SpriteMemory, ppu.spriteAddress);
  AdvanceSpriteAddress();
  return value;
}

// The pattern tables are the cartridge's, the rest the console's own.
StoreSpot PictureDataSpot() {
  if (ppu.vramAddress <= kPatternEnd) return PictureSpot(ppu.vramAddress);
  const int32_t address = truePicture ? FoldPictureAddress(ppu.vramAddress) : ppu.vramAddress;
  return {StoreFile::PictureMemory, MapNameTable(address)};
}

// A board that counts lines sees A12 of the address $2006 and $2007 leave
// while the picture is off.
void ShowPictureAddress() {
  if (BoardCountsLines() && (ppu.mask & 0x18) == 0)
    SeePictureAddressLine(ppu.vramAddress, machineClock.cycles);
}

// The first read after a $2006 address is not followed by an advance, so
// the first two reads return the same byte.
int16_t ReadPictureData() {
  FoldVramAddress();
  const int16_t value = ReadStoreAt(PictureDataSpot());
  if (ppu.readPrimed == 0) {
    ppu.readPrimed = 1;
  } else {
    ppu.vramAddress += AddressStep();
    ShowPictureAddress();
  }
  return value;
}

// One bit of a joypad's serial report. The report holds the eight buttons,
// then zeros, one signature bit (position 18 on $4017, 19 on $4016), and
// repeats after position 23.
int16_t ReadJoypad(int32_t& position, int16_t buttons, int32_t signaturePosition) {
  int16_t value = 0;
  if (position >= 0 && position <= 7) {
    value = (buttons & BitMasks[position]) != 0 ? 1 : 0;
  } else if (position == signaturePosition) {
    value = 1;
  } else if (position == kReportRestart) {
    position = -2;
  }
  position += 1;
  return value;
}

// With the true picture the console's registers take the same writes:
// $2000's name table into t, the $2005 pair into t and fine x, and the
// $2006 pair, sharing the toggle, into t and then v.
void WriteControlToT(int16_t value) {
  ppu.t = static_cast<int16_t>((ppu.t & ~0x0C00) | ((value & 3) << 10));
}

void WriteScrollToT(int16_t value) {
  if (ppu.writeToggle == 0) {
    ppu.t = static_cast<int16_t>((ppu.t & ~0x001F) | (value >> 3));
    ppu.fineX = static_cast<int16_t>(value & 7);
  } else {
    ppu.t = static_cast<int16_t>((ppu.t & ~0x73E0) | ((value & 7) << 12) | ((value >> 3) << 5));
  }
}

// The $2007 address is v itself: the pair sets it whole at its second write.
void WriteAddressToT(int16_t value) {
  if (ppu.writeToggle == 0) {
    ppu.t = static_cast<int16_t>((ppu.t & 0x00FF) | ((value & 0x3F) << 8));
    ppu.writeToggle = -1;
  } else {
    ppu.t = static_cast<int16_t>((ppu.t & 0x7F00) | (value & 0xFF));
    ppu.v = ppu.t;
    ppu.vramAddress = ppu.t;
    ppu.writeToggle = 0;
  }
  ppu.readPrimed = 0;
}

void WriteScroll(int16_t value) {
  if (truePicture) WriteScrollToT(value);
  if (ppu.writeToggle != 0) {
    if (value < 240) ppu.scrollY = value;
  } else {
    ppu.scrollX = value;
  }
  ppu.writeToggle = ~ppu.writeToggle;
}

// No toggle: each write shifts the previous low byte up, so a high byte
// followed by a low byte leaves the full address.
void WriteVramAddress(int16_t value) {
  ppu.vramAddress = (ppu.vramAddress & 0xFF) * 256 + value;
  ppu.readPrimed = 0;
}

void WritePictureData(int16_t value) {
  FoldVramAddress();
  // Below $2000 the byte reaches the cartridge's character memory: its RAM,
  // and on the fixed board its ROM too.
  if (ppu.vramAddress > kPatternEnd || !board.characterReadOnly)
    WriteStoreAt(PictureDataSpot(), static_cast<uint8_t>(value));
  ppu.vramAddress += AddressStep();
  ShowPictureAddress();
}

void WriteSpriteData(int16_t value) {
  WriteStore(StoreFile::SpriteMemory, ppu.spriteAddress, static_cast<uint8_t>(value));
  AdvanceSpriteAddress();
}

// The whole page is read through the full decoding, registers included,
// and always fills sprite memory from 0.
void TransferSprites(int16_t page) {
  for (int32_t i = 0; i < 256; ++i) {
    int32_t source = page * 256 + i;
    WriteStore(StoreFile::SpriteMemory, i, static_cast<uint8_t>(BusRead(source)));
  }
}

// One strobe line reaches both joypads: while it is high the reports stay
// at their start, and the fall lets both count from the first button.
void WriteStrobe(int16_t value) {
  for (int32_t* position : {&controllers.readPosition1, &controllers.readPosition2}) {
    if ((value & 1) != 0) {
      *position = -1;
    } else if (*position == -1) {
      *position = 0;
    }
  }
}

// A write that moved the pattern slots or the arrangement starts a band of
// the console's own picture.
void WriteBoard(int32_t address, int16_t value, int32_t cycle) {
  const int32_t changes = BoardChangeCount();
  WriteCartridge(address, static_cast<uint8_t>(value & 0xFF), cycle);
  if (BoardChangeCount() != changes) {
    if (truePicture) {
      RecordBoardPictureChange();
    } else {
      NoteScrollOrBankWrite();
    }
  }
}

// ---- The console's own registers, with the console option ------------------

constexpr int32_t kPaletteStart = 0x3F00;
constexpr int32_t kPictureOn = 0x18;             // $2001: background or sprites shown
constexpr int32_t kAttributeMissingBits = 0x1C;  // bits 2-4 of a sprite's attribute byte
constexpr int32_t kSpriteSearchDots = 64;        // dots 1-64: sprite memory reads $FF
constexpr int32_t kAllPictureFlags = kVblankFlag | kSpriteZeroFlag | kSpriteOverflowFlag;

// The dot of the line the access comes on, and whether the picture
// processor is drawing then (the pre-render line and lines 0-239 with the
// picture on).
int32_t AccessDot() { return FrameDotOfCycles(machineClock.cycles) % kDotsPerLine; }
bool DrawingNow() {
  return (ppu.mask & kPictureOn) != 0 && LineOfCycle(machineClock.cycles) <= kTruePictureHeight - 1;
}

// The flag is read as it stands at the access's dot, also in the last
// instruction before vertical blank's pass and in the first after the
// frame's end before the next frame's pass; the low five bits are the
// open bus.
int16_t ReadConsoleStatus() {
  const int32_t dot = FrameDotOfCycles(machineClock.cycles);
  if (ppu.inVblank == 0 && !consolePpu.flagTaken) {
    if (dot == kVblankFlagDot - 1) {
      consolePpu.flagSuppressed = true;
    } else if (dot >= kVblankFlagDot && !consolePpu.flagSuppressed) {
      consolePpu.flagTaken = true;
      consolePpu.nmiSuppressed = dot <= kVblankFlagDot + 1;
      ppu.status |= kVblankFlag;
    }
  } else if (ppu.inVblank != 0 && dot >= kConsoleFrameDots + kFlagsClearDot) {
    ppu.status &= ~kAllPictureFlags;
  }
  const auto value = static_cast<int16_t>((ppu.status & 0xE0) | (consolePpu.latch & 0x1F));
  ppu.status &= ~kVblankFlag;
  ppu.writeToggle = 0;
  return value;
}

// Below the palette a read gives the buffer and fills it from the address;
// the palette is read at once, its top two bits the open bus, and fills
// the buffer from the name table beneath it.
int16_t ReadBufferedPictureData() {
  FoldVramAddress();
  int16_t value = consolePpu.readBuffer;
  if (ppu.vramAddress >= kPaletteStart) {
    value =
        static_cast<int16_t>((ReadStoreAt(PictureDataSpot()) & 0x3F) | (consolePpu.latch & 0xC0));
    consolePpu.readBuffer =
        ReadStore(StoreFile::PictureMemory, MapNameTable(ppu.vramAddress & 0x2FFF));
  } else {
    consolePpu.readBuffer = ReadStoreAt(PictureDataSpot());
  }
  ppu.vramAddress += AddressStep();
  ShowPictureAddress();
  return value;
}

// A read does not step the address; while drawing, the sprite search
// reads $FF during its first dots.
int16_t ReadConsoleSpriteData() {
  if (DrawingNow() && AccessDot() >= 1 && AccessDot() <= kSpriteSearchDots) return 0xFF;
  const int16_t value = ReadStore(StoreFile::SpriteMemory, ppu.spriteAddress);
  return (ppu.spriteAddress & 3) == 2 ? static_cast<int16_t>(value & ~kAttributeMissingBits)
                                      : value;
}

// A write steps the address by 1 whatever $2000 says; while drawing it
// stores nothing and bumps the address by 4.
void WriteConsoleSpriteData(int16_t value) {
  if (!DrawingNow())
    WriteStore(StoreFile::SpriteMemory, ppu.spriteAddress, static_cast<uint8_t>(value));
  ppu.spriteAddress = (ppu.spriteAddress + (DrawingNow() ? 4 : 1)) & 0xFF;
}

// The transfer starts at the sprite address and wraps round.
void TransferConsoleSprites(int16_t page) {
  for (int32_t i = 0; i < 256; ++i) {
    int32_t source = page * 256 + i;
    WriteStore(StoreFile::SpriteMemory, (ppu.spriteAddress + i) & 0xFF,
               static_cast<uint8_t>(BusRead(source)));
  }
}

// $2000, $2001, $2005 and $2006 until the first vertical blank ends (the
// next frame's pre-render line dot 1, also before that frame's pass).
bool ConsoleWriteIgnored(int32_t address) {
  if (!consolePpu.writesIgnored) return false;
  if (address != 0x2000 && address != 0x2001 && address != 0x2005 && address != 0x2006)
    return false;
  return FrameDotOfCycles(machineClock.cycles) < kConsoleFrameDots + kFlagsClearDot;
}

// The registers' writes; the console's picture processor keeps the byte
// as its open bus and may ignore it.
void WritePictureRegister(int32_t address, int16_t value) {
  if (trueConsole) {
    consolePpu.latch = static_cast<int16_t>(value & 0xFF);
    if (ConsoleWriteIgnored(address)) return;
    // Turning the picture on or off before the pre-render line's dot 339
    // settles whether the frame skips its last dot.
    if (address == 0x2001) SettleSkippedDot((value & kPictureOn) != 0, machineClock.cycles);
  }
  switch (address) {
    case 0x2000:  // control
      ppu.control = value & 0xFF;
      if (truePicture) {
        WriteControlToT(value);
        RecordPictureChange(PictureChangeKind::Registers);
      } else {
        NoteControlWrite(ppu.control);
      }
      break;
    case 0x2001:  // mask
      ppu.mask = value & 0xFF;
      if (truePicture) RecordPictureChange(PictureChangeKind::Registers);
      break;
    case 0x2003:  // sprite address
      ppu.spriteAddress = value & 0xFF;
      break;
    case 0x2004:  // sprite data
      if (trueConsole) {
        WriteConsoleSpriteData(value);
      } else {
        WriteSpriteData(value);
      }
      break;
    case 0x2005:  // scroll pair
      WriteScroll(value);
      if (truePicture) {
        RecordPictureChange(PictureChangeKind::Registers);
      } else {
        NoteScrollOrBankWrite();
      }
      break;
    case 0x2006:  // picture-memory address
      if (truePicture) {
        WriteAddressToT(value);
        RecordPictureChange(ppu.writeToggle == 0 ? PictureChangeKind::SetsV
                                                 : PictureChangeKind::Registers);
      } else {
        WriteVramAddress(value);
      }
      ShowPictureAddress();
      break;
    case 0x2007: {  // picture-memory data
      const int32_t used = ppu.vramAddress;
      if (!truePicture) NotePaletteWrite(used & kPictureMask, static_cast<uint8_t>(value));
      WritePictureData(value);
      if (truePicture) RecordPictureDataAccess(used, static_cast<int16_t>(value & 0xFF));
      break;
    }
    default:  // $2002 has nothing behind it
      break;
  }
}

}  // namespace

void FoldRegisterMirror(int32_t& address) {
  if (address >= 0x2000 && address <= 0x3FFF) address = (address & 7) + 0x2000;
}

int16_t BusRead(int32_t& address) {
  FoldRegisterMirror(address);
  if (address >= 0 && address <= kWorkRamEnd)
    return ReadStore(StoreFile::WorkRam, address & kWorkRamMask);
  if (address == 0x2002) {
    // The flags the picture raises at their dot are seen by a read at it.
    if (truePicture) UpdatePictureFlags();
    return trueConsole ? ReadConsoleStatus() : ReadStatus();
  }
  if (address == 0x2004) return trueConsole ? ReadConsoleSpriteData() : ReadSpriteData();
  if (address == 0x2007) {
    const int32_t used = ppu.vramAddress;
    const int16_t value = trueConsole ? ReadBufferedPictureData() : ReadPictureData();
    if (truePicture) RecordPictureDataAccess(used, -1);
    return value;
  }
  if (address == 0x4016) return ReadJoypad(controllers.readPosition1, controllers.buttons1, 19);
  if (address == 0x4017) return ReadJoypad(controllers.readPosition2, controllers.buttons2, 18);
  if (address >= kCartridgeBase && address <= 0xFFFF) return ReadCartridge(address);
  if (address == 0x4015 && trueConsole) return ReadSoundStatus(machineClock.cycles);
  // Write-only registers, unmapped ports and addresses past $FFFF.
  return 0;
}

void BusWrite(int32_t& address, int16_t value) {
  FoldRegisterMirror(address);
  if (address >= 0 && address <= 0x1FFF) {
    address &= kWorkRamMask;
    WriteStore(StoreFile::WorkRam, address, static_cast<uint8_t>(value));
  } else if (address >= 0x2000 && address <= 0x2007) {  // the picture processor's registers
    WritePictureRegister(address, value);
  } else if (address == 0x4014) {  // sprite transfer
    if (trueConsole) {
      TransferConsoleSprites(value);
    } else {
      TransferSprites(value);
    }
  } else if (address == 0x4016) {  // joypad strobe
    WriteStrobe(value);
  } else if (IsSoundRegister(address)) {  // the sound unit ($4017 strobes nothing)
    WriteSoundRegister(address, value, FramePosition{machineClock.cycles, kFrameLengthCycles});
  } else if (address >= kCartridgeBase && address <= 0xFFFF) {  // the board
    WriteBoard(address, value, machineClock.cycles);
  }
  // Everything else has nothing behind it.
}

// The board sees both writes of a read-modify-write, a cycle apart; every
// other address takes only the result, as the store files always have.
void BusWriteModified(int32_t& address, int16_t unchanged, int16_t result) {
  if (address >= kProgramRomBase && address <= 0xFFFF) {
    WriteBoard(address, unchanged, machineClock.cycles);
    WriteBoard(address, result, machineClock.cycles + 1);
  } else {
    BusWrite(address, result);
  }
}

void ResetAddressSpace() {
  ResetPpuState();
  controllers = {};
}

// Three bytes are read so the vectors and the fetch share one read; the
// third byte of $FFFE lies past the end of the file and reads as 0.
int32_t ReadVector(int32_t address) {
  uint8_t bytes[3] = {0, 0, 0};
  ReadCartridgeRun(address, bytes);
  return bytes[1] * 256 + bytes[0];
}

}  // namespace quazmir
