/*
 * Sets up tiles, name tables, palette and sprites in the picture memory, has the renderer draw a
 * frame from them and the PPU registers, and reads single pixels back. On the console screen the
 * 256 by 240 picture stands in columns 32 to 287 of a 320 by 240 page, with a fill colour on both
 * sides. The later tests draw the same kind of picture in greys into an area of a 640 by 480
 * screen. RendererTest gives each palette entry its own colour, so a pixel tells which entry it
 * came from.
 */
#include "machine/picture/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "platform/vga/display.h"
#include "support/machine/video_fixture.h"

namespace quazmir::test {
namespace {

constexpr int32_t kNameTable0 = 0x2000;
constexpr int32_t kNameTable1 = 0x2400;
constexpr int32_t kNameTable2 = 0x2800;
constexpr int32_t kNameTable3 = 0x2C00;
// The fill with the three emphasis bits clear. It lies outside the fixture's palette colours, so a
// pixel of it cannot be mistaken for one of a tile or sprite.
constexpr uint8_t kNoEmphasisFill = 65;

class RendererTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    EnterConsoleScreen();
    // Background colours 01h..10h, sprite colours 21h..30h: colour bytes
    // 2..17 and 34..49.
    std::vector<uint8_t> palette(32);
    // The colour drawn is the palette byte plus one: entry 0 holds 01h and shows as 2, entry 16
    // holds 21h and shows as 34. Background() and Sprite() below rest on this.
    for (int k = 0; k < 32; ++k) palette[k] = static_cast<uint8_t>(k < 16 ? 1 + k : 0x11 + k);
    PokeRun(StoreFile::PictureMemory, 0x3F00, palette);
    // Sprites off the picture unless a test places them.
    for (int s = 0; s < 64; ++s) PokeSprite(s, 0xF0, 0, 0, 0);
  }
  static uint8_t Background(int index) { return static_cast<uint8_t>(2 + index); }
  static uint8_t Sprite(int index) { return static_cast<uint8_t>(34 + index); }
  // 960 bytes are the 32 by 30 tiles alone; the 64 attribute bytes after them keep their values.
  static void FillNameTable(int32_t table, uint8_t tile) {
    PokeRun(StoreFile::PictureMemory, table, std::vector<uint8_t>(960, tile));
  }
};

// Mapper 0 keeps horizontal mirroring's second table at $2800; every other
// board maps all arrangements onto the two pages at $2000 and $2400.
TEST_F(RendererTest, MapNameTableFollowsTheMirroring) {
  struct Case {
    int16_t kind;
    int16_t mirroring;
    int32_t mapped[4];
  };
  for (const Case& c :
       std::vector<Case>{{kBoardFixed, kMirrorHorizontal, {0x2000, 0x2000, 0x2800, 0x2800}},
                         {kBoardFixed, kMirrorVertical, {0x2000, 0x2400, 0x2000, 0x2400}},
                         {kBoardFixed, kMirrorFourScreen, {0x2000, 0x2400, 0x2800, 0x2C00}},
                         {kBoardFixed, kMirrorSingleLower, {0x2000, 0x2000, 0x2000, 0x2000}},
                         {kBoardFixed, kMirrorSingleUpper, {0x2400, 0x2400, 0x2400, 0x2400}},
                         {kBoardMmc1, kMirrorHorizontal, {0x2000, 0x2000, 0x2400, 0x2400}},
                         {kBoardMmc1, kMirrorVertical, {0x2000, 0x2400, 0x2000, 0x2400}},
                         {kBoardUxrom, kMirrorHorizontal, {0x2000, 0x2000, 0x2400, 0x2400}},
                         {kBoardUxrom, kMirrorFourScreen, {0x2000, 0x2400, 0x2800, 0x2C00}},
                         {kBoardAxrom, kMirrorSingleLower, {0x2000, 0x2000, 0x2000, 0x2000}},
                         {kBoardAxrom, kMirrorSingleUpper, {0x2400, 0x2400, 0x2400, 0x2400}}}) {
    board.kind = c.kind;
    board.mirroring = c.mirroring;
    // The first and last address of each table are tried, so the offset within a table must come
    // through the mapping unchanged.
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(MapNameTable(0x2000 + 0x400 * n), c.mapped[n])
          << c.kind << "/" << c.mirroring << "/" << n;
      EXPECT_EQ(MapNameTable(0x2000 + 0x400 * n + 0x3FF), c.mapped[n] + 0x3FF);
    }
  }
}

