// Skipping waiting loops changes nothing but the file accesses: every test
// cartridge, the demo, the polling benchmark cartridge and a table of
// waiting loops run for some hundreds of frames with the skip on and with
// it off, and every frame ends with the same processor state, joypad and
// picture-processor registers, store files, sound and picture.
#include "program/run/wait_loop.h"

#include <array>
#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/sound/sound_output.h"
#include "platform/vga/display.h"
#include "program/run/run_loop.h"
#include "support/machine/board_image.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

// Every cartridge runs this many frames each way; a loop of the table,
// which does the same every frame, a few less.
constexpr int kFrames = 300;
constexpr int kConsoleFrames = 120;
constexpr int kLoopFrames = 200;
constexpr size_t kHeaderSize = 16;
constexpr int32_t kBankSize = 0x4000;
constexpr int32_t kCharacterRomSize = 0x2000;
constexpr int64_t kPassesPerFrameAtMost = 40000;  // an instruction takes at least 1 cycle

// A frame's parts are compared by digest: the library's string hash of
// the bytes, chained.
class Digest {
 public:
  void Add(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    value_ = (value_ ^ std::hash<std::string_view>{}(text)) * 1099511628211ULL;
  }
  void Add(int64_t number) {
    uint8_t bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    Add(bytes);
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 14695981039346656037ULL;
};

// The parts of a frame's end that are compared, by name.
constexpr std::array<const char*, 9> kParts = {"processor state", "picture-processor registers",
                                               "joypad ports",    "PRGROM.tmp",
                                               "PPU-MEM.tmp",     "NES-RAM.tmp",
                                               "SPR-RAM.tmp",     "sound",
                                               "picture"};
using FrameDigest = std::array<uint64_t, kParts.size()>;

uint64_t ProcessorDigest() {
  Digest digest;
  for (int64_t field :
       {int64_t{cpu.a}, int64_t{cpu.x}, int64_t{cpu.y}, int64_t{cpu.s}, int64_t{cpu.p},
        int64_t{cpu.pc}, int64_t{machineClock.cycles}, int64_t{cpu.opcode}, int64_t{cpu.operand1},
        int64_t{cpu.operand2}, int64_t{cpu.operation}, int64_t{cpu.opcodeGroup},
        int64_t{cpu.previousPc}, int64_t{cpu.frameCount}})
    digest.Add(field);
  digest.Add(cpu.instructionBytes);
  return digest.value();
}

uint64_t PictureProcessorDigest() {
  Digest digest;
  for (int64_t field : {int64_t{ppu.control}, int64_t{ppu.mask}, int64_t{ppu.status},
                        int64_t{ppu.spriteAddress}, int64_t{ppu.writeToggle},
                        int64_t{ppu.vramAddress}, int64_t{ppu.readPrimed}, int64_t{ppu.scrollX},
                        int64_t{ppu.scrollY}, int64_t{board.mirroring}, int64_t{ppu.inVblank}})
    digest.Add(field);
  return digest.value();
}

uint64_t JoypadDigest() {
  Digest digest;
  for (int64_t field : {int64_t{controllers.buttons1}, int64_t{controllers.buttons2},
                        int64_t{controllers.readPosition1}, int64_t{controllers.readPosition2}})
    digest.Add(field);
  return digest.value();
}

uint64_t StoreDigest(StoreFile file, int32_t first, int32_t size) {
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  ReadStore(file, first, bytes);
  Digest digest;
  digest.Add(bytes);
  return digest.value();
}

// Keeps the digest of each emulated frame's samples.
class SoundRecorder : public SoundSink {
 public:
  void PlaySoundFrame(std::span<const int16_t> samples) override {
    Digest digest;
    digest.Add(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(samples.data()),
                                        samples.size_bytes()));
    last = digest.value();
  }
  uint64_t last = 0;
};

struct RunResult {
  std::vector<FrameDigest> frames;
  int64_t reads = 0;  // the machine's own, the digests' reads left out
};

