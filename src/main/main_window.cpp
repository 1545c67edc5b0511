// quazmir: the program in a window. It reads one argument, the name of a
// cartridge to start; --help and --version are answered before the window
// opens.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "main/program_start.h"
#include "platform/files/dos_files.h"
#include "program/command_line.h"
#include "program/installation.h"
#include "program/main_sequence.h"
#include "program/program_state.h"
#include "window/settings.h"
#include "window/window.h"

namespace {

// Part of this text is looked up when it is printed: the mapper list, the drive C and screenshot
// folders, the settings path and the joypad keys. The last two come from playerSettings, so main
// has to load the settings before this can run for --help.
void PrintUsage() {
  std::cout << "QUAZMIR " << quazmir::kVersionLine << ", an emulator of the NES (mappers "
            << quazmir::BuiltMapperList() << ")\n"
            << "\n"
            << "In the source folder:\n"
            << "  make run     build, install the companion files into drive C, open the window\n"
            << "  make test    build and run every test\n"
            << "\n"
            << "usage: quazmir [--true-picture | --true-console] [CARTRIDGE]\n"
            << "\n"
            << "Without a CARTRIDGE, type its name on the title screen (DEMO.NES for the\n"
            << "demo). With one, the name is typed into the title screen's field for you:\n"
            << "  quazmir DEMO.NES                relative to the installation directory\n"
            << "  quazmir C:\\GAMES\\GAME.NES       a drive letter and a directory\n"
            << "  quazmir /home/me/roms/game.nes  a Unix path\n"
            << "  quazmir -- -ODD.NES             -- ends the options\n"
            << "After make run the program is build/bin/quazmir in the source folder:\n"
            << "  build/bin/quazmir DEMO.NES\n"
            << "Installed (cmake --install), it is quazmir on the PATH:\n"
            << "  quazmir DEMO.NES\n"
            << "and its first start copies the companion files of the install prefix's\n"
            << "share/quazmir into a new C:\\QUAZMIR when drive C has none (man quazmir).\n"
            << "The first start asks for the installation directory: C:\\QUAZMIR is typed\n"
            << "in for you when the companion files are there; press Enter.\n"
            << "\n"
            << "--true-picture draws the picture as the console does, line by line: 8x16\n"
            << "sprites, sprites behind the background, the palette's mirrors, the mask's\n"
            << "left columns, eight sprites a line, and scroll or pattern changes made while\n"
            << "the picture is drawn (status bars, split screens after the sprite-0 hit).\n"
            << "Games that use any of these need it; without it the designed picture shows.\n"
            << "--true-console runs the console's own processor and draws its picture as\n"
            << "--true-picture does: the console's cycle counts (a taken branch 3, 4 across a\n"
            << "page), its dummy reads and writes, its address wraps, the opcodes outside the\n"
            << "documented set (a halting one stops the processor until F3), and the timing\n"
            << "of the vertical-blank interrupt and of an MMC3 board's interrupt request;\n"
            << "its frame of 262 lines of 341 dots at 60.0988 a second, and the sound unit\n"
            << "on its cycles with $4015, its frame and sample interrupts and fetch halts.\n"
            << "Saves of one machine do not load into the other.\n"
            << "\n"
            << "Boards, by the header's mapper number: 0 fixed, 1 MMC1, 2 UxROM, 3 CNROM,\n"
            << "4 MMC3 (its line counter interrupts at a chosen line), 7 AxROM, 34 BNROM,\n"
            << "66 GxROM.\n"
            << "\n"
            << "Files:\n"
            << "  drive C       " << quazmir::DriveCRoot() << " (QUAZMIR_DRIVE_C)\n"
            << "  data file     C:\\QUAZMIR.DAT, the installation directory\n"
            << "  companion     FONT0000.DSF, FONT0001.DSF, QUAZMIR.BMP, DEMO.NES in C:\\QUAZMIR\n"
            << "  scratch       PRGROM.tmp, PPU-MEM.tmp, NES-RAM.tmp, SPR-RAM.tmp there, while a\n"
            << "                cartridge runs\n"
            << "  screenshots   " << quazmir::ScreenshotFolder() << "\n"
            << "\n"
            << "Keys:\n"
            << "  joypad 1      cursor keys, V Select, B Start, N B, M A\n"
            << "  joypad 2      W A S D, 1 Select, 2 Start, 3 B, 4 A\n"
            << "                (held down, a joypad key presses its button on every frame)\n"
            << "  gamepads      the first is joypad 1, the second joypad 2\n"
            << "  F1            the debugger and back (a key runs one instruction, F2 the frame)\n"
            << "  F2            frame-rate text on and off\n"
            << "  Esc           end (one more key closes the window)\n"
            << "  Alt+Enter     full screen;  F12  screenshot;  F11  sound off and on\n"
            << "  F5 F7 F6      save, load the machine; the next slot (1 to 9)\n"
            << "  F3  Pause     reset; pause and resume\n"
            << "  F9            the console's own picture on and off (kept for the cartridge)\n"
            << "  -  =          volume down and up, in steps of 10\n"
            << "  `             held: fast-forward (up to 8x, no sound)\n"
            << "  Backspace     held: rewind (the last 30 s); let go to play on\n"
            << "\n"
            << "Settings (the machine, the picture, the volume, the window's scale and full\n"
            << "screen, the joypads' keys and gamepad buttons, also for one cartridge):\n"
            << "  " << quazmir::playerSettings.path << "\n";
  // Built from the settings in force now. An empty list means no keys are set there, and the key
  // table printed above holds as it stands; otherwise each line of the list is printed indented
  // under its own heading.
  const std::vector<std::string> given = quazmir::GivenKeysText(quazmir::playerSettings.now);
  if (given.empty()) {
    std::cout << "  (the joypads have the keys above)\n";
  } else {
    std::cout << "  the keys set there, on the console picture:\n";
    for (const std::string& line : given) std::cout << "    " << line << "\n";
  }
}

}  // namespace

