#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "platform/keyboard/keyboard.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"
#include "support/platform/scripted_host.h"

namespace quazmir {
namespace {

using KeyboardTest = test::QuazmirTest;

TEST_F(KeyboardTest, KeysComeOutInOrderAndTheBufferHoldsFifteen) {
  EXPECT_EQ(ReadKey(), "");
  for (int i = 0; i < kKeyBufferSize; ++i) {
    EXPECT_TRUE(PushKey(std::string(1, static_cast<char>('a' + i))));
  }
  // A full buffer refuses the new key rather than dropping the oldest: "a" is still the first one
  // read.
  EXPECT_FALSE(PushKey("z"));
  EXPECT_EQ(KeyBufferCount(), kKeyBufferSize);
  EXPECT_EQ(ReadKey(), "a");
  EXPECT_TRUE(PushKey(ExtendedKey(kScanF1)));
  for (int i = 1; i < kKeyBufferSize; ++i) {
    EXPECT_EQ(ReadKey(), std::string(1, static_cast<char>('a' + i)));
  }
  // The extended key is a zero byte and then the scan code, 59 for F1, so its length and
  // characters are checked one by one.
  const std::string f1 = ReadKey();
  ASSERT_EQ(f1.size(), 2u);
  EXPECT_EQ(f1[0], '\0');
  EXPECT_EQ(f1[1], 59);
  EXPECT_EQ(ReadKey(), "");
}

TEST_F(KeyboardTest, TheHostIsPolledBeforeTheBufferIsLookedAt) {
  test::ScriptedHost host;  // Enter at the third read
  host.Idle(2);
  host.Key("\r");
  SetHost(&host);
  EXPECT_EQ(ReadKey(), "");
  EXPECT_FALSE(host.lastReadWaited);
  EXPECT_EQ(WaitKeyText(), "\r");
  EXPECT_TRUE(host.lastReadWaited);
  // ReadKey polled once and found nothing; WaitKeyText polled twice, idle and then Enter: 1 + 2 =
  // 3.
  EXPECT_EQ(host.keyboardReads, 3);
  // The host is a local object, so it must be detached before the test returns.
  SetHost(nullptr);
}

TEST_F(KeyboardTest, WaitingWithNobodyToPressAKeyEndsTheProgram) {
  PushKey("x");
  WaitForKey();
  EXPECT_EQ(KeyBufferCount(), 0);
  try {
    WaitForKey();
    FAIL() << "the wait returned without a key";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 3);
  }
}

// Three keys stand in for the program's sixteen joypad keys: Left and M
// joypad 1's Left and A, 4 joypad 2's A.
JoypadButton TestJoypadButton(const std::string& key) {
  if (key == ExtendedKey(kScanLeft)) return {1, 6};
  if (key == "M") return {1, 0};
  if (key == "4") return {2, 0};
  return {0, 0};
}

class HeldKeyTest : public KeyboardTest {
 protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    SetJoypadKeyButton(TestJoypadButton);
    SetConsolePictureShown(true);
  }
  // Both pads' held buttons.
  using Buttons = std::pair<int, int>;
  static Buttons Held() { return {HeldButtons(1), HeldButtons(2)}; }
};

TEST_F(HeldKeyTest, HeldJoypadKeysAreDownTogetherAndNeverEnterTheBuffer) {
  const std::string left = ExtendedKey(kScanLeft);
  HoldKey("");
  HoldKey(left);
  HoldKey(ExtendedKey(kScanF1));
  HoldKey("M");
  HoldKey("4");
  PushKey("x");
  EXPECT_EQ(Held(), Buttons(0x41, 0x01));
  EXPECT_EQ(ReadKey(), "x");
  EXPECT_EQ(ReadKey(), "") << "a held key is read as a key";
  EXPECT_EQ(Held(), Buttons(0x41, 0x01)) << "reading takes a held key away";
  EXPECT_TRUE(ReleaseKey("M"));
  EXPECT_EQ(Held(), Buttons(0x40, 0x01));
  EXPECT_FALSE(ReleaseKey("M"));
  EXPECT_EQ(HeldKeyCount(), 3);
}