class WaitLoopSkipTest : public test::QuazmirTest {
 protected:
  void TearDown() override {
    if (memoryStore.open) CloseStoreFiles();
    QuazmirTest::TearDown();
  }

  // A fresh machine with the image's memory, as the loader leaves it: a
  // 16 KB program ROM fills both banks, character ROM at $0000 of picture
  // memory, everything else zero.
  void LoadImage(const std::vector<uint8_t>& image) {
    if (memoryStore.open) CloseStoreFiles();
    test::ResetTestState();
    SetDriveCRoot(driveC_.string());
    OpenStoreFiles();
    if ((image[6] >> 4) != 0) {  // a board that switches banks
      test::PlaceBoardImage(image);
      return;
    }
    const int banks = image[4];
    const auto program = std::span(image).subspan(kHeaderSize, banks * kBankSize);
    WriteStore(StoreFile::ProgramRom, 0x8000, program);
    if (banks == 1) WriteStore(StoreFile::ProgramRom, 0x8000 + kBankSize, program);
    std::vector<uint8_t> pictureMemory(0x4000, 0);
    const size_t character = kHeaderSize + banks * kBankSize;
    if (image.size() >= character + kCharacterRomSize)
      std::memcpy(pictureMemory.data(), image.data() + character, kCharacterRomSize);
    WriteStore(StoreFile::PictureMemory, 0, pictureMemory);
    std::vector<uint8_t> zeros(0x800, 0);
    WriteStore(StoreFile::WorkRam, 0, zeros);
    WriteStore(StoreFile::SpriteMemory, 0, std::span(zeros).first(0x100));
    board.mirroring = (image[6] & 0x08) != 0 ? 2 : (image[6] & 0x01);
  }

  FrameDigest DigestFrame(const SoundRecorder& sound) {
    return {ProcessorDigest(),
            PictureProcessorDigest(),
            JoypadDigest(),
            StoreDigest(StoreFile::ProgramRom, 0x8000, 0x8000),
            StoreDigest(StoreFile::PictureMemory, 0, 0x4000),
            StoreDigest(StoreFile::WorkRam, 0, 0x800),
            StoreDigest(StoreFile::SpriteMemory, 0, 0x100),
            sound.last,
            [] {
              Digest digest;
              digest.Add(CaptureShownPicture().rgb);
              return digest.value();
            }()};
  }

  // The machine from its reset, with the console picture on.
  void Start(const std::vector<uint8_t>& image, bool skip) {
    LoadImage(image);
    truePicture = truePictureOn || trueConsoleOn;
    trueConsole = trueConsoleOn;
    if (sceneNumber >= 0)
      WriteStore(StoreFile::WorkRam, kSceneNumberAddress, static_cast<uint8_t>(sceneNumber));
    SetWaitLoopSkip(skip);
    EnterConsoleScreen();
    ResetProcessor();
  }

  // Runs the passes up to and including the next frame end's.
  static bool RunFrame() {
    const int32_t target = cpu.frameCount + 1;
    for (int64_t pass = 0; cpu.frameCount < target; ++pass) {
      if (pass > kPassesPerFrameAtMost) return false;
      ProcessorPass();
    }
    return true;
  }

  RunResult Run(const std::vector<uint8_t>& image, bool skip, int frames) {
    RunResult result;
    Start(image, skip);
    SoundRecorder sound;
    SetSoundSink(&sound);
    for (int frame = 0; frame < frames; ++frame) {
      const int64_t readsBefore = fileCounters.reads;
      if (!RunFrame()) {
        ADD_FAILURE() << "frame " << frame + 1 << " never ended";
        break;
      }
      result.reads += fileCounters.reads - readsBefore;
      result.frames.push_back(DigestFrame(sound));
    }
    SetSoundSink(nullptr);
    return result;
  }

