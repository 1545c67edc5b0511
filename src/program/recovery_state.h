// Where the program stands, as the error recovery reads it, and the
// program's exit statuses: below the recovery, so the steps that set the
// context (the installation's set-up, the loader, the shutdown) need not
// include the recovery itself.
#pragma once

namespace quazmir {

// Exit statuses: the program's own ends (EXIT typed, Esc) and the ends
// right after an error message.
constexpr int kStatusOrderlyEnd = 0;
constexpr int kStatusAfterError = 1;

// Where the program stands, which decides what some failures mean.
struct RecoveryState {
  bool settingUp;           // inside SetUpInstallation: 76 asks for the directory
  bool openingDataFile;     // the open of C:\QUAZMIR.DAT itself is under way
  bool checkingFont;        // a font file that is not there is the set-up's to answer
  bool titleShown;          // the title screen is up: messages are drawn on it
  bool openingCartridge;    // a missing cartridge gets the loader's own message
  bool cleaningUp;          // the scratch files are being removed at the end
  bool openingBatteryFile;  // the loader tells of a battery file it cannot use
  bool checkingDrop;        // a dropped file that cannot be read is refused, not an error
};
extern RecoveryState recovery;

// Sets one of the context flags for its own lifetime and puts the earlier
// value back when it ends, also when the program unwinds through it:
//   RecoveryContext context(&RecoveryState::settingUp);
class RecoveryContext {
 public:
  explicit RecoveryContext(bool RecoveryState::*flag) : flag_(flag), saved_(recovery.*flag) {
    recovery.*flag_ = true;
  }
  ~RecoveryContext() { recovery.*flag_ = saved_; }
  RecoveryContext(const RecoveryContext&) = delete;
  RecoveryContext& operator=(const RecoveryContext&) = delete;

 private:
  bool RecoveryState::*flag_;
  bool saved_;
};

void ResetErrorRecovery();

}  // namespace quazmir
