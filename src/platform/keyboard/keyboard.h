// A BIOS-like keyboard buffer of 15 keys. A key is one character, or for an
// extended key a zero character followed by the scan code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quazmir {

constexpr char kKeyBackspace = 8;
constexpr char kKeyTab = 9;
constexpr char kKeyEnter = 13;
constexpr char kKeyEscape = 27;

// Scan codes of extended keys.
constexpr uint8_t kScanF1 = 59;      // F1..F10 are 59..68
constexpr uint8_t kScanAltF1 = 104;  // Alt+F1..Alt+F10 are 104..113
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPageUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPageDown = 81;
constexpr uint8_t kScanInsert = 82;
constexpr uint8_t kScanDelete = 83;

constexpr int kKeyBufferSize = 15;

// Non-blocking read: "" when no key waits, else the oldest key's text.
std::string ReadKey();
// Waits until a key is pressed and takes it from the buffer.
void WaitForKey();
// The same wait, returning the key's text (used by the line input).
std::string WaitKeyText();

// Front-end side: adds a key; false when the buffer is full.
bool PushKey(const std::string& key);
std::string ExtendedKey(uint8_t scanCode);  // "\0" + scan code
int KeyBufferCount();
void ResetKeyboard();

// Held keys. The front ends say which keys are down (letters and digits as
// their upper-case character, extended keys as ExtendedKey); the program
// says which of them stand for joypad buttons. While the console picture is
// shown, the frame step holds the buttons of all held joypad keys together
// on every frame (HeldJoypadKeys), besides the one key it reads. A held key
// never enters the buffer: a key wait never takes it, and the other screens
// see only the keys pressed.
using KeyTest = bool (*)(const std::string& key);
void SetJoypadKeyTest(KeyTest isJoypadKey);
bool IsJoypadKey(const std::string& key);  // false until a test is set
// The joypad keys held down now, in the order they went down; none unless
// the console picture is shown.
std::vector<std::string> HeldJoypadKeys();
// The key that stands for a joypad's button, for controls that hold the
// buttons (the gamepads): the pad (1 or 2) and the button's bit in the
// console's report (0 A, 1 B, 2 Select, 3 Start, 4 Up, 5 Down, 6 Left,
// 7 Right). The program says which key that is; "" until it has, and for a
// button without a key.
using ButtonKey = std::string (*)(int pad, int bit);
void SetJoypadButtonKey(ButtonKey keyOf);
std::string JoypadButtonKey(int pad, int bit);
// Whether the console picture is on the screen: set by the program where it
// changes screens (false at the start and after a reset).
void SetConsolePictureShown(bool shown);
// Whether the console picture is shown, so held joypad keys hold their
// buttons (the window drops the system's repeats of joypad keys then).
bool ConsolePictureShown();
// A key held by two sources (a key and a pad) is down until both let go.
void HoldKey(const std::string& key);
bool ReleaseKey(const std::string& key);  // false when it was not held
int HeldKeyCount();

}  // namespace quazmir