// A single emphasis bit picks its own fill, 66 to 68, while two or three together give 0. The name
// table is filled with a solid tile, so a background drawn despite the clear mask would show at
// the points inside the picture.
TEST_F(RendererTest, FillColourComesFromTheEmphasisBits) {
  struct Case {
    int32_t mask;
    uint8_t fill;
  };
  FillNameTable(kNameTable0, 1);
  PokeTile(0, 1, 0xFF, 0x00);
  // With bits 3 and 4 clear the page shows the fill colour alone.
  for (Case c : std::vector<Case>{
           {0x00, 65}, {0x20, 66}, {0x40, 67}, {0x80, 68}, {0x60, 0}, {0xA0, 0}, {0xE0, 0}}) {
    ppu.mask = c.mask;
    RenderConsoleFrame();
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {31, 100}, {32, 0}, {160, 120}, {288, 5}, {319, 239}}) {
      EXPECT_EQ(DrawnPixel(x, y), c.fill) << "mask " << c.mask << " at " << x << "," << y;
    }
  }
  // The fill ends with the page: the gap behind page 0 stays as it was.
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(PlaneByte(plane, 19200), 0);
}

TEST_F(RendererTest, UnscrolledPictureReadsTheSelectedTableThroughTheMirroring) {
  PokeTile(0, 1, 0xFF, 0x00);  // v = 1
  PokeTile(0, 2, 0x00, 0xFF);  // v = 2
  FillNameTable(kNameTable0, 1);
  FillNameTable(kNameTable1, 2);
  ppu.mask = 0x08;
  // Control value 1 selects the table at $2400. Mirroring 0 folds it onto $2000, where tile 1
  // shows colour 1; mirroring 1 keeps it apart, where tile 2 shows colour 2.
  ppu.control = 1;
  struct Case {
    int16_t mirroring;
    uint8_t colour;
  };
  for (Case c : std::vector<Case>{{0, Background(1)}, {1, Background(2)}}) {
    board.mirroring = c.mirroring;
    RenderConsoleFrame();
    EXPECT_EQ(DrawnPixel(32, 0), c.colour) << c.mirroring;
    EXPECT_EQ(DrawnPixel(287, 239), c.colour) << c.mirroring;
    EXPECT_EQ(DrawnPixel(31, 0), kNoEmphasisFill);
    EXPECT_EQ(DrawnPixel(288, 239), kNoEmphasisFill);
  }
}

TEST_F(RendererTest, ScrollDownEightRowsContinuesWithTheTableBelow) {
  // Mirroring 2 keeps the four tables apart, so each can hold its own tile. Tile 1 fills table 0's
  // top row and both right-hand tables, none of which may appear: colour 1 is expected nowhere
  // below.
  board.mirroring = 2;
  ppu.mask = 0x08;
  ppu.scrollY = 8;
  PokeTile(0, 1, 0xFF, 0x00);
  PokeTile(0, 2, 0x00, 0xFF);
  PokeTile(0, 3, 0xFF, 0xFF);
  PokeRun(StoreFile::PictureMemory, kNameTable0, std::vector<uint8_t>(32, 1));       // tile row 0
  PokeRun(StoreFile::PictureMemory, kNameTable0 + 32, std::vector<uint8_t>(32, 2));  // tile row 1
  FillNameTable(kNameTable1, 1);
  FillNameTable(kNameTable2, 3);
  FillNameTable(kNameTable3, 1);
  RenderConsoleFrame();
  EXPECT_EQ(DrawnPixel(32, 0), Background(2));  // table 0 from its second row
  EXPECT_EQ(DrawnPixel(287, 7), Background(2));
  EXPECT_EQ(DrawnPixel(32, 8), Background(0));  // its third row: tile 0
  EXPECT_EQ(DrawnPixel(287, 231), Background(0));
  EXPECT_EQ(DrawnPixel(32, 232), Background(3));  // table 2's first row
  EXPECT_EQ(DrawnPixel(287, 239), Background(3));
  // The right-hand tables lie wholly right of the picture.
  EXPECT_EQ(DrawnPixel(288, 0), kNoEmphasisFill);
  EXPECT_EQ(DrawnPixel(319, 239), kNoEmphasisFill);
}