// The order here matters: the arguments are read first, then the settings with the command line's
// choice laid over them, then the machine is settled in request, and only then does
// StartFromCommandLine act on it. The window comes last, once nothing has asked for an early end.
int main(int argc, char** argv) {
  // Not const, unlike the headless program's request, since the settings may still turn
  // trueConsole on below.
  quazmir::CommandLineRequest request =
      quazmir::ReadWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
  // Help loads the settings too, because PrintUsage shows their path and keys. Any other action
  // skips the load and leaves playerSettings untouched here.
  if (request.action == quazmir::CommandLineAction::Help ||
      request.action == quazmir::CommandLineAction::Run) {
    // With neither option given, machine keeps its initial value, and so no choice from the
    // command line is passed to the load.
    quazmir::CommandLineSettings commandLine;
    // The console option is tested first, so it would win if both flags were set in the request.
    if (request.trueConsole) {
      commandLine.machine = quazmir::MachineSetting::TrueConsole;
    } else if (request.truePicture) {
      commandLine.machine = quazmir::MachineSetting::TruePicture;
    }
    // Must come before the test below, which reads the outcome from playerSettings.now rather than
    // from the command line.
    quazmir::LoadPlayerSettings(commandLine);
    // The processor is chosen once, at the start: by the command line, else
    // by the settings' lines before any section.
    if (quazmir::playerSettings.now.machine == quazmir::MachineSetting::TrueConsole) {
      // Carries a choice made in the settings into the request: started as plain "quazmir
      // DEMO.NES" with the settings naming the true console, trueConsole goes from false to true
      // here, as if the option had been typed. The flag is only ever raised, never cleared, and
      // truePicture is not copied back in this way.
      request.trueConsole = true;
    }
  }
  // The short usage is a single line that points to --help, while the full text is passed as the
  // PrintUsage function. Its settings and folders are therefore looked up when it is called, after
  // the load above, and not while this object is built.
  const quazmir::ProgramName program{
      "quazmir", "quazmir [--true-picture | --true-console] [CARTRIDGE] (quazmir --help for more)",
      "", PrintUsage};
  // A status that is present, 0 included, ends the program before any window is opened; an empty
  // optional means the start may go on.
  if (const std::optional<int> status = quazmir::StartFromCommandLine(request, program)) {
    return *status;
  }
  // Set only on the way to the window, so a start that ended above never gets here. The headless
  // main does not set it, so this choice belongs to the window program alone. It has to be in
  // place before RunWindow, which is given the main sequence to run.
  quazmir::installation.offerCompanionFolder = true;
  return quazmir::RunWindow(quazmir::RunMainSequence);
}
