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

// Held joypad buttons. The front ends hold a joypad's buttons down and let
// them go as a key or a gamepad's button goes down and up; the program says
// which key stands for which button, and the front end asks once, as the
// key goes down. While the console picture is shown, the frame step holds
// every held button on every frame (HeldButtons), besides the one key it
// reads. A held button never enters the buffer: a key wait never takes it,
// and the other screens see only the keys pressed.
//
// A button: the pad (1 or 2, 0 for none) and its bit in the console's report
// (0 A, 1 B, 2 Select, 3 Start, 4 Up, 5 Down, 6 Left, 7 Right).
struct JoypadButton {
  int pad;
  int bit;
};
// The button a key (letters and digits as their upper-case character,
// extended keys as ExtendedKey) stands for; none until the program says.
using KeyButton = JoypadButton (*)(const std::string& key);
void SetJoypadKeyButton(KeyButton buttonOf);
JoypadButton JoypadButtonOfKey(const std::string& key);
bool IsJoypadKey(const std::string& key);  // false until the program says
// A button held by two sources (a key and a pad) is down until both let go.
void HoldButton(JoypadButton button);
bool ReleaseButton(JoypadButton button);  // false when it was not held
// The pad's held buttons, a bit each; none unless the console picture is
// shown.
uint8_t HeldButtons(int pad);
// The key that stands for a joypad's button, which a control that holds
// the button (a gamepad's) puts into the buffer as it goes down. The
// program says which key that is; "" until it has, and for a button
// without a key.
using ButtonKey = std::string (*)(int pad, int bit);
void SetJoypadButtonKey(ButtonKey keyOf);
std::string JoypadButtonKey(int pad, int bit);
// A control that is no key of the program's (a gamepad's button, a key the
// player gave a button) goes down: the button is held and, on the console
// picture, the key that stands for it put into the buffer, as that key
// going down would. False, with nothing held, for a button without a key.
bool PressButton(JoypadButton button);
// Whether the console picture is on the screen: set by the program where it
// changes screens (false at the start and after a reset).
void SetConsolePictureShown(bool shown);
// Whether the console picture is shown, so held joypad keys hold their
// buttons (the window drops the system's repeats of joypad keys then).
bool ConsolePictureShown();
// Keys held by name (the headless script's hold and release): the key's
// button is looked up as it goes down and held until it is let go. A key
// held twice is down until both let go.
void HoldKey(const std::string& key);
bool ReleaseKey(const std::string& key);  // false when it was not held
int HeldKeyCount();

}  // namespace quazmir