TEST_F(RendererTest, ScrollThreeMovesEveryPixelIntoItsOwnColumn) {
  board.mirroring = 1;
  ppu.mask = 0x08;
  ppu.scrollX = 3;
  // Bit 7 of a pattern byte is the leftmost column, so 10h sets column 3. With a scroll of 3 that
  // column lands on the picture's first pixel, screen column 32.
  PokeTile(0, 4, 0x10, 0x00);  // only column 3 has v = 1
  PokeTile(0, 5, 0x00, 0xFF);
  Poke(StoreFile::PictureMemory, kNameTable0, {4});
  Poke(StoreFile::PictureMemory, kNameTable1, {5});
  RenderConsoleFrame();
  EXPECT_EQ(DrawnPixel(32, 0), Background(1));  // table 0 at x = 3
  EXPECT_EQ(DrawnPixel(32, 7), Background(1));
  // Columns 4 to 7 of the same tile, which are transparent and show colour 0.
  for (int x : {33, 34, 35, 36}) EXPECT_EQ(DrawnPixel(x, 0), Background(0)) << x;
  EXPECT_EQ(DrawnPixel(32 + 252, 0), Background(0));  // table 0 at x = 255
  EXPECT_EQ(DrawnPixel(32 + 253, 0), Background(2));  // table 1 at x = 0
  EXPECT_EQ(DrawnPixel(32 + 255, 7), Background(2));
  EXPECT_EQ(DrawnPixel(32 + 253, 8), Background(0));
  EXPECT_EQ(DrawnPixel(31, 0), kNoEmphasisFill);
  EXPECT_EQ(DrawnPixel(288, 0), kNoEmphasisFill);
}

// An attribute byte holds two bits for each 16 by 16 block of a 32 by 32 square, the lowest for
// the top left. E4h is 11 10 01 00 in binary, so the blocks take groups 0, 1, 2 and 3, whose first
// entries are 0, 4, 8 and 12.
TEST_F(RendererTest, AttributesChooseThePaletteGroupOfEachBlock) {
  ppu.mask = 0x08;
  // Blank tiles everywhere: every pixel shows colour 0 of its group.
  Poke(StoreFile::PictureMemory, kNameTable0 + 0x3C0, {0xE4});
  // Byte 9 is the second square of the second row, pixels 32 to 63 both ways. Its value 2 gives
  // only the top left block group 2.
  Poke(StoreFile::PictureMemory, kNameTable0 + 0x3C0 + 9, {0x02});
  RenderConsoleFrame();
  struct Case {
    int x, y, paletteIndex;
  };
  for (Case c : std::vector<Case>{{0, 0, 0},
                                  {15, 15, 0},
                                  {16, 0, 4},
                                  {31, 15, 4},
                                  {0, 16, 8},
                                  {15, 31, 8},
                                  {16, 16, 12},
                                  {31, 31, 12},
                                  {32, 32, 8},
                                  {47, 47, 8},
                                  {48, 32, 0},
                                  {32, 0, 0},
                                  {255, 239, 0}}) {
    EXPECT_EQ(DrawnPixel(32 + c.x, c.y), Background(c.paletteIndex)) << c.x << "," << c.y;
  }
}

// The byte plus one is kept in eight bits and not cut to the palette's six: 3Fh gives 64, while
// FFh gives 256, which wraps to 0.
TEST_F(RendererTest, ColourBytesWrapAtTheTopOfTheDac) {
  ppu.mask = 0x08;
  for (auto [paletteByte, colour] :
       std::vector<std::pair<uint8_t, uint8_t>>{{0x3F, 64}, {0xFF, 0}, {0x0F, 16}}) {
    Poke(StoreFile::PictureMemory, 0x3F00, {paletteByte});
    RenderConsoleFrame();
    EXPECT_EQ(DrawnPixel(100, 100), colour) << int(paletteByte);
  }
}

