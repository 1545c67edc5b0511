/*
 * Exercises the key buffer and its two manners of reading: ReadKey answers an empty string when
 * there is no key, while WaitForKey and WaitKeyText keep on until one comes or the program ends.
 * Pushed keys leave in the order they came.
 */
#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "support/fixture.h"
#include "support/scripted_host.h"

namespace quazmir {
namespace {

using KeyboardTest = test::QuazmirTest;

TEST_F(KeyboardTest, KeysComeOutInOrderAndTheBufferHoldsFifteen) {
  EXPECT_EQ(ReadKey(), "");
  for (int i = 0; i < kKeyBufferSize; ++i) {
    EXPECT_TRUE(PushKey(std::string(1, static_cast<char>('a' + i))));
  }
  // A full buffer refuses the new key and keeps the old ones.
  EXPECT_FALSE(PushKey("z"));
  EXPECT_EQ(KeyBufferCount(), kKeyBufferSize);
  EXPECT_EQ(ReadKey(), "a");
  EXPECT_TRUE(PushKey(ExtendedKey(kScanF1)));
  for (int i = 1; i < kKeyBufferSize; ++i) {
    EXPECT_EQ(ReadKey(), std::string(1, static_cast<char>('a' + i)));
  }
  const std::string f1 = ReadKey();
  ASSERT_EQ(f1.size(), 2u);
  // An extended key is two bytes: zero, then the scan code.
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
  // ReadKey used one idle read; the wait used the other and then Enter.
  EXPECT_EQ(host.keyboardReads, 3);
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

}  // namespace
}  // namespace quazmir
