// Saving, loading and resetting the machine, asked for by a front end (a
// key in the window, a command of the headless script) and carried out by
// the program between two frames, through the handler it installs.
#pragma once

#include <cstdint>
#include <string>

namespace quazmir {

// ConsolePicture and DesignedPicture switch the picture drawn from the next
// frame on.
enum class MachineAction : uint8_t { Save, Load, Reset, ConsolePicture, DesignedPicture };

struct MachineRequest {
  MachineAction action;
  int32_t slot;        // 1 to 9; 0 when folder names the place
  std::string folder;  // a host path, for slot 0
};

// The program's handler: carries the request out and gives the words of its
// outcome ("saved to slot 3", "slot 3 is empty").
using MachineRequestHandler = std::string (*)(const MachineRequest& request);
void InstallMachineRequestHandler(MachineRequestHandler handler);

// Whether a cartridge runs: from the program's first frame on, requests
// are taken (a script's in the debugger too).
void MachineRunning();
bool MachineRuns();
// Whether the keys are taken now: while a cartridge runs on the console
// picture. Elsewhere the front ends keep the keys' own meaning.
bool MachineKeysOpen();

// Queues a request for the next frame end; false before a cartridge runs.
bool RequestMachine(const MachineRequest& request);

// Called by the program between frames: carries out every queued request
// and shows each outcome through the front end.
void RunMachineRequests();

// An end of the program (a script's stop, Esc, the window closed) that
// comes while requests are queued waits for them: on the console picture,
// where the frame end comes within a frame, it is kept and carried out right
// after them there; elsewhere they are carried out at once and it follows.
// With nothing queued it comes at once. An end given later replaces one
// kept.
using EndAction = void (*)();
void EndAfterRequests(EndAction end);

// The slot the window's keys save to and load from, 1 to 9.
int32_t CurrentSlot();
int32_t NextSlot();  // moves on, after 9 back to 1, and gives the new one

void ResetMachineRequests();

}  // namespace quazmir