TEST_F(RendererTest, SpriteFlipsMirrorTheTile) {
  ppu.mask = 0x10;
  Poke(StoreFile::PictureMemory, 16, {0x80});  // tile 1: top-left pixel, v = 1
  struct Case {
    uint8_t attributes;
    int x, y;  // picture position of the pixel for a sprite at (60, 50)
  };
  for (Case c : std::vector<Case>{{0x00, 60, 51}, {0x40, 67, 51}, {0x80, 60, 58}, {0xC0, 67, 58}}) {
    PokeSprite(0, 50, 1, c.attributes, 60);
    RenderConsoleFrame();
    // The loops take in a rim of one pixel around the sprite, so a tile drawn one place off fails
    // as well.
    for (int y = 50; y <= 59; ++y) {
      for (int x = 59; x <= 68; ++x) {
        uint8_t expected = x == c.x && y == c.y ? Sprite(1) : kNoEmphasisFill;
        EXPECT_EQ(DrawnPixel(32 + x, y), expected)
            << "flip " << int(c.attributes) << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(RendererTest, LaterSpritesCoverEarlierOnesAndTheBackground) {
  ppu.mask = 0x18;
  PokeTile(0, 1, 0xFF, 0x00);
  FillNameTable(kNameTable0, 1);
  PokeTile(0x1000, 2, 0xFF, 0xFF);  // solid v = 3, in the sprite table
  ppu.control = 0x08;
  PokeSprite(0, 20, 2, 0x00, 40);
  PokeSprite(1, 24, 2, 0x21, 44);  // the behind bit changes nothing
  RenderConsoleFrame();
  EXPECT_EQ(DrawnPixel(32 + 40, 21), Sprite(3));
  EXPECT_EQ(DrawnPixel(32 + 44, 25), Sprite(7));
  EXPECT_EQ(DrawnPixel(32 + 47, 28), Sprite(7));
  EXPECT_EQ(DrawnPixel(32 + 51, 32), Sprite(7));
  EXPECT_EQ(DrawnPixel(32 + 52, 32), Background(1));
  EXPECT_EQ(ppu.status & 0x40, 0x40);
}

TEST_F(RendererTest, SpritesReachIntoTheRightBorderAndStartBelowTheirY) {
  ppu.mask = 0x10;
  PokeTile(0, 2, 0xFF, 0x00);
  // At x = 255 only the sprite's first column lies in the picture, at screen column 287; the other
  // seven run on into the border, up to 294.
  PokeSprite(5, 0, 2, 0x00, 255);
  RenderConsoleFrame();
  for (int x = 287; x <= 294; ++x) {
    EXPECT_EQ(DrawnPixel(x, 1), Sprite(1)) << x;
    EXPECT_EQ(DrawnPixel(x, 8), Sprite(1)) << x;
    EXPECT_EQ(DrawnPixel(x, 0), kNoEmphasisFill) << x;
    EXPECT_EQ(DrawnPixel(x, 9), kNoEmphasisFill) << x;
  }
  EXPECT_EQ(DrawnPixel(286, 1), kNoEmphasisFill);
  EXPECT_EQ(DrawnPixel(295, 1), kNoEmphasisFill);
}

TEST_F(RendererTest, SpriteRowsBelowThePictureAreNotWritten) {
  ppu.mask = 0x10;
  PokeTile(0, 2, 0xFF, 0x00);
  PokeSprite(0, 235, 2, 0x00, 10);
  PokeSprite(1, 239, 2, 0x80, 30);
  RenderConsoleFrame();
  for (int y = 236; y <= 239; ++y) EXPECT_EQ(DrawnPixel(32 + 10, y), Sprite(1)) << y;
  EXPECT_EQ(DrawnPixel(32 + 30, 239), kNoEmphasisFill);
  // Behind page 0: the gap and page 1 keep what the mode set left.
  std::vector<uint8_t> behind = PlaneBytes(19200, 20224 + 19200);
  // A page takes 320 * 240 / 4 = 19200 bytes of each plane and page 1 starts at 20224, so sprite
  // lines written past 239 would land in the gap between them.
  EXPECT_EQ(std::count(behind.begin(), behind.end(), 0), static_cast<long>(behind.size()));
}

// The fixture leaves all 64 sprites below the picture, so the flag here comes from showing sprites
// at all, not from one meeting the background.
TEST_F(RendererTest, StatusSpriteFlagIsSetOnlyWhenSpritesAreShown) {
  ppu.mask = 0x08;
  RenderConsoleFrame();
  EXPECT_EQ(ppu.status & 0x40, 0);
  ppu.mask = 0x10;
  RenderConsoleFrame();
  EXPECT_EQ(ppu.status & 0x40, 0x40);
}

TEST_F(RendererTest, FlipPagesShowsThePageJustDrawn) {
  // The count is compared with its value at the start, so earlier flips do not matter.
  int64_t flips = PageFlipCount();
  ppu.mask = 0x20;
  RenderConsoleFrame();  // red fill on page 0
  FlipPages();
  EXPECT_EQ(CrtcRegister(0x0C), 0);
  // A segment counts 16 bytes: A4F0h lies 4F0h * 16 = 20224 bytes past A000h, which is page 1.
  // backPage is -1 while page 1 is the one drawn on.
  EXPECT_EQ(drawingPage, 0xA4F0);
  EXPECT_EQ(backPage, -1);
  EXPECT_EQ(ShownPixel(0, 0), 66);
  ppu.mask = 0x40;
  RenderConsoleFrame();  // green fill on page 1
  // Drawing on the hidden page leaves the shown one red until the flip.
  EXPECT_EQ(ShownPixel(0, 0), 66);
  FlipPages();
  // The register holds the high byte of the start address: 20224 = 79 * 256.
  EXPECT_EQ(CrtcRegister(0x0C), 79);
  EXPECT_EQ(drawingPage, 0xA000);
  EXPECT_EQ(backPage, 0);
  EXPECT_EQ(ShownPixel(319, 239), 67);
  EXPECT_EQ(PageFlipCount(), flips + 2);

  // The scan-out shows the page chosen by the start address.
  ShownPicture picture = CaptureShownPicture();
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.rgb[0], 0);
  EXPECT_GT(picture.rgb[1], 200);
  EXPECT_EQ(picture.rgb[2], 0);
}

// The debugger's preview area: at (6, 24), on colour 0, its greys from
// colour 12 on.
constexpr PreviewTarget kPreview = {6, 24, 0, 12};

// Changes to the 640 by 480 mode and paints the whole screen in colour 5, so that a pixel the
// preview did not touch can be told from its own colours.
class PreviewTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    SetVideoMode(VideoMode::Vga640x480);
    FillBox(0, 0, 639, 479, 5);
    PokeTile(0, 1, 0x80, 0x00);  // v = 1 in column 0 only
    Poke(StoreFile::PictureMemory, kNameTable0, {1});
  }
};

TEST_F(PreviewTest, UnscrolledBackgroundLeavesTransparentPixelsInTheBoxColour) {
  ppu.mask = 0x08;
  int64_t flips = PageFlipCount();
  RenderPreview(kPreview);
  EXPECT_EQ(GetPixel(6, 24), 13);
  EXPECT_EQ(GetPixel(6, 31), 13);
  EXPECT_EQ(GetPixel(7, 24), 0);
  EXPECT_EQ(GetPixel(261, 263), 0);
  EXPECT_EQ(GetPixel(5, 24), 5);
  EXPECT_EQ(GetPixel(262, 263), 5);
  EXPECT_EQ(GetPixel(6, 264), 5);
  EXPECT_EQ(PageFlipCount(), flips);
  EXPECT_EQ(backPage, 0);
}

// Unlike the unscrolled case, transparent pixels show the first grey, 12, and not the box colour
// 0. Tile 1 has its one opaque column at x = 0, so a scroll of 1 moves the second cell's column to
// 8 - 1 = 7 and that of table 1 to 256 - 1 = 255.
TEST_F(PreviewTest, ScrolledBackgroundPaintsTransparentPixelsDarkGrey) {
  ppu.mask = 0x08;
  board.mirroring = 1;
  ppu.scrollX = 1;
  Poke(StoreFile::PictureMemory, kNameTable0 + 1, {1});
  Poke(StoreFile::PictureMemory, kNameTable1, {1});
  RenderPreview(kPreview);
  EXPECT_EQ(GetPixel(6, 24), 12);      // table 0 at x = 1
  EXPECT_EQ(GetPixel(6 + 7, 24), 13);  // table 0 at x = 8
  EXPECT_EQ(GetPixel(6 + 8, 24), 12);
  EXPECT_EQ(GetPixel(6 + 255, 24), 13);  // table 1 at x = 0
  EXPECT_EQ(GetPixel(6, 24 + 8), 12);
}

TEST_F(PreviewTest, SpritesAreDrawnInGreysOverTheBox) {
  ppu.mask = 0x10;
  PokeTile(0, 2, 0xFF, 0xFF);
  // Both flips and palette group 3 are set, yet the solid tile shows as plain 12 + 3 = 15: the
  // group does not shift the greys.
  PokeSprite(3, 10, 2, 0xC3, 20);
  RenderPreview(kPreview);
  EXPECT_EQ(GetPixel(6 + 20, 24 + 11), 15);
  EXPECT_EQ(GetPixel(6 + 27, 24 + 18), 15);
  EXPECT_EQ(GetPixel(6 + 20, 24 + 10), 0);
  EXPECT_EQ(GetPixel(6 + 28, 24 + 11), 0);
  EXPECT_EQ(ppu.status & 0x40, 0x40);
}

// The preview follows the option: a tall sprite's two tiles, and a sprite
// behind the background's opaque pixels but shown over its transparent ones.
TEST_F(PreviewTest, TruePictureShowsTheConsolesOwnPictureInGreys) {
  truePicture = true;
  // Bit 5 chooses 8x16 sprites, so tile number 2 stands for tile 2 with tile 3 below it.
  ppu.control = 0x20;
  // Besides turning background and sprites on, 1Eh shows both in the leftmost eight columns, where
  // the second sprite stands.
  ppu.mask = 0x1E;
  PokeTile(0, 2, 0xFF, 0xFF);  // value 3
  PokeTile(0, 3, 0xFF, 0x00);  // value 1
  PokeSprite(0, 100, 2, 0x00, 20);
  // Attribute bit 5 puts this sprite behind. The background tile there is opaque in column 0 only,
  // so column 0 shows 13 and column 1 shows the sprite's 15.
  PokeSprite(1, 0, 2, 0x20, 0);
  BeginPictureFrame();
  RenderPreview(kPreview);
  EXPECT_EQ(GetPixel(6 + 20, 24 + 101), 15);  // the top tile
  EXPECT_EQ(GetPixel(6 + 20, 24 + 116), 13);  // the bottom tile, the next one
  EXPECT_EQ(GetPixel(6 + 20, 24 + 117), 0);
  EXPECT_EQ(GetPixel(6 + 0, 24 + 1), 13);  // the background in front
  EXPECT_EQ(GetPixel(6 + 1, 24 + 1), 15);  // the sprite where it is transparent
}

// Sprite columns past the picture, which the console screen shows in its
// right border, would fall on the panel around the preview area.
TEST_F(PreviewTest, SpritesAtTheRightEdgeLeaveTheScreenOutsideTheAreaUnchanged) {
  ppu.mask = 0x10;
  PokeTile(0, 2, 0xFF, 0xFF);
  // Columns 252 to 259: the first four lie inside the area and the last four must be cut off. The
  // next sprite keeps only its first column.
  PokeSprite(0, 100, 2, 0x00, 252);
  PokeSprite(1, 200, 2, 0x40, 255);
  std::vector<int> before;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) before.push_back(GetPixel(x, y));
  }
  RenderPreview(kPreview);
  for (int x = 252; x <= 255; ++x) EXPECT_EQ(GetPixel(6 + x, 24 + 101), 15) << x;
  EXPECT_EQ(GetPixel(6 + 255, 24 + 201), 15);
  int changed = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inArea = x >= 6 && x <= 261 && y >= 24 && y <= 263;
      // The screen was stored line by line, so pixel (x, y) is at 640 * y + x. Counting the
      // differences gives one failure rather than one for each pixel.
      if (!inArea && GetPixel(x, y) != before[640 * y + x]) ++changed;
    }
  }
  EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace quazmir::test
