/*
 * Feeds scripted keys to a text field and checks both the text it returns and the pixels it leaves
 * on the screen. The tests queue their keys in the scripted host, read a field at (80, 272) and
 * then look at its cells, 8 pixels wide and 16 high. Where two whole screens are compared, the
 * background is painted again in between, so that only the field itself can make a difference. A
 * key list has to end in Enter, the key on which the read returns.
 */
#include "toolkit/text_field.h"

#include "support/toolkit/ui_fixture.h"

namespace quazmir {
namespace {

constexpr char kEmptyCell = static_cast<char>(176);  // the light shade

class TextFieldTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadProgramFonts();
    FillBox(0, 0, 639, 479, 13);  // the grey the callers put behind the field
    SetHost(&host_);
  }
  std::string Type(std::initializer_list<std::string> keys, int16_t capacity = 60) {
    host_.Keys(keys);
    return ReadTextField(80, 272, capacity);
  }
  test::ScriptedHost host_;
};

TEST_F(TextFieldTest, EnterFirstGivesTheEmptyTextAndAnEmptyField) {
  EXPECT_EQ(Type({"\r"}), "");
  EXPECT_TRUE(ShowsText(1, std::string(60, kEmptyCell), 80, 272, 10, 13));
  // The sunken edge sits just outside the cells: (78, 270)-(561, 289).
  EXPECT_EQ(GetPixel(78, 270), 0);
  // The edge is two pixels wide: 0 outside and 12 inside at the top left, 14 inside and 15 outside
  // at the bottom right. The top right corner belongs to the right side.
  EXPECT_EQ(GetPixel(79, 271), 12);
  EXPECT_EQ(GetPixel(561, 289), 15);
  EXPECT_EQ(GetPixel(560, 288), 14);
  EXPECT_EQ(GetPixel(561, 270), 15);
  EXPECT_EQ(GetPixel(77, 269), 13);
  EXPECT_EQ(GetPixel(562, 290), 13);
}

TEST_F(TextFieldTest, TypedCharactersGoOverTheShade) {
  EXPECT_EQ(Type({"Q", "z", "\r"}), "Qz");
  auto shade = [](int x, int y) {
    // The glyph is indexed with 176 itself, as kEmptyCell is negative where char is signed. The
    // high bit is the leftmost pixel: x = 83 tests 0x80 >> 3 = 0x10.
    const uint8_t row = fontStore.glyphs[1][176][y - 272];
    return (row & (0x80 >> ((x - 80) % 8))) ? 10 : 13;
  };
  EXPECT_TRUE(ShowsText(0, "Qz", 80, 272, 0, shade));
  EXPECT_TRUE(ShowsText(1, std::string(58, kEmptyCell), 96, 272, 10, 13));
}

TEST_F(TextFieldTest, AFullFieldIgnoresFurtherKeys) {
  std::vector<std::string> keys;
  std::string typed;
  for (int i = 0; i < 61; ++i) {
    typed += static_cast<char>('A' + i % 26);
    // At this point typed holds i + 1 characters, so substr(i) is just the newest one.
    keys.push_back(typed.substr(i));
  }
  keys.push_back("\b");
  keys.push_back("\r");
  host_.Keys(keys);
  // The 61st key is dropped and Backspace takes the 60th character. Had the extra key been stored,
  // Backspace would have removed that one and left 60.
  EXPECT_EQ(ReadTextField(80, 272, 60), typed.substr(0, 59));
  EXPECT_TRUE(ShowsText(1, std::string(1, kEmptyCell), 80 + 8 * 59, 272, 10, 13))
      << "the last cell is empty again";
  EXPECT_EQ(CountColour(0, 562, 272, 639, 287), 0) << "nothing was drawn past the field";
}

TEST_F(TextFieldTest, BackspaceInAnEmptyFieldChangesNothing) {
  Type({"\r"});
  const auto empty = Screen();
  FillBox(0, 0, 639, 479, 13);
  EXPECT_EQ(Type({"\b", "\b", "\r"}), "");
  EXPECT_EQ(CountDifferences(empty, Screen()), 0);
}

TEST_F(TextFieldTest, BackspaceRestoresTheCellBeforeTheNextCharacter) {
  EXPECT_EQ(Type({"a", "\b", "b", "\r"}), "b");
  auto shade = [](int x, int y) {
    const uint8_t row = fontStore.glyphs[1][176][y - 272];
    return (row & (0x80 >> ((x - 80) % 8))) ? 10 : 13;
  };
  // Pixels of the "a" left behind would be black where the shade function expects 10 or 13.
  EXPECT_TRUE(ShowsText(0, "b", 80, 272, 0, shade)) << "only the black b over the light shade";
}

TEST_F(TextFieldTest, OnlyPrintableCodesAreTyped) {
  const std::string keys[] = {
      "x", "\x7f", "\xe9", "\xff", ExtendedKey(kScanF1), ExtendedKey(kScanLeft), "\x1b", "\t",
      "~", " ",    "Y",    "\r"};
  host_.Keys({std::begin(keys), std::end(keys)});
  // Space and "~" are the two ends of the accepted range. Esc and Tab neither end the read nor
  // clear what was typed.
  EXPECT_EQ(ReadTextField(80, 272, 60), "x~ Y");
}

TEST_F(TextFieldTest, ACapacityOfOneKeepsOneCharacter) {
  EXPECT_EQ(Type({"1", "2", "\r"}, 1), "1");
  EXPECT_EQ(GetPixel(78, 270), 0);
  EXPECT_EQ(GetPixel(89, 289), 15) << "the edge ends at x + 8n + 1";
}

// A text put in the field looks as the same text typed key by key.
TEST_F(TextFieldTest, AShownTextLooksAsTyped) {
  const struct {
    const char* name;
    // The longer text has 11 + 55 + 9 = 75 characters, so the first 15 go: the directory part and
    // four of the d's. The unprintable text is split before "B" because B would otherwise be read
    // as another hex digit of \xa9.
    std::string given;  // the text put in
    std::string typed;  // the keys that give the same picture
  } cases[] = {
      {"short", "C:\\ROMS\\GAME.NES", "C:\\ROMS\\GAME.NES"},
      {"empty", "", ""},
      {"exactly full", std::string(60, 'x'), std::string(60, 'x')},
      // The last 60 characters of a longer one.
      {"longer", "/very/long/" + std::string(55, 'd') + "/GAME.NES",
       std::string(51, 'd') + "/GAME.NES"},
      {"unprintable left out",
       "A\x01\xc3\xa9"
       "B",
       "AB"},
  };
  for (const auto& c : cases) {
    FillBox(0, 0, 639, 479, 13);
    for (const char key : c.typed) host_.Key(std::string(1, key));
    host_.Key("\r");
    EXPECT_EQ(ReadTextField(80, 272, 60), c.typed) << c.name;
    const std::vector<int> typed = Screen();
    FillBox(0, 0, 639, 479, 13);
    const int reads = host_.keyboardReads;
    ShowTextField(80, 272, 60, c.given);
    EXPECT_EQ(host_.keyboardReads, reads) << c.name << ": the shown field read a key";
    EXPECT_EQ(CountDifferences(Screen(), typed), 0) << c.name;
  }
}

}  // namespace
}  // namespace quazmir
