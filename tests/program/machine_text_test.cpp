// MACHINE.TXT's numbers: every field's edge values, subnormals, negative
// zero and doubles of seventeen digits are written and read back bit for
// bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "machine/machine_state.h"
#include "program/saves/saved_machine.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using Limits = std::numeric_limits<double>;

const std::string kHash(64, 'c');

// Sets every value of a field in place.
void SetField(const MachineField& field, double value) {
  auto* at = static_cast<uint8_t*>(field.at);
  for (int32_t k = 0; k < field.count; ++k) {
    switch (field.type) {
      case FieldType::Bool: {
        const bool flag = value != 0;
        std::memcpy(at + k * sizeof flag, &flag, sizeof flag);
        break;
      }
      case FieldType::UInt8:
        at[k] = static_cast<uint8_t>(value);
        break;
      case FieldType::Int16: {
        const auto number = static_cast<int16_t>(value);
        std::memcpy(at + k * sizeof number, &number, sizeof number);
        break;
      }
      case FieldType::UInt16: {
        const auto number = static_cast<uint16_t>(value);
        std::memcpy(at + k * sizeof number, &number, sizeof number);
        break;
      }
      case FieldType::Int32: {
        const auto number = static_cast<int32_t>(value);
        std::memcpy(at + k * sizeof number, &number, sizeof number);
        break;
      }
      case FieldType::Double:
        std::memcpy(at + k * sizeof value, &value, sizeof value);
        break;
    }
  }
}

// The machine as it stands, written and read back: the record read is the
// machine's, byte for byte.
void ExpectRoundTrip(const std::string& what) {
  SCOPED_TRACE(what);
  const MachineRecord machine = CopyMachineOut();
  const std::string text = MachineText(kHash);
  MachineRecord read{};
  std::string reason;
  ASSERT_TRUE(ParseMachineText(text, kHash, read, reason)) << reason;
  ASSERT_EQ(read.bytes.size(), machine.bytes.size());
  size_t at = 0;
  for (const MachineField& field : MachineFields()) {
    const auto size = static_cast<size_t>(FieldBytes(field));
    EXPECT_EQ(std::memcmp(read.bytes.data() + at, machine.bytes.data() + at, size), 0)
        << field.name;
    at += size;
  }
  EXPECT_EQ(read.shownPage, machine.shownPage);
}

class MachineTextTest : public test::QuazmirTest {};

TEST_F(MachineTextTest, EveryFieldAtEitherEndOfItsRangeReadsBackAsItWas) {
  for (const MachineField& field : MachineFields()) SetField(field, field.range.low);
  ExpectRoundTrip("every field at its lowest");
  for (const MachineField& field : MachineFields()) SetField(field, field.range.high);
  ExpectRoundTrip("every field at its highest");
}

TEST_F(MachineTextTest, EveryDoubleReadsBackBitForBit) {
  const double values[] = {
      Limits::denorm_min(),
      -Limits::denorm_min(),
      -4.4465908125712189e-323,  // a filter's state in a silence, as once refused
      Limits::min(),
      std::nextafter(Limits::min(), 0.0),
      -0.0,
      0.0,
      0.1 + 0.2,
      1.0 / 3.0,
      std::nextafter(1.0, 2.0),
      Limits::max(),
      -Limits::max(),
      12345.678901234567,
  };
  // The other fields within their ranges.
  for (const MachineField& field : MachineFields()) SetField(field, field.range.low);
  for (const double value : values) {
    char name[64];
    std::snprintf(name, sizeof name, "%a", value);
    int fields = 0;
    for (const MachineField& field : MachineFields()) {
      if (field.type != FieldType::Double) continue;
      // Negative zero is within a range from 0 on, as the reader takes it.
      const bool within = value >= field.range.low && value <= field.range.high;
      SetField(field, within ? value : field.range.low);
      fields += within ? 1 : 0;
    }
    EXPECT_GT(fields, 0) << name;
    ExpectRoundTrip(name);
  }
}

// A save whose format is older than the program's names it as such.
TEST_F(MachineTextTest, AnOlderFormatIsRefusedAsOlder) {
  std::string text = MachineText(kHash);
  text.replace(0, text.find('\n'), "format " + std::to_string(kOldestMachineTextVersion));
  MachineRecord read{};
  std::string reason;
  EXPECT_FALSE(ParseMachineText(text, kHash, read, reason));
  EXPECT_EQ(reason, "format 1 is an older format: only format " +
                        std::to_string(kMachineTextVersion) + " loads");
}

}  // namespace
}  // namespace quazmir