  // Runs the image both ways and compares every frame, part by part; the
  // first frame that differs is reported.
  void ExpectSameFrames(const std::vector<uint8_t>& image, int frames, RunResult& skipped,
                        RunResult& full) {
    skipped = Run(image, true, frames);
    full = Run(image, false, frames);
    ASSERT_EQ(skipped.frames.size(), full.frames.size());
    for (size_t frame = 0; frame < skipped.frames.size(); ++frame) {
      for (size_t part = 0; part < kParts.size(); ++part) {
        ASSERT_EQ(skipped.frames[frame][part], full.frames[frame][part])
            << "frame " << frame + 1 << " differs in the " << kParts[part];
      }
    }
  }

  // For the scenes of the console's own picture: the option, and the scene
  // the cartridge draws (its byte at $FF), put in place before the reset.
  static constexpr int32_t kSceneNumberAddress = 0xFF;
  bool truePictureOn = false;
  bool trueConsoleOn = false;
  int sceneNumber = -1;
};

// ---- Cartridges ---------------------------------------------------------------

struct CartridgeCase {
  const char* name;  // tests/roms/NAME.s, the demo, or a benchmark cartridge
  bool waitsByPolling;
};

void PrintTo(const CartridgeCase& row, std::ostream* out) { *out << row.name; }

class CartridgeSkipTest : public WaitLoopSkipTest,
                          public ::testing::WithParamInterface<CartridgeCase> {};

