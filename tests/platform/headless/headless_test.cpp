/*
 * Runs small programs under the headless script runner and checks the exit status, messages and
 * output files that come of it. A test passes script text and one program to Run; the runner feeds
 * the script's steps to the program as it reads keys or waits for them, and the program leaves
 * what it saw in the globals below. Those globals outlive a run, so a test that runs more than
 * once clears the ones it compares. Status 2 stands for a bad script or a failed output, 3 for a
 * script that ran out, and 0 for a stop step; otherwise the program's own status comes through.
 * The later tests arm host errors or prepare awkward targets first, then look at what is left on
 * disk.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "platform/host/clock.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/sound/sound_output.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"
#include "support/platform/golden.h"

namespace quazmir {
namespace {

// What the little programs below saw, for the checks.
std::vector<std::string> keysSeen;
// One entry for each key that PollUntilEscape gets, the ending Escape included: the number of
// empty reads just before it.
std::vector<int> emptyPollsSeen;
// Tells a program that returned by itself from one the runner ended, which the status alone cannot
// do when both give 0.
bool programFinished;
// Holds either a clock reading or the difference of two, depending on the program that ran.
double clockSeen;

// Records the keys before Escape but not Escape itself, so a test's expected list leaves out the
// closing "key ESC".
int TakeKeysUntilEscape() {
  for (;;) {
    const std::string key = WaitKeyText();
    if (key == "\x1b") break;
    keysSeen.push_back(key);
  }
  programFinished = true;
  return 0;
}

// Polls like a frame loop, counting the empty reads before each key.
int PollUntilEscape() {
  int empty = 0;
  for (;;) {
    const std::string key = ReadKey();
    if (key.empty()) {
      ++empty;
      continue;
    }
    // Stored before the Escape check, so the reads ahead of the last key count too.
    emptyPollsSeen.push_back(empty);
    empty = 0;
    if (key == "\x1b") break;
    keysSeen.push_back(key);
  }
  programFinished = true;
  return 0;
}

// Takes one key first, so the end comes in the middle of a script. EndProgram does not return,
// hence no return statement.
int EndWithFive() {
  WaitForKey();
  EndProgram(5);
}

int ReturnSeven() { return 7; }

// Has no way out of its own: a run of it ends only when the runner ends it.
int WaitForever() {
  for (;;) WaitForKey();
}

// Sixty reads move the virtual clock on by one second. The wait then jumps 100 seconds ahead, and
// the difference is left in clockSeen.
int ReadTheClock() {
  for (int i = 0; i < 60; ++i) ReadKey();
  clockSeen = ClockSeconds();
  WaitUntilClock(clockSeen + 100.0);
  clockSeen = ClockSeconds() - clockSeen;
  return 0;
}

// Makes its two writes and three reads before the first ReadKey, so any script step already finds
// these counts complete. Positions count from 1, and 0x42 is 'B', so the file holds "BB". The
// endless loop leaves file 11 open when the runner ends the program.
int TouchTheStoreFiles() {
  OpenFile(11, "PRGROM.tmp", FileMode::Binary);
  uint8_t byte[1] = {0x42};
  PutBytes(11, 1, byte);
  PutBytes(11, 2, byte);
  for (int i = 0; i < 3; ++i) GetBytesOrZero(11, 1, byte);
  for (;;) ReadKey();
}

// Hands a frame of sound to the sink before every key read, frame k made
// of the sample values k * 100 and -(k * 100) in turn.
int PlaySoundFrames() {
  // Frame 0 is silent, and the number of a later frame can be read back from its first sample: 300
  // means frame 3. Samples fit 16 bits up to frame 327 (32700), far more than the scripts here let
  // it play.
  for (int16_t frame = 0;; ++frame) {
    std::vector<int16_t> samples(kSoundFrameSamples);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>((i % 2 == 0 ? 100 : -100) * frame);
    }
    PlaySoundFrame(samples);
    ReadKey();
  }
}

// The box includes both corners, (10,20) and (29,39). It is drawn before the first wait, so a
// screenshot step finds it on the screen.
int DrawAndWait() {
  SetVideoMode(VideoMode::Vga640x480);
  FillBox(10, 20, 29, 39, 15);
  for (;;) WaitForKey();
}

// Clears the globals before each test, and the messages before each run. Run leaves keysSeen and
// the other globals alone, so a second run in the same test adds to them.
class HeadlessTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    keysSeen.clear();
    emptyPollsSeen.clear();
    programFinished = false;
    clockSeen = 0;
  }
  int Run(std::string_view script, ProgramMain program) {
    messages.clear();
    return RunHeadlessScript(script, program, &messages);
  }
  std::string messages;
};

// Gives an empty string for a file that cannot be opened, so a check against expected bytes fails
// instead of throwing.
std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(HeadlessTest, TypeQueuesEveryCharacterAsWritten) {
  // The '#' here belongs to the text. It starts a comment only at the head of a line, as in the
  // polls test below.
  EXPECT_EQ(Run("type Hi # there\nkey ESC\n", TakeKeysUntilEscape), 0);
  EXPECT_TRUE(programFinished);
  EXPECT_EQ(keysSeen, (std::vector<std::string>{"H", "i", " ", "#", " ", "t", "h", "e", "r", "e"}));
  EXPECT_EQ(messages, "");
}

TEST_F(HeadlessTest, KeyNamesGiveTheirCodes) {
  // A key without a character is two characters long: a NUL and then its scan code. The NUL is
  // built this way because a string literal with "\0" would be cut off there when converted.
  const std::string x = std::string(1, '\0');
  struct Case {
    const char* name;
    std::string key;
  };
  // A plain letter keeps its case, while CTRL with a letter gives the letter's place in the
  // alphabet: A is 1 and Z is 26, or 0x1a. The lower-case "ctrl+z" shows that the modifier may be
  // written either way.
  const Case cases[] = {
      {"ENTER", "\r"},
      {"BACKSPACE", "\b"},
      {"TAB", "\t"},
      {"SPACE", " "},
      {"a", "a"},
      {"Q", "Q"},
      {"UP", x + char(72)},
      {"DOWN", x + char(80)},
      {"LEFT", x + char(75)},
      {"RIGHT", x + char(77)},
      {"HOME", x + char(71)},
      {"END", x + char(79)},
      {"PGUP", x + char(73)},
      {"PGDN", x + char(81)},
      {"INS", x + char(82)},
      {"DEL", x + char(83)},
      {"F1", x + char(59)},
      {"F2", x + char(60)},
      {"F10", x + char(68)},
      {"ALT+F1", x + char(104)},
      {"ALT+F10", x + char(113)},
      {"CTRL+A", "\x01"},
      {"ctrl+z", "\x1a"},
  };
  for (const Case& c : cases) {
    keysSeen.clear();
    EXPECT_EQ(Run(std::string("key ") + c.name + " ESC\n", TakeKeysUntilEscape), 0) << c.name;
    EXPECT_EQ(keysSeen, std::vector<std::string>{c.key}) << c.name;
  }
}

TEST_F(HeadlessTest, KeysEnterTheBufferAsItHasRoom) {
  // Twenty letters are more than the keyboard buffer holds at once, so the runner has to hand over
  // the rest as the program reads. A dropped key would show in the size, a lost tail in the last
  // letter.
  EXPECT_EQ(Run("type abcdefghijklmnopqrst\nkey ESC\n", TakeKeysUntilEscape), 0);
  ASSERT_EQ(keysSeen.size(), 20u);
  EXPECT_EQ(keysSeen.front(), "a");
  EXPECT_EQ(keysSeen.back(), "t");
  EXPECT_LE(KeyBufferCount(), kKeyBufferSize);
}

TEST_F(HeadlessTest, PollsLetTheProgramFindTheKeyboardEmpty) {
  EXPECT_EQ(
      Run("# a comment\n\npolls 5\nkey x\npolls 0\nkey y\npolls 3\nkey ESC\n", PollUntilEscape), 0);
  EXPECT_EQ(keysSeen, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(emptyPollsSeen, (std::vector<int>{5, 0, 3}));
}

TEST_F(HeadlessTest, TheProgramsOwnEndGivesItsStatus) {
  EXPECT_EQ(Run("key a\n", EndWithFive), 5);
  // ReturnSeven never reads a key, so even an empty script does not count as having run out.
  EXPECT_EQ(Run("", ReturnSeven), 7);
}

TEST_F(HeadlessTest, RunningOutOfScriptEndsWithThree) {
  EXPECT_EQ(Run("key a\nkey b\n", WaitForever), 3);
  EXPECT_EQ(messages, "script ended while the program waits for a key\n");
  // A polling program is ended as well; it would otherwise go on reading an empty keyboard for
  // ever.
  EXPECT_EQ(Run("key a\n", PollUntilEscape), 3);
  EXPECT_FALSE(programFinished);
}

TEST_F(HeadlessTest, StopCutsThePowerWithStatusZero) {
  // The Escape after the stop is never delivered, so the status 0 comes from the stop and not from
  // the program's return.
  EXPECT_EQ(Run("key a\nstop\nkey ESC\n", TakeKeysUntilEscape), 0);
  EXPECT_FALSE(programFinished);
  EXPECT_EQ(keysSeen, std::vector<std::string>{"a"});
  EXPECT_EQ(messages, "");
  // The files stay as they are.
  EXPECT_EQ(Run("stop\n", TouchTheStoreFiles), 0);
  EXPECT_TRUE(IsOpen(11));
  EXPECT_EQ(ReadHostFile(DrivePath("PRGROM.tmp")), "BB");
}

TEST_F(HeadlessTest, ABadScriptEndsWithTwoAndItsLineNumber) {
  const struct {
    const char* script;
    const char* complaint;
  } cases[] = {
      {"key a\n\njump\n", "script line 3: unknown command jump"},
      {"key ENTER NOPE\n", "script line 1: unknown key NOPE"},
      {"# fine\nkey\n", "script line 2: key needs at least one key name"},
      {"polls many\n", "script line 1: polls needs a count"},
      {"polls -1\n", "script line 1: polls needs a count"},
      {"polls\n", "script line 1: polls needs a count"},
      {"screenshot\n", "script line 1: screenshot needs one file name"},
      {"stats a b\n", "script line 1: stats needs one file name"},
      {"audio\n", "script line 1: audio needs one file name"},
      {"type\n", "script line 1: type needs a text"},
      {"stop now\n", "script line 1: stop takes nothing after it"},
      {"key F11\n", "script line 1: unknown key F11"},
      {"hold\n", "script line 1: hold needs at least one key name"},
      {"release UP NOPE\n", "script line 1: unknown key NOPE"},
      {"hold m\nrelease UP\n", "script line 2: release of a key that is not held"},
  };
  for (const auto& c : cases) {
    programFinished = false;
    EXPECT_EQ(Run(c.script, TakeKeysUntilEscape), 2) << c.script;
    EXPECT_EQ(messages, std::string(c.complaint) + "\n") << c.script;
    EXPECT_FALSE(programFinished) << c.script;
  }
}

TEST_F(HeadlessTest, TheClockIsVirtual) {
  // 100 polls outlast the program's 60 reads, so the script cannot run out before the clock is
  // read.
  EXPECT_EQ(Run("polls 100\nkey ESC\n", ReadTheClock), 0);
  EXPECT_NEAR(clockSeen, 100.0, 1e-9);
  keysSeen.clear();
  EXPECT_EQ(Run("polls 100\nkey ESC\n",
                [] {
                  for (int i = 0; i < 60; ++i) ReadKey();
                  clockSeen = ClockSeconds();
                  return 0;
                }),
            0);
  // The clock starts at 43200 and 60 reads add one second. The first run had moved it on by 101
  // seconds, so this value also shows that a run starts the clock afresh.
  EXPECT_NEAR(clockSeen, 43201.0, 1e-9);
}

TEST_F(HeadlessTest, StatsCountTheStoreAccesses) {
  const std::string file = DrivePath("stats.txt").string();
  EXPECT_EQ(Run("polls 2\nstats " + file + "\nstop\n", TouchTheStoreFiles), 0);
  const std::string stats = ReadHostFile(file);
  // Only the part up to the seconds can be known beforehand. The elapsed time differs from run to
  // run, so it is just parsed and checked not to be negative.
  const std::string expected =
      "flips " + std::to_string(PageFlipCount()) + "\nreads 3\nwrites 2\nseconds ";
  EXPECT_EQ(stats.substr(0, expected.size()), expected);
  EXPECT_GE(std::stod(stats.substr(expected.size())), 0.0);
}

TEST_F(HeadlessTest, AScreenshotShowsThePicture) {
  const std::string file = DrivePath("shot.png").string();
  EXPECT_EQ(Run("screenshot " + file + "\nstop\n", DrawAndWait), 0);
  ShownPicture shot;
  ASSERT_TRUE(test::LoadPng(file, shot));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  const test::Rgb white{255, 255, 255};
  const test::Rgb black{0, 0, 0};
  // Two opposite corners inside the box, then points one pixel past its left, right and bottom
  // edges, so a box off by one fails.
  EXPECT_EQ(test::PixelAt(shot, 10, 20), white);
  EXPECT_EQ(test::PixelAt(shot, 29, 39), white);
  EXPECT_EQ(test::PixelAt(shot, 9, 20), black);
  EXPECT_EQ(test::PixelAt(shot, 30, 39), black);
  EXPECT_EQ(test::PixelAt(shot, 10, 40), black);
}

TEST_F(HeadlessTest, AScreenshotThatCannotBeWrittenEndsWithTwo) {
  EXPECT_EQ(Run("screenshot /nonexistent-folder/x.png\n", WaitForever), 2);
  EXPECT_EQ(messages,
            "script line 1: cannot write /nonexistent-folder/x.png: its folder cannot be opened: "
            "No such file or directory\n");
}

TEST_F(HeadlessTest, AudioRecordsEveryFrameFromItsLineIntoTheLatestFile) {
  const std::string first = DrivePath("first.wav").string();
  const std::string second = DrivePath("second.wav").string();
  EXPECT_EQ(Run("polls 2\naudio " + first + "\npolls 2\naudio " + second + "\npolls 1\nstop\n",
                PlaySoundFrames),
            0);
  EXPECT_FALSE(SoundListened()) << "the recorder stays installed after the run";
  // Skips the 44-byte WAV header and joins each pair of bytes, low byte first. The casts to
  // uint8_t keep a byte of 0x80 or more from spreading its sign over the high half.
  const auto samplesOf = [](const std::string& bytes) {
    std::vector<int16_t> samples;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
      samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                             static_cast<uint8_t>(bytes[at + 1]) << 8));
    }
    return samples;
  };
  // The first audio step runs at the read after frame 2, so frames 3 and 4
  // go into the first file; the second step runs at the read after frame
  // 4, so frame 5 goes into the second. Each file is whole.
  for (const auto& [file, frames, firstFrame] :
       {std::tuple{first, 2, 3}, std::tuple{second, 1, 5}}) {
    const std::string bytes = ReadHostFile(file);
    // A frame is 800 samples of two bytes, so the first file has 44 + 2 * 800 * 2 = 3244 bytes.
    ASSERT_EQ(bytes.size(), 44u + frames * kSoundFrameSamples * 2) << file;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const std::vector<int16_t> samples = samplesOf(bytes);
    EXPECT_EQ(samples.front(), 100 * firstFrame) << file;
    EXPECT_EQ(samples[1], -100 * firstFrame) << file;
    // The last sample has an odd index and is therefore negative: for the first file, -100 * (3 +
    // 2 - 1) = -400, from frame 4.
    EXPECT_EQ(samples.back(), -100 * (firstFrame + frames - 1)) << file;
  }
}

TEST_F(HeadlessTest, AnAudioFileThatCannotBeWrittenEndsWithTwo) {
  EXPECT_EQ(Run("audio /nonexistent-folder/x.wav\n", WaitForever), 2);
  EXPECT_EQ(messages,
            "script line 1: cannot write /nonexistent-folder/x.wav: its folder cannot be opened: "
            "No such file or directory\n");
}

// The output steps on a disk that fills up: status 2 with the reason, the
// old file as it was and nothing of the new one beside it.
TEST_F(HeadlessTest, AFullDiskFailsScreenshotAndStatsAndLeavesTheOldFile) {
  const std::string target = DrivePath("out.bin").string();
  const struct {
    const char* command;
    ProgramMain program;
  } commands[] = {{"screenshot", DrawAndWait}, {"stats", TouchTheStoreFiles}};
  // Each row names the host call, which one of those calls fails, the error and the file. Sync and
  // close are here because a disk may report lost data only then, after the writes seemed to
  // succeed.
  const HostError errors[] = {{HostCall::Write, 1, ENOSPC, "out.bin"},
                              {HostCall::Write, 1, EDQUOT, "out.bin"},
                              {HostCall::Sync, 1, ENOSPC, "out.bin"},
                              {HostCall::Close, 1, EIO, "out.bin"}};
  for (const auto& command : commands) {
    for (const HostError& error : errors) {
      // TouchTheStoreFiles leaves file 11 open, so each round starts from reset files and sets the
      // drive root again. The fault is armed last, just ahead of the run that must meet it.
      ResetFiles();
      SetDriveCRoot(driveC_.string());
      std::ofstream(target, std::ios::binary) << "old";
      ArmHostError(error);
      EXPECT_EQ(Run(std::string("polls 1\n") + command.command + " " + target + "\nstop\n",
                    command.program),
                2)
          << command.command << " " << error.error;
      EXPECT_EQ(messages,
                "script line 2: cannot write " + target + ": " + std::strerror(error.error) + "\n");
      EXPECT_EQ(ReadHostFile(target), "old") << command.command << " " << error.error;
      EXPECT_FALSE(std::filesystem::exists(target + ".new"));
    }
  }
}

// The same with the host's own limit on the size of a file: the kernel
// writes what fits and then refuses, as on a disk that is full.
TEST_F(HeadlessTest, AFileSizeLimitFailsTheStatsAndLeavesTheOldFile) {
  const std::string target = DrivePath("stats.txt").string();
  std::ofstream(target, std::ios::binary) << "old";
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ kills the process. Ignored, it lets the write past the limit fail with
  // EFBIG, which gives the "File too large" below.
  sigaction(SIGXFSZ, &ignore, &before);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // The flips and reads lines alone fill 16 bytes, so the stats text cannot fit, while the store
  // file's two bytes do. The hard limit stays as it was, since an ordinary process could not raise
  // it again.
  const rlimit small{16, limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  // The limit holds for the whole process, the test's own output included, so the status is kept
  // and checked only after the limit and the signal are restored.
  const int status = Run("stats " + target + "\nstop\n", TouchTheStoreFiles);
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(messages, "script line 1: cannot write " + target + ": File too large\n");
  EXPECT_EQ(ReadHostFile(target), "old");
  EXPECT_FALSE(std::filesystem::exists(target + ".new"));
}

// A sound file whose write fails ends the run with status 2 and keeps the
// frames its header last counted, whole.
TEST_F(HeadlessTest, AFullDiskEndsTheSoundRecordingWithTheCountedFrames) {
  const std::string file = DrivePath("sound.wav").string();
  // Write 1 is the header at the audio step; each frame is its samples
  // and then the header.
  const struct {
    int32_t failingWrite;
    uint32_t countedFrames;
  } rows[] = {{2, 0}, {3, 0}, {4, 1}, {7, 2}};
  for (const auto& row : rows) {
    ArmHostError({HostCall::Write, row.failingWrite, ENOSPC, "sound.wav"});
    EXPECT_EQ(Run("audio " + file + "\npolls 5\nstop\n", PlaySoundFrames), 2);
    ClearFileFaults();
    EXPECT_EQ(messages, "script line 1: cannot write " + file + ": No space left on device\n");
    const std::string bytes = ReadHostFile(file);
    const uint32_t dataBytes = row.countedFrames * kSoundFrameSamples * 2;
    // The length must match the header's count exactly, so samples of an uncounted frame may not
    // trail behind: one counted frame makes 44 + 1600 = 1644 bytes.
    ASSERT_EQ(bytes.size(), 44u + dataBytes) << row.failingWrite;
    // Reads a four-byte header field stored low byte first, by starting at the highest byte and
    // shifting the value up.
    const auto field = [&bytes](size_t at) {
      uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
      return value;
    };
    // A RIFF size leaves out the first eight bytes of the file, so it is 36 plus the data; the
    // field at 40 counts the data alone.
    EXPECT_EQ(field(4), 36 + dataBytes) << row.failingWrite;
    EXPECT_EQ(field(40), dataBytes) << row.failingWrite;
  }
}

// A disk already full at the audio step: the header cannot be written, and
// no empty file is left where a WAV was asked for.
TEST_F(HeadlessTest, ASoundFileWithoutItsHeaderIsNotLeftBehind) {
  const std::string file = DrivePath("sound.wav").string();
  ArmHostError({HostCall::Write, 1, ENOSPC, "sound.wav"});
  EXPECT_EQ(Run("audio " + file + "\npolls 2\nstop\n", PlaySoundFrames), 2);
  ClearFileFaults();
  EXPECT_EQ(messages, "script line 1: cannot write " + file + ": No space left on device\n");
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The sound file's last close is checked too: a disk that reports its
// failure only then still ends the run with status 2.
TEST_F(HeadlessTest, AFailedCloseOfTheSoundFileEndsWithTwo) {
  const std::string file = DrivePath("sound.wav").string();
  ArmHostError({HostCall::Close, 1, EIO, "sound.wav"});
  EXPECT_EQ(Run("audio " + file + "\npolls 2\nstop\n", PlaySoundFrames), 2);
  // Unlike a failed write, this message names no script line.
  EXPECT_EQ(messages, "cannot write " + file + ": Input/output error\n");
  // The audio step runs at the read after frame 0, so frames 1 and 2 are recorded. They stay in
  // the file although its close failed.
  EXPECT_EQ(ReadHostFile(file).size(), 44u + 2 * kSoundFrameSamples * 2);
}

// An output target that is not a regular file is refused with status 2 and
// left as it is, and a link there is not written through.
TEST_F(HeadlessTest, AnOutputThatIsNoRegularFileIsRefusedUntouched) {
  const std::filesystem::path victim = DrivePath("victim.txt");
  std::ofstream(victim, std::ios::binary) << "the user's own text";
  std::filesystem::create_directories(DrivePath("folder"));
  // Opening a pipe for writing blocks while nobody reads it, so a runner that simply opened its
  // target would hang here instead of failing.
  ASSERT_EQ(mkfifo(DrivePath("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(victim, DrivePath("link"));
  const struct {
    const char* name;
    const char* kind;
  } targets[] = {{"folder", "a directory"}, {"pipe", "a named pipe"}, {"link", "a symbolic link"}};
  for (const char* command : {"screenshot", "stats", "audio"}) {
    for (const auto& target : targets) {
      const std::string path = DrivePath(target.name).string();
      EXPECT_EQ(Run(std::string(command) + " " + path + "\nstop\n", DrawAndWait), 2);
      EXPECT_EQ(messages, "script line 1: cannot write " + path + ": it is " + target.kind +
                              ", not a regular file\n");
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(DrivePath("folder")));
  EXPECT_TRUE(std::filesystem::is_fifo(DrivePath("pipe")));
  EXPECT_TRUE(std::filesystem::is_symlink(DrivePath("link")));
  // The link points at this file, so its unchanged text shows that no command wrote through the
  // link.
  EXPECT_EQ(ReadHostFile(victim), "the user's own text");
}

// An output target that is a hard link to another file: its name is
// replaced by a new file, and the other name keeps its bytes.
TEST_F(HeadlessTest, AnOutputAtAHardLinkReplacesTheNameOnly) {
  const std::filesystem::path victim = DrivePath("victim.txt");
  for (const char* command : {"screenshot", "stats", "audio"}) {
    SCOPED_TRACE(command);
    std::filesystem::remove(victim);
    std::ofstream(victim, std::ios::binary) << "the user's own text";
    const std::filesystem::path target = DrivePath(std::string(command) + ".out");
    std::filesystem::create_hard_link(victim, target);
    // DrawAndWait plays no sound, so the audio file gets no frames; its header alone makes it
    // larger than 0 bytes.
    EXPECT_EQ(Run(std::string(command) + " " + target.string() + "\npolls 1\nstop\n", DrawAndWait),
              0)
        << messages;
    EXPECT_EQ(ReadHostFile(victim), "the user's own text");
    // A count of 1 shows that the target name now belongs to another file. Writing into the old
    // one would leave the count at 2 and change the victim's text.
    EXPECT_EQ(std::filesystem::hard_link_count(victim), 1u);
    EXPECT_GT(std::filesystem::file_size(target), 0u);
  }
}

TEST_F(HeadlessTest, RunHeadlessReadsTheScriptFile) {
  const std::string path = DrivePath("script.txt").string();
  std::ofstream(path) << "key z\nkey ESC\n";
  char name[] = "quazmir-headless";
  // argv takes pointers to writable characters, so the path is copied and given its closing NUL by
  // hand.
  std::vector<char> argument(path.begin(), path.end());
  argument.push_back('\0');
  char* argv[] = {name, argument.data(), nullptr};
  EXPECT_EQ(RunHeadless(2, argv, TakeKeysUntilEscape), 0);
  EXPECT_EQ(keysSeen, std::vector<std::string>{"z"});
  char missing[] = "/nonexistent-script";
  char* argvMissing[] = {name, missing, nullptr};
  EXPECT_EQ(RunHeadless(2, argvMissing, TakeKeysUntilEscape), 2);
  // The same array with a count of 1: the script's path is still in it, but the count says that no
  // argument was given.
  EXPECT_EQ(RunHeadless(1, argv, TakeKeysUntilEscape), 2);
}

}  // namespace
}  // namespace quazmir