TEST_F(HeldKeyTest, AKeyHeldTwiceIsDownUntilBothLetGo) {
  HoldKey("M");
  HoldKey("M");
  EXPECT_EQ(HeldKeyCount(), 1);
  ReleaseKey("M");
  EXPECT_EQ(Held(), Buttons(0x01, 0));
  ReleaseKey("M");
  EXPECT_EQ(Held(), Buttons(0, 0));
}

// A key and a pad's button holding the same button: it stays down until
// both let go, and a button let go of more often than held stays up.
TEST_F(HeldKeyTest, AButtonHeldByAKeyAndAPadIsDownUntilBothLetGo) {
  HoldKey("M");
  HoldButton({1, 0});
  EXPECT_TRUE(ReleaseKey("M"));
  EXPECT_EQ(Held(), Buttons(0x01, 0));
  EXPECT_TRUE(ReleaseButton({1, 0}));
  EXPECT_EQ(Held(), Buttons(0, 0));
  EXPECT_FALSE(ReleaseButton({1, 0}));
  HoldButton({3, 0});
  HoldButton({1, 8});
  EXPECT_EQ(Held(), Buttons(0, 0)) << "no such pad or bit";
}

// A control that is no key crosses as its button: held, and on the console
// picture the program's key for it put into the buffer; a button the
// program gives no key holds nothing.
TEST_F(HeldKeyTest, APressedButtonIsHeldAndItsKeyPutIntoTheBuffer) {
  SetJoypadButtonKey([](int pad, int bit) { return pad == 1 && bit == 0 ? std::string("M") : ""; });
  EXPECT_TRUE(PressButton({1, 0}));
  EXPECT_EQ(Held(), Buttons(0x01, 0));
  EXPECT_EQ(ReadKey(), "M");
  EXPECT_FALSE(PressButton({2, 0}));
  EXPECT_FALSE(PressButton({3, 0}));
  EXPECT_EQ(Held(), Buttons(0x01, 0));
  EXPECT_EQ(KeyBufferCount(), 0);
  SetConsolePictureShown(false);
  EXPECT_TRUE(PressButton({1, 0}));
  EXPECT_EQ(KeyBufferCount(), 0) << "a key put in off the console picture";
  SetConsolePictureShown(true);
  EXPECT_EQ(Held(), Buttons(0x01, 0));
  EXPECT_TRUE(ReleaseButton({1, 0}));
  EXPECT_EQ(Held(), Buttons(0x01, 0)) << "held twice, let go once";
}

// The program says when the console picture is shown; the video mode alone
// (the 256-colour mode is set before the picture is) decides nothing.
TEST_F(HeldKeyTest, TheOtherScreensSeeOnlyTheKeysPressed) {
  HoldKey("M");
  SetVideoMode(VideoMode::Mode13h);
  SetConsolePictureShown(false);
  EXPECT_FALSE(ConsolePictureShown());
  EXPECT_EQ(Held(), Buttons(0, 0));
  SetVideoMode(VideoMode::Vga640x480);
  SetConsolePictureShown(true);
  EXPECT_TRUE(ConsolePictureShown());
  EXPECT_EQ(Held(), Buttons(0x01, 0));
  ResetKeyboard();
  EXPECT_FALSE(ConsolePictureShown()) << "a reset leaves the console picture unshown";
}

TEST_F(HeldKeyTest, AKeyWaitNeverTakesAHeldKey) {
  HoldKey("M");
  // The built-in host has nobody to press a key: the wait ends the program.
  try {
    WaitForKey();
    FAIL() << "the wait took the held key";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 3);
  }
}

TEST_F(HeldKeyTest, WithoutTheProgramsTableNoKeyIsAJoypadKey) {
  SetJoypadKeyButton(nullptr);
  HoldKey("M");
  EXPECT_FALSE(IsJoypadKey("M"));
  EXPECT_EQ(Held(), Buttons(0, 0));
}

}  // namespace
}  // namespace quazmir
