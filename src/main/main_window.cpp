// quazmir: the program in a window. The program reads no command line; the
// only arguments answered are --help and --version, before the window opens.
#include <iostream>
#include <string_view>

#include "platform/files/dos_files.h"
#include "program/main_sequence.h"
#include "program/program_state.h"
#include "window/window.h"

namespace {

constexpr int kStatusUsage = 2;

void PrintUsage() {
  std::cout << "QUAZMIR " << quazmir::kVersionLine
            << ", an emulator of the NES (mapper 0 cartridges)\n"
            << "\n"
            << "  make run     build, install the companion files into drive C, open the window\n"
            << "  make test    build and run every test\n"
            << "\n"
            << "quazmir takes no arguments: type the cartridge name on its title screen\n"
            << "(DEMO.NES for the demo). The first start asks for the installation\n"
            << "directory: answer C:\\QUAZMIR.\n"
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
            << "  Alt+Enter     full screen;  F12  screenshot\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
      PrintUsage();
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::cout << "QUAZMIR " << quazmir::kVersionLine << "\n";
      return 0;
    }
    std::cerr << "quazmir takes no arguments: start it without any and type the cartridge "
                 "name on its title screen (quazmir --help for more)\n";
    return kStatusUsage;
  }
  return quazmir::RunWindow(quazmir::RunMainSequence);
}