TEST_P(CartridgeSkipTest, RunsFrameForFrameAsWithTheLoopsInFull) {
  const std::vector<uint8_t> image = test::ReadHostFile(test::RomPath(GetParam().name));
  ASSERT_GE(image.size(), kHeaderSize + kBankSize) << GetParam().name;
  RunResult skipped, full;
  ExpectSameFrames(image, kFrames, skipped, full);
  // The polling cartridge waits most of each frame: the skip is what saves
  // its reads (the benchmark's goal is five times fewer).
  if (GetParam().waitsByPolling) {
    EXPECT_GT(full.reads, 5 * skipped.reads);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cartridges, CartridgeSkipTest,
    ::testing::Values(CartridgeCase{"cpu_program", false}, CartridgeCase{"debugger_step", false},
                      CartridgeCase{"sound_dmc", false}, CartridgeCase{"sound_envelope", false},
                      CartridgeCase{"sound_length", false}, CartridgeCase{"sound_levels", false},
                      CartridgeCase{"sound_noise", false}, CartridgeCase{"sound_pitch", false},
                      CartridgeCase{"sound_silence", false}, CartridgeCase{"sound_sweep", false},
                      CartridgeCase{"video_scene", false}, CartridgeCase{"DEMO", false},
                      CartridgeCase{"POLLDRAW", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// With the console's own machine the skip's equality test runs on the
// console's processor, and the skip is as exact (over fewer frames: the
// designed runs above already cover the long stretches). The sound
// cartridge waits for the interrupt while a looping sample's fetches halt
// the processor, so an iteration that held a halt measures no other.
class ConsoleCartridgeSkipTest : public WaitLoopSkipTest,
                                 public ::testing::WithParamInterface<CartridgeCase> {};

TEST_P(ConsoleCartridgeSkipTest, RunsFrameForFrameAsWithTheLoopsInFull) {
  const std::vector<uint8_t> image = test::ReadHostFile(test::RomPath(GetParam().name));
  ASSERT_GE(image.size(), kHeaderSize + kBankSize) << GetParam().name;
  trueConsoleOn = true;
  RunResult skipped, full;
  ExpectSameFrames(image, kConsoleFrames, skipped, full);
  if (GetParam().waitsByPolling) {
    EXPECT_GT(full.reads, 5 * skipped.reads);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cartridges, ConsoleCartridgeSkipTest,
    ::testing::Values(CartridgeCase{"cpu_program", false}, CartridgeCase{"loop_timing", false},
                      CartridgeCase{"console_timing", false}, CartridgeCase{"console_dummy", false},
                      CartridgeCase{"console_interrupts", false},
                      CartridgeCase{"console_opcodes", false},
                      CartridgeCase{"console_frame", false}, CartridgeCase{"console_sound", false},
                      CartridgeCase{"console_picture", false},
                      CartridgeCase{"sprite_zero_dot", false}, CartridgeCase{"sound_dmc", false},
                      CartridgeCase{"sound_length", false}, CartridgeCase{"DEMO", false},
                      CartridgeCase{"POLLDRAW", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// With the console's own picture the sprite-0 flag comes at its line: the
// split scenes poll $2002 for it each frame, and the skip stops there, so
// every change lands on the same line as with the loops in full.
TEST_F(WaitLoopSkipTest, TruePictureSplitScenesRunAsWithTheLoopsInFull) {
  const std::vector<uint8_t> image = test::ReadHostFile(test::RomPath("true_picture_scenes"));
  truePictureOn = true;
  for (const int scene : {5, 6, 7}) {
    SCOPED_TRACE(scene);
    sceneNumber = scene;
    RunResult skipped, full;
    ExpectSameFrames(image, 60, skipped, full);
    EXPECT_LT(2 * skipped.reads, full.reads);
  }
}

// The writes in the middle of a line poll $2002 for the flag at its dot,
// on both processors, and the mid-line bank switches on CNROM and MMC3
// do the same: every write lands on the same dot as with the loops in
// full.
TEST_F(WaitLoopSkipTest, MidLineScenesRunAsWithTheLoopsInFull) {
  const std::vector<uint8_t> timing = test::ReadHostFile(test::RomPath("picture_timing"));
  truePictureOn = true;
  for (const bool console : {false, true}) {
    trueConsoleOn = console;
    for (const int scene : {0, 2, 6, 8, 9}) {
      SCOPED_TRACE(std::string(console ? "true console, scene " : "true picture, scene ") +
                   std::to_string(scene));
      sceneNumber = scene;
      RunResult skipped, full;
      ExpectSameFrames(timing, 30, skipped, full);
      EXPECT_LT(2 * skipped.reads, full.reads);
    }
    for (const char* rom : {"cnrom_mid_line", "mmc3_mid_line"}) {
      SCOPED_TRACE(rom);
      RunResult skipped, full;
      ExpectSameFrames(test::ReadHostFile(test::RomPath(rom)), 30, skipped, full);
    }
  }
}

// The MMC3 cartridge waits for its line interrupt in a polling loop or in
// a jump to itself; both skips stop at the counter's clock that holds the
// line, so the split lands where it does with the loops in full, in both
// picture modes and on the console's own processor. The jump to itself is always skipped: its run
// is compared with the cartridge waiting in two jumps to each other, which take as many cycles and
// are never skipped (only the pictures and the picture memory, since the two wait at different
// addresses).
TEST_F(WaitLoopSkipTest, Mmc3SplitRunsAsWithTheLoopsInFull) {
  constexpr int kPictureMemoryPart = 4;
  constexpr int kPicturePart = 8;
  const std::vector<uint8_t> image = test::ReadHostFile(test::RomPath("mmc3_split"));
  const struct {
    const char* name;
    bool picture;
    bool console;
  } modes[] = {
      {"designed picture", false, false},
      {"true picture", true, false},
      {"true console", true, true},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    truePictureOn = mode.picture;
    trueConsoleOn = mode.console;
    sceneNumber = 1;
    RunResult skipped, full;
    ExpectSameFrames(image, 20, skipped, full);
    EXPECT_LT(2 * skipped.reads, full.reads);
    sceneNumber = 0;
    const RunResult jumpToItself = Run(image, true, 20);
    sceneNumber = 2;
    const RunResult twoJumps = Run(image, true, 20);
    ASSERT_EQ(jumpToItself.frames.size(), twoJumps.frames.size());
    for (size_t frame = 0; frame < twoJumps.frames.size(); ++frame) {
      for (const int part : {kPictureMemoryPart, kPicturePart}) {
        EXPECT_EQ(jumpToItself.frames[frame][part], twoJumps.frames[frame][part])
            << "frame " << frame + 1 << " differs in the " << kParts[part];
      }
    }
    EXPECT_LT(2 * jumpToItself.reads, twoJumps.reads);
  }
}

// ---- A table of waiting loops ----------------------------------------------------
//
// Each loop sits at $C100 in a small program: the reset turns on pulse 1
// and the interrupt (or not), the main program runs its prologue, the loop,
// then clears the flag $11, counts the wait in $12, writes the count to
// pulse 1's period (so the sound shows when each wait ended) and starts
// again. The interrupt handler counts the frames in $10 and sets bit 7 of
// $11, keeping A.

constexpr int32_t kLoopAddress = 0xC100;
constexpr int32_t kHandlerAddress = 0xD000;

struct WaitingLoop {
  const char* name;
  uint8_t control;  // $2000 from the reset: $80 interrupt on, 0 off
  std::vector<uint8_t> prologue;
  std::vector<uint8_t> loop;
  bool skipped;
};

void PrintTo(const WaitingLoop& row, std::ostream* out) { *out << row.name; }

std::vector<uint8_t> WaitingLoopImage(const WaitingLoop& row) {
  std::vector<uint8_t> image(kHeaderSize + 2 * kBankSize + kCharacterRomSize, 0);
  const uint8_t header[] = {'N', 'E', 'S', 0x1A, 2, 1};
  std::memcpy(image.data(), header, sizeof header);
  const auto place = [&](int32_t address, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + kHeaderSize + (address - 0x8000));
  };
  const auto placeBytes = [&](int32_t address, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + kHeaderSize + (address - 0x8000));
  };
  const int32_t main = kLoopAddress - static_cast<int32_t>(row.prologue.size());
  const auto low = static_cast<uint8_t>(main & 0xFF);
  const auto high = static_cast<uint8_t>(main >> 8);
  place(0xC000, {0x78, 0xA2,        0xFF, 0x9A,        // SEI, LDX #$FF, TXS
                 0xA9, 0x01,        0x8D, 0x15, 0x40,  // pulse 1 on
                 0xA9, 0xBF,        0x8D, 0x00, 0x40,  // constant volume 15, no length count
                 0xA9, 0x08,        0x8D, 0x03, 0x40,  // period high, length
                 0xA9, row.control, 0x8D, 0x00, 0x20,  // the interrupt on or off
                 0x4C, low,         high});
  placeBytes(main, row.prologue);
  placeBytes(kLoopAddress, row.loop);
  const int32_t after = kLoopAddress + static_cast<int32_t>(row.loop.size());
  place(after, {0xA9, 0x00, 0x85, 0x11,  // LDA #0, STA $11
                0xE6, 0x12, 0xA5, 0x12,  // INC $12, LDA $12
                0x8D, 0x02, 0x40,        // STA $4002
                0x4C, low, high});
  place(kHandlerAddress, {0x48, 0xE6, 0x10, 0xA9, 0x80, 0x85, 0x11, 0x68, 0x40});  // PHA ... RTI
  place(0xFFFA, {kHandlerAddress & 0xFF, kHandlerAddress >> 8, 0x00, 0xC0, kHandlerAddress & 0xFF,
                 kHandlerAddress >> 8});
  return image;
}

class WaitingLoopTest : public WaitLoopSkipTest,
                        public ::testing::WithParamInterface<WaitingLoop> {};

// A loop that is skipped saves most of its reads; one that is not is run
// access for access.
TEST_P(WaitingLoopTest, RunsFrameForFrameAsInFull) {
  RunResult skipped, full;
  ExpectSameFrames(WaitingLoopImage(GetParam()), kLoopFrames, skipped, full);
  if (GetParam().skipped) {
    EXPECT_GT(full.reads, 5 * skipped.reads);
  } else {
    EXPECT_EQ(full.reads, skipped.reads);
  }
}

const WaitingLoop kWaitingLoops[] = {
    // Skipped: one byte read, nothing written, the registers settle.
    {"FlagInZeroPage", 0x80, {}, {0xA5, 0x11, 0xF0, 0xFC}, true},             // LDA $11, BEQ
    {"FlagAbsolute", 0x80, {}, {0xAD, 0x11, 0x00, 0xF0, 0xFB}, true},         // LDA $0011, BEQ
    {"CounterAgainstA", 0x80, {0xA5, 0x10}, {0xC5, 0x10, 0xF0, 0xFC}, true},  // CMP $10, BEQ
    {"FlagByBit", 0x80, {}, {0x24, 0x11, 0x10, 0xFC}, true},                  // BIT $11, BPL
    {"FlagMasked", 0x80, {}, {0xA5, 0x11, 0x29, 0x80, 0xF0, 0xFA}, true},     // LDA, AND #$80, BEQ
    {"FlagShiftedOut", 0x80, {}, {0xA5, 0x11, 0x0A, 0x90, 0xFB}, true},       // LDA, ASL A, BCC
    {"BranchOutJumpBack", 0x80, {}, {0xA5, 0x11, 0xD0, 0x03, 0x4C, 0x00, 0xC1}, true},
    {"VblankFlag", 0x80, {}, {0xAD, 0x02, 0x20, 0x10, 0xFB}, true},        // LDA $2002, BPL
    {"VblankFlagMirror", 0x80, {}, {0x2C, 0xFA, 0x3F, 0x10, 0xFB}, true},  // BIT $3FFA, BPL
    {"SpriteZeroFlag", 0x80, {}, {0x2C, 0x02, 0x20, 0x70, 0xFB}, true},    // BIT $2002, BVS
    {"VblankFlagInterruptOff", 0x00, {}, {0xAD, 0x02, 0x20, 0x10, 0xFB}, true},
    // Run in full.
    {"AlsoWrites", 0x80, {}, {0xA5, 0x11, 0x85, 0x13, 0xF0, 0xFA}, false},    // LDA, STA $13, BEQ
    {"ReadsJoypad", 0x80, {}, {0xAD, 0x16, 0x40, 0xF0, 0xFB}, false},         // LDA $4016, BEQ
    {"FlagInterruptOff", 0x00, {}, {0xA5, 0x11, 0xF0, 0xFC}, false},          // never set
    {"UsesTheStack", 0x80, {}, {0x08, 0x28, 0xA5, 0x11, 0xF0, 0xFA}, false},  // PHP, PLP
    {"RegisterNeverSettles", 0x80, {0xA9, 0x55}, {0x6A, 0xA6, 0x11, 0xF0, 0xFB}, false},  // ROR A
    {"ReadsTwoBytes", 0x80, {}, {0xA5, 0x11, 0x05, 0x13, 0xF0, 0xFA}, false},  // LDA, ORA $13
};

INSTANTIATE_TEST_SUITE_P(Loops, WaitingLoopTest, ::testing::ValuesIn(kWaitingLoops),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The loop polls $13, which its interrupt handler never changes: skipped
// until the next moment the run loop acts, it still sees a byte written
// into the work-RAM file from outside within the frame.
TEST_F(WaitLoopSkipTest, SeesAByteWrittenFromOutsideWithinAFrame) {
  const WaitingLoop row{"", 0x80, {}, {0xA5, 0x13, 0xF0, 0xFC}, true};  // LDA $13, BEQ
  Start(WaitingLoopImage(row), true);
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(RunFrame());
  ASSERT_EQ(ReadStore(StoreFile::WorkRam, 0x12), 0) << "the loop ended without the byte";
  const int64_t readsBefore = fileCounters.reads;
  ASSERT_TRUE(RunFrame());
  ASSERT_LT(fileCounters.reads - readsBefore, 500) << "the loop was not skipped";
  WriteStore(StoreFile::WorkRam, 0x13, uint8_t{1});
  ASSERT_TRUE(RunFrame());
  EXPECT_GT(ReadStore(StoreFile::WorkRam, 0x12), 0);
}

}  // namespace
}  // namespace quazmir
