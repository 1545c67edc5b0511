// A machine with open store files, for the processor's tests: helpers that
// put bytes anywhere in the processor's address space and run instructions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "machine/cpu/cpu_state.h"
#include "machine/cpu/execute.h"
#include "machine/cpu/processor_access.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "support/platform/fixture.h"

namespace quazmir::test {

class CpuTest : public QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    errors().clear();
    InstallErrorHandler([](int16_t code) { errors().push_back(code); });
    OpenStoreFiles();
  }
  void TearDown() override {
    EXPECT_TRUE(errors().empty()) << "file error " << errors().front();
    QuazmirTest::TearDown();
  }

  static std::vector<int16_t>& errors() {
    static std::vector<int16_t> list;
    return list;
  }

  // The processor's read and write of an address passed by value, so the
  // fold stays inside.
  static int16_t Read(int32_t address) { return CpuRead(address); }
  static void Write(int32_t address, int16_t value) { CpuWrite(address, value); }

  // Work RAM for $0000-$1FFF (mirrored), program ROM for $8000-$FFFF.
  static void Poke(int32_t address, uint8_t value) {
    if (address >= 0x8000) {
      WriteStore(StoreFile::ProgramRom, address, value);
    } else {
      WriteStore(StoreFile::WorkRam, address & 0x7FF, value);
    }
  }
  static uint8_t Peek(int32_t address) {
    if (address >= 0x8000) return ReadStore(StoreFile::ProgramRom, address);
    return ReadStore(StoreFile::WorkRam, address & 0x7FF);
  }
  static void PokeBytes(int32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t value : bytes) Poke(address++, value);
  }
  static void PokeWord(int32_t address, int32_t word) {
    Poke(address, static_cast<uint8_t>(word & 0xFF));
    Poke(address + 1, static_cast<uint8_t>(word >> 8));
  }
  // Puts code at an address and makes it the reset entry.
  static void LoadCode(int32_t address, std::initializer_list<uint8_t> bytes) {
    PokeBytes(address, bytes);
    PokeWord(0xFFFC, address);
  }
  // One instruction as the run loop fetches and executes it, without the
  // frame's timing (vertical blank, frame end) that the run loop adds: the
  // steps of these tests stay far below those counts.
  static void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      cpu.pc &= 0xFFFF;
      cpu.previousPc = cpu.pc;
      // One read of the three bytes, as the run loop fetches them (these
      // tests keep their code in program ROM or low in work RAM).
      const std::span<uint8_t> bytes(cpu.instructionBytes, 3);
      if (cpu.pc >= 0x8000) {
        ReadStore(StoreFile::ProgramRom, cpu.pc, bytes);
      } else {
        ReadStore(StoreFile::WorkRam, cpu.pc & 0x7FF, bytes);
      }
      cpu.opcode = cpu.instructionBytes[0];
      cpu.operand1 = cpu.instructionBytes[1];
      cpu.operand2 = cpu.instructionBytes[2];
      cpu.operation = cpu.opcode;
      cpu.opcodeGroup = static_cast<int16_t>(cpu.opcode & 0x1F);
      ExecuteInstruction();
    }
  }
};

}  // namespace quazmir::test
