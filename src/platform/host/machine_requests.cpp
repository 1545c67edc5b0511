/*
 * Keeps requests in a queue from the moment they are asked for until RunMachineRequests hands them
 * to the installed handler. An end of the program that must wait is kept beside the queue and runs
 * after it.
 */
#include "platform/host/machine_requests.h"

#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/keyboard/keyboard.h"

namespace quazmir {

namespace {

constexpr int32_t kSlots = 9;

struct MachineRequests {
  MachineRequestHandler handler;
  bool running;
  int32_t slot;
  std::vector<MachineRequest> queued;
  EndAction endAfter;  // kept by EndAfterRequests
};

MachineRequests requests{nullptr, false, 1, {}, nullptr};

}  // namespace

void InstallMachineRequestHandler(MachineRequestHandler handler) { requests.handler = handler; }

void MachineRunning() { requests.running = true; }

bool MachineRuns() { return requests.running && requests.handler != nullptr; }

bool MachineKeysOpen() { return ConsolePictureShown() && MachineRuns(); }

bool RequestMachine(const MachineRequest& request) {
  if (!MachineRuns()) return false;
  requests.queued.push_back(request);
  return true;
}

void RunMachineRequests() {
  std::vector<MachineRequest> queued;
  // Emptying the shared queue first means a request the handler adds waits for the next call
  // instead of changing the vector being looped over.
  queued.swap(requests.queued);
  for (const MachineRequest& request : queued) {
    if (requests.handler == nullptr) break;
    CurrentHost().ShowMessage(requests.handler(request));
  }
  // Cleared before the call, because an end may leave by throwing and must not run twice.
  if (const EndAction end = std::exchange(requests.endAfter, nullptr); end != nullptr) end();
}

void EndAfterRequests(EndAction end) {
  if (requests.queued.empty()) {
    end();
    return;
  }
  if (MachineKeysOpen()) {
    requests.endAfter = end;
    return;
  }
  // Dropped so that RunMachineRequests does not run an older kept end before this one.
  requests.endAfter = nullptr;
  RunMachineRequests();
  end();
}

int32_t CurrentSlot() { return requests.slot; }

int32_t NextSlot() {
  // Slot 8 gives 8 % 9 + 1 = 9, and slot 9 gives 0 + 1 = 1.
  requests.slot = requests.slot % kSlots + 1;
  return requests.slot;
}

void ResetMachineRequests() { requests = MachineRequests{nullptr, false, 1, {}, nullptr}; }

}  // namespace quazmir
