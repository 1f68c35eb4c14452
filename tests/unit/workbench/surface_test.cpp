// TPictureSurface and the drawing host routines: colour packing, the raster
// conventions of lines, rectangles and ellipses, clipping at any distance,
// and the change tracking a window repaints from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/surface.h"

using namespace lumarc;

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kFar = int64_t(1) << 40;
constexpr TColor kRed = PackColor(255, 0, 0);
constexpr TColor kBlue = PackColor(0, 0, 255);

using Point = std::pair<int64_t, int64_t>;  // x, y
using PointSet = std::set<Point>;

// Every pixel that is not white.
PointSet Painted(const TPictureSurface& s) {
  PointSet out;
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x)
      if (s.GetPixel(x, y) != kWhite) out.insert({x, y});
  return out;
}

size_t CountPainted(const TPictureSurface& s) {
  size_t n = 0;
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) n += s.GetPixel(x, y) != kWhite;
  return n;
}

PointSet PaintedLine(TPictureSurface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  s.Fill(kWhite);
  s.MoveTo(x0, y0);
  s.LineTo(x1, y1);
  return Painted(s);
}

// The picture as rows of '.' (white), 'o' (red, the pen) and '+' (blue, the
// brush), readable in failure output.
std::string Picture(const TPictureSurface& s) {
  std::string out;
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) {
      const TColor c = s.GetPixel(x, y);
      out += c == kWhite ? '.' : c == kRed ? 'o' : c == kBlue ? '+' : '?';
    }
    out += '\n';
  }
  return out;
}

// A surface whose pen is red and brush blue.
TPictureSurface PenAndBrush(int32_t width, int32_t height) {
  TPictureSurface s(width, height);
  s.SetPenColor(kRed);
  s.SetBrushColor(kBlue);
  return s;
}

bool WindowEquals(const TPictureSurface& small, const TPictureSurface& big, int32_t offset) {
  for (int32_t y = 0; y < small.Height(); ++y)
    for (int32_t x = 0; x < small.Width(); ++x)
      if (small.GetPixel(x, y) != big.GetPixel(x + offset, y + offset)) return false;
  return true;
}

TEST(Color, PacksTheLowByteOfEachComponent) {
  struct {
    int64_t r, g, b;
    TColor packed;
  } cases[] = {
      {0, 0, 0, 0x000000},
      {255, 0, 0, 0x0000FF},
      {0, 255, 0, 0x00FF00},
      {0, 0, 255, 0xFF0000},
      {1, 2, 3, 0x030201},
      {256, 0, 0, 0x000000},
      {-1, 0, 0, 0x0000FF},
      {0, -1, 257, 0x01FF00},
      {-256, 511, -255, 0x01FF00},
      {kMin, kMax, kMax - 255, 0x00FF00},
  };
  for (const auto& c : cases) {
    const TColor packed = PackColor(c.r, c.g, c.b);
    EXPECT_EQ(packed, c.packed) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(RedOf(packed), uint8_t(c.r));
    EXPECT_EQ(GreenOf(packed), uint8_t(c.g));
    EXPECT_EQ(BlueOf(packed), uint8_t(c.b));
  }
}

TEST(Surface, StartsWhiteWithBlackPenAndWhiteBrush) {
  TPictureSurface s;
  ASSERT_EQ(s.Width(), 1024);
  ASSERT_EQ(s.Height(), 1024);
  ASSERT_EQ(s.RowBytes(), 1024 * 3);
  const uint8_t* p = s.Pixels();
  EXPECT_TRUE(std::all_of(p, p + 1024 * 1024 * 3, [](uint8_t v) { return v == 0xFF; }));
  EXPECT_EQ(s.PenColor(), kBlack);
  EXPECT_EQ(s.BrushColor(), kWhite);
  EXPECT_EQ(s.ChangeCount(), 0u);
  EXPECT_TRUE(s.DirtyRect().IsEmpty());

  EXPECT_THROW(TPictureSurface(0, 10), std::invalid_argument);
  EXPECT_THROW(TPictureSurface(10, -1), std::invalid_argument);
  EXPECT_THROW(TPictureSurface(TPictureSurface::kMaxSide + 1, 1), std::invalid_argument);
}

TEST(Surface, PixelsAreStoredAsRgbRowsTopDown) {
  TPictureSurface s(4, 3);
  s.SetPixel(2, 1, PackColor(10, 20, 30));
  const uint8_t* p = s.Pixels() + 1 * s.RowBytes() + 2 * 3;
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 30);
  EXPECT_EQ(s.GetPixel(2, 1), PackColor(10, 20, 30));
  for (Point outside : {Point{-1, 0}, Point{4, 0}, Point{0, 3}, Point{kMin, kMax}})
    EXPECT_EQ(s.GetPixel(outside.first, outside.second), kNoColor);
}

TEST(HostRoutines, PutPixelReducesComponentsToTheirLowByte) {
  struct {
    int64_t x, y, r, g, b;
    TColor expected;
  } cases[] = {
      {0, 0, 256, 0, 0, kBlack},
      {1, 0, -1, 0, 0, PackColor(255, 0, 0)},
      {2, 0, 0, -1, 512, PackColor(0, 255, 0)},
      {1023, 1023, 1, 2, 3, PackColor(1, 2, 3)},
  };
  TPictureSurface s;
  for (const auto& c : cases) {
    DrawPutPixel(s, c.x, c.y, c.r, c.g, c.b);
    EXPECT_EQ(s.GetPixel(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
  EXPECT_EQ(Painted(s).size(), 4u);

  // Outside the picture nothing is painted, however far away.
  for (Point outside : {Point{-1, 0}, Point{0, 1024}, Point{kMin, kMin}, Point{kMax, 5}})
    DrawPutPixel(s, outside.first, outside.second, 0, 0, 0);
  EXPECT_EQ(Painted(s).size(), 4u);
}

// The host Rectangle's box from centre and size, and the same for Ellipse:
// each case gives the bounding box of the pixels painted.
TEST(HostRoutines, CentreAndSizeGiveTheBox) {
  struct {
    int64_t x, y, width, height;
    TRect painted;  // empty: nothing painted
  } cases[] = {
      {10, 10, 5, 5, {8, 8, 12, 12}},     // hw = hh = 2, right and bottom exclusive
      {10, 10, 4, 4, {8, 8, 12, 12}},
      {10, 10, 2, 3, {9, 9, 11, 11}},
      {10, 10, 6, 1, {}},                 // hh = 0: an empty box
      {10, 10, 0, 9, {}},
      {10, 10, -5, -5, {8, 8, 12, 12}},   // truncation toward zero, corners put in order
      {0, 0, 5, 5, {0, 0, 2, 2}},         // clipped at the top-left
      {1023, 1023, 9, 9, {1019, 1019, 1024, 1024}},
  };
  for (int shape = 0; shape < 2; ++shape) {
    for (const auto& c : cases) {
      TPictureSurface s;
      if (shape == 0)
        DrawRectangle(s, c.x, c.y, c.width, c.height, 255, 0, 0);
      else
        DrawEllipse(s, c.x, c.y, c.width, c.height, 255, 0, 0);
      const PointSet painted = Painted(s);
      TRect box{};
      if (!painted.empty()) {
        box = {1024, 1024, 0, 0};
        for (auto [x, y] : painted) {
          EXPECT_EQ(s.GetPixel(x, y), kRed);
          box = {std::min(box.left, int32_t(x)), std::min(box.top, int32_t(y)),
                 std::max(box.right, int32_t(x) + 1), std::max(box.bottom, int32_t(y) + 1)};
        }
      }
      EXPECT_EQ(box, c.painted) << (shape ? "Ellipse" : "Rectangle") << "(" << c.x << ", " << c.y
                                << ", " << c.width << ", " << c.height << ")";
    }
  }
}

TEST(HostRoutines, RectangleOfSizeFivePaintsExactlyFourByFour) {
  TPictureSurface s;
  DrawRectangle(s, 10, 10, 5, 5, 255, 0, 0);
  PointSet expected;
  for (int64_t y = 8; y <= 11; ++y)
    for (int64_t x = 8; x <= 11; ++x) expected.insert({x, y});
  EXPECT_EQ(Painted(s), expected);
  for (auto [x, y] : expected) EXPECT_EQ(s.GetPixel(x, y), kRed);
}

TEST(HostRoutines, LineSetsOnlyThePen) {
  TPictureSurface s(8, 8);
  s.SetBrushColor(kBlue);
  DrawLine(s, 1, 2, 5, 2, 255, 0, 0);
  EXPECT_EQ(s.PenColor(), kRed);
  EXPECT_EQ(s.BrushColor(), kBlue);
  EXPECT_EQ(Painted(s), (PointSet{{1, 2}, {2, 2}, {3, 2}, {4, 2}}));
}

TEST(HostRoutines, ExtremeIntegersNeverOverflow) {
  struct {
    int64_t x, y, width, height;
    bool fills_all;  // otherwise nothing is painted
  } cases[] = {
      {0, 0, kMax, kMax, true},
      {512, 512, kMin, kMin, true},  // hw = -2^62: corners swap
      {kMax, kMax, kMax, kMax, false},
      {kMin, kMin, kMax, kMax, false},
      {kMin, 0, kMin, 10, false},
      {kMax, 0, kMin, kMax, false},
  };
  for (int shape = 0; shape < 2; ++shape) {
    for (const auto& c : cases) {
      TPictureSurface s;
      if (shape == 0)
        DrawRectangle(s, c.x, c.y, c.width, c.height, 0, 0, 255);
      else
        DrawEllipse(s, c.x, c.y, c.width, c.height, 0, 0, 255);
      const size_t painted = CountPainted(s);
      EXPECT_EQ(painted, c.fills_all ? 1024u * 1024u : 0u)
          << (shape ? "Ellipse" : "Rectangle") << "(" << c.x << ", " << c.y << ", " << c.width
          << ", " << c.height << ")";
    }
  }
}

TEST(Line, PaintsEveryPixelButTheEndPoint) {
  struct {
    const char* what;
    int64_t x0, y0, x1, y1;
    std::vector<Point> pixels;
  } cases[] = {
      {"single point", 5, 5, 5, 5, {}},
      {"one step", 5, 5, 6, 5, {{5, 5}}},
      {"horizontal right", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"horizontal left", 6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {"vertical down", 4, 1, 4, 5, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
      {"vertical up", 4, 5, 4, 1, {{4, 5}, {4, 4}, {4, 3}, {4, 2}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {"anti-diagonal", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}}},
      // Ideal y = x / 4: 0, 0.25, 0.5 (a tie goes to the smaller y), 0.75.
      {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {"shallow reversed", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
      {"steep", 0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {"steep reversed", 1, 4, 0, 0, {{1, 4}, {1, 3}, {0, 2}, {0, 1}}},
      {"steep leftwards", 6, 0, 4, 5, {{6, 0}, {6, 1}, {5, 2}, {5, 3}, {4, 4}}},
  };
  TPictureSurface s(16, 16);
  for (const auto& c : cases) {
    const PointSet painted = PaintedLine(s, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(painted, PointSet(c.pixels.begin(), c.pixels.end())) << c.what;
    EXPECT_EQ(s.PenX(), c.x1);
    EXPECT_EQ(s.PenY(), c.y1);
  }
}

TEST(Line, ConsecutiveLinesContinueFromTheEndPoint) {
  TPictureSurface s(8, 8);
  s.MoveTo(1, 1);
  s.LineTo(5, 1);
  s.LineTo(5, 4);
  EXPECT_EQ(Painted(s), (PointSet{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}}));
}

/* Random lines against the ideal line: one pixel per major coordinate, each
   within half a pixel of the ideal minor coordinate, and the reverse line
   painting the same pixels apart from the end points. */
TEST(Line, FollowsTheIdealLineInBothDirections) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 39);
  TPictureSurface s(40, 40);
  for (int n = 0; n < 2000; ++n) {
    const int64_t x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    const PointSet forward = PaintedLine(s, x0, y0, x1, y1);
    const PointSet backward = PaintedLine(s, x1, y1, x0, y0);
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const int64_t steps = std::max(std::abs(dx), std::abs(dy));
    ASSERT_EQ(int64_t(forward.size()), steps) << x0 << "," << y0 << " -> " << x1 << "," << y1;
    std::set<int64_t> majors;
    for (auto [x, y] : forward) {
      const int64_t i = x_major ? x - x0 : y - y0;  // signed distance along the major axis
      const int64_t minor = x_major ? y - y0 : x - x0;
      const int64_t rise = x_major ? dy : dx;
      const int64_t run = x_major ? dx : dy;
      majors.insert(i);
      // |minor - i * rise / run| <= 1/2, in integers.
      EXPECT_LE(std::abs(2 * (minor * run - i * rise)), std::abs(run))
          << x0 << "," << y0 << " -> " << x1 << "," << y1 << " at " << x << "," << y;
    }
    EXPECT_EQ(int64_t(majors.size()), steps);
    EXPECT_FALSE(forward.count({x1, y1}));
    if (steps > 0) {
      PointSet a = forward, b = backward;
      a.insert({x1, y1});
      b.insert({x0, y0});
      EXPECT_EQ(a, b) << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
  }
}

/* Clipping must not move a pixel: lines reaching far outside a small
   picture paint exactly what the same lines paint in the matching window
   of a picture large enough to hold them whole. */
TEST(Line, ClippedLinesMatchWholeOnes) {
  constexpr int32_t kOffset = 300;
  TPictureSurface small(40, 40);
  TPictureSurface big(640, 640);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int64_t> coord(-kOffset, 339);
  for (int n = 0; n < 400; ++n) {
    const int64_t x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    small.SetPenColor(TColor(n * 40503) & kWhite);
    big.SetPenColor(small.PenColor());
    small.MoveTo(x0, y0);
    small.LineTo(x1, y1);
    big.MoveTo(x0 + kOffset, y0 + kOffset);
    big.LineTo(x1 + kOffset, y1 + kOffset);
  }
  EXPECT_GT(Painted(small).size(), 500u);
  EXPECT_TRUE(WindowEquals(small, big, kOffset));
}

TEST(Line, ExtremeCoordinatesAreClippedExactly) {
  TPictureSurface s;
  // The exact diagonal of the whole Integer range.
  PointSet diagonal;
  for (int64_t k = 0; k < 1024; ++k) diagonal.insert({k, k});
  EXPECT_EQ(PaintedLine(s, kMin, kMin, kMax, kMax), diagonal);

  PointSet row10;
  for (int64_t x = 0; x < 1024; ++x) row10.insert({x, 10});
  EXPECT_EQ(PaintedLine(s, -kFar, 10, kFar, 10), row10);
  EXPECT_EQ(PaintedLine(s, kMax, 10, kMin, 10), row10);

  // Lines along the same ideal line paint the same pixels, whatever their length.
  EXPECT_EQ(PaintedLine(s, 0, 0, 3 * kFar, kFar), PaintedLine(s, 0, 0, 3000, 1000));
  EXPECT_EQ(PaintedLine(s, 1023, 0, 1023 - kFar, 5 * kFar), PaintedLine(s, 1023, 0, 813, 1050));

  // Across the whole range at a shallow slope: one pixel per column, near the middle.
  const PointSet across = PaintedLine(s, kMax, 0, kMin, 1023);
  EXPECT_EQ(across.size(), 1024u);
  for (auto [x, y] : across) EXPECT_TRUE(y == 511 || y == 512) << x << "," << y;
}

TEST(Line, WhollyOutsidePaintsNothing) {
  struct {
    int64_t x0, y0, x1, y1;
  } cases[] = {
      {-5, -5, -5, 2000},
      {2000, 0, 3000, 50},
      {-10, 5, 5, -10},  // passes beside the top-left corner
      {1040, 1030, 1030, 1040},  // beside the bottom-right corner
      {kMin, kMin, kMin, kMax},
      {kMin, kMax, kMax, kMax},
      {kMax, kMin, kMin + 2000, kMin},
  };
  for (const auto& c : cases) {
    TPictureSurface s;
    s.MoveTo(c.x0, c.y0);
    s.LineTo(c.x1, c.y1);
    EXPECT_TRUE(Painted(s).empty()) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_EQ(s.ChangeCount(), 0u);
    EXPECT_EQ(s.PenX(), c.x1);
    EXPECT_EQ(s.PenY(), c.y1);
  }
}

// Lines with endpoints anywhere in the Integer range stay within the bound
// of one pixel per step along the visible major axis.
TEST(Line, RandomFullRangeLinesStayBounded) {
  std::mt19937_64 rng(3);
  TPictureSurface s(64, 64);
  for (int n = 0; n < 5000; ++n) {
    const int64_t v[4] = {int64_t(rng()), int64_t(rng()), int64_t(rng() >> (rng() % 64)),
                          -int64_t(rng() >> (rng() % 64))};
    const PointSet painted = PaintedLine(s, v[n % 4], v[(n + 1) % 4], v[(n + 2) % 4], v[(n + 3) % 4]);
    ASSERT_LE(painted.size(), 64u);
  }
}

TEST(Rectangle, OutlinesWithThePenAndFillsWithTheBrush) {
  struct {
    const char* what;
    int64_t x1, y1, x2, y2;
    const char* picture;
  } cases[] = {
      {"box", 1, 1, 6, 5,
       "........\n"
       ".ooooo..\n"
       ".o+++o..\n"
       ".o+++o..\n"
       ".ooooo..\n"
       "........\n"},
      {"swapped corners", 6, 5, 1, 1,
       "........\n"
       ".ooooo..\n"
       ".o+++o..\n"
       ".o+++o..\n"
       ".ooooo..\n"
       "........\n"},
      {"one column", 2, 1, 3, 5,
       "........\n"
       "..o.....\n"
       "..o.....\n"
       "..o.....\n"
       "..o.....\n"
       "........\n"},
      {"two by two", 2, 2, 4, 4,
       "........\n"
       "........\n"
       "..oo....\n"
       "..oo....\n"
       "........\n"
       "........\n"},
      {"empty width", 3, 1, 3, 5,
       "........\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"},
      {"partly outside", -2, 3, 3, 9,
       "........\n"
       "........\n"
       "........\n"
       "ooo.....\n"
       "++o.....\n"
       "++o.....\n"},
      {"outline just outside", -1, -1, 9, 7,
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"},
      {"whole picture", 0, 0, 8, 6,
       "oooooooo\n"
       "o++++++o\n"
       "o++++++o\n"
       "o++++++o\n"
       "o++++++o\n"
       "oooooooo\n"},
      {"whole range", kMin, kMin, kMax, kMax,
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"
       "++++++++\n"},
      {"wholly outside", 8, 0, kMax, 6,
       "........\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"},
      {"right edge on the border", kMin, 2, 0, 4,
       "........\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"},
  };
  for (const auto& c : cases) {
    TPictureSurface s = PenAndBrush(8, 6);
    s.Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Picture(s), c.picture) << c.what;
  }
}

// Random rectangles far beyond a small picture paint what they paint in the
// matching window of a large one.
TEST(Rectangle, ClippedRectanglesMatchWholeOnes) {
  constexpr int32_t kOffset = 200;
  TPictureSurface small(30, 30);
  TPictureSurface big(440, 440);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int64_t> coord(-kOffset, 229);
  for (int n = 0; n < 100; ++n) {
    const int64_t x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    for (TPictureSurface* s : {&small, &big}) {
      s->SetPenColor(TColor(n * 7919) & kWhite);
      s->SetBrushColor(TColor(n * 104729) & kWhite);
    }
    small.Rectangle(x1, y1, x2, y2);
    big.Rectangle(x1 + kOffset, y1 + kOffset, x2 + kOffset, y2 + kOffset);
  }
  EXPECT_TRUE(WindowEquals(small, big, kOffset));
}

TEST(Ellipse, SmallShapes) {
  struct {
    int64_t x1, y1, x2, y2;
    const char* picture;
  } cases[] = {
      {1, 1, 2, 2,
       "...\n"
       ".o.\n"
       "...\n"},
      {1, 1, 4, 4,
       ".....\n"
       "..o..\n"
       ".o+o.\n"
       "..o..\n"
       ".....\n"},
      {1, 1, 5, 5,
       "......\n"
       "..oo..\n"
       ".o++o.\n"
       ".o++o.\n"
       "..oo..\n"
       "......\n"},
      {1, 1, 7, 5,  // corners the other way round give the same box
       "........\n"
       "..oooo..\n"
       ".o++++o.\n"
       ".o++++o.\n"
       "..oooo..\n"
       "........\n"},
      {11, 1, 1, 3,  // thin: still reaches both ends of the box
       "............\n"
       ".oooooooooo.\n"
       ".oooooooooo.\n"
       "............\n"},
      {1, 1, 13, 13,
       "..............\n"
       ".....oooo.....\n"
       "...oo++++oo...\n"
       "..o++++++++o..\n"
       "..o++++++++o..\n"
       ".o++++++++++o.\n"
       ".o++++++++++o.\n"
       ".o++++++++++o.\n"
       ".o++++++++++o.\n"
       "..o++++++++o..\n"
       "..o++++++++o..\n"
       "...oo++++oo...\n"
       ".....oooo.....\n"
       "..............\n"},
  };
  for (const auto& c : cases) {
    const std::string expected = c.picture;
    const int32_t width = int32_t(expected.find('\n'));
    const int32_t height = int32_t(std::count(expected.begin(), expected.end(), '\n'));
    TPictureSurface s = PenAndBrush(width, height);
    s.Ellipse(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Picture(s), expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

/* For every box up to 16 x 16: the ellipse stays inside the box, touches
   each of its sides, is symmetric about both axes, covers each row of the box
   with one run, and has the pen exactly on the pixels with a 4-neighbour
   outside the shape. */
TEST(Ellipse, StaysInItsBoxAndTouchesEverySide) {
  for (int32_t w = 1; w <= 16; ++w) {
    for (int32_t h = 1; h <= 16; ++h) {
      TPictureSurface s = PenAndBrush(w + 4, h + 4);
      s.Ellipse(2, 2, 2 + w, 2 + h);
      const PointSet painted = Painted(s);
      auto inside = [&](int64_t x, int64_t y) { return painted.count({x, y}) > 0; };
      bool top = false, bottom = false, left = false, right = false;
      for (auto [x, y] : painted) {
        ASSERT_TRUE(x >= 2 && x < 2 + w && y >= 2 && y < 2 + h) << w << "x" << h;
        top |= y == 2;
        bottom |= y == 1 + h;
        left |= x == 2;
        right |= x == 1 + w;
        EXPECT_TRUE(inside(3 + w - x, y) && inside(x, 3 + h - y)) << w << "x" << h << " " << x << "," << y;
        const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
        EXPECT_EQ(s.GetPixel(x, y), edge ? kRed : kBlue) << w << "x" << h << " " << x << "," << y;
      }
      EXPECT_TRUE(top && bottom && left && right) << w << "x" << h;
      for (int64_t y = 2; y < 2 + h; ++y) {
        int runs = 0;
        for (int64_t x = 2; x < 2 + w; ++x) runs += inside(x, y) && !inside(x - 1, y);
        EXPECT_EQ(runs, 1) << w << "x" << h << " row " << y;
      }
    }
  }
}

/* Against the ideal ellipse through the centres of the box's outermost
   pixels (semi-axes a, b in pixels): every pixel whose centre lies inside it
   is painted, and every painted one lies inside the same ellipse grown by one
   pixel. */
TEST(Ellipse, CoversTheIdealEllipse) {
  struct {
    int32_t w, h;
  } cases[] = {{40, 25}, {64, 64}, {101, 7}, {5, 80}, {200, 199}, {33, 4}};
  for (const auto& c : cases) {
    TPictureSurface s = PenAndBrush(c.w, c.h);
    s.Ellipse(0, 0, c.w, c.h);
    const double a = (c.w - 1) / 2.0, b = (c.h - 1) / 2.0;
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) {
        const double dx = x - a, dy = y - b;
        const bool painted = s.GetPixel(x, y) != kWhite;
        if (dx * dx / (a * a) + dy * dy / (b * b) <= 1.0) {
          EXPECT_TRUE(painted) << c.w << "x" << c.h << " " << x << "," << y;
        }
        if (painted) {
          EXPECT_LE(dx * dx / ((a + 1) * (a + 1)) + dy * dy / ((b + 1) * (b + 1)), 1.0)
              << c.w << "x" << c.h << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(Ellipse, ClippedEllipsesMatchWholeOnes) {
  constexpr int32_t kOffset = 200;
  TPictureSurface small(30, 30);
  TPictureSurface big(440, 440);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int64_t> coord(-kOffset, 229);
  for (int n = 0; n < 100; ++n) {
    const int64_t x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    for (TPictureSurface* s : {&small, &big}) {
      s->SetPenColor(TColor(n * 7919) & kWhite);
      s->SetBrushColor(TColor(n * 104729) & kWhite);
    }
    small.Ellipse(x1, y1, x2, y2);
    big.Ellipse(x1 + kOffset, y1 + kOffset, x2 + kOffset, y2 + kOffset);
  }
  EXPECT_GT(Painted(small).size(), 100u);
  EXPECT_TRUE(WindowEquals(small, big, kOffset));
}

/* A circle of radius r whose rightmost pixel column is 511 and whose centre
   row is 512: over the visible rows its edge bends by far less than a pixel,
   so the visible part is brush up to column 510 and pen in column 511, for
   radii on both sides of the exact-arithmetic limit. */
TEST(Ellipse, HugeEllipsesAreExactOverTheVisibleArea) {
  for (int shift : {20, 30, 35, 50, 61}) {
    const int64_t r = int64_t(1) << shift;
    TPictureSurface s = PenAndBrush(1024, 1024);
    s.Ellipse(512 - 2 * r, 512 - r, 512, 512 + r);
    bool ok = true;
    for (int32_t y = 0; y < 1024 && ok; ++y)
      for (int32_t x = 0; x < 1024 && ok; ++x) {
        const TColor expected = x < 511 ? kBlue : x == 511 ? kRed : kWhite;
        if (s.GetPixel(x, y) != expected) {
          ADD_FAILURE() << "radius 2^" << shift << " at " << x << "," << y;
          ok = false;
        }
      }
  }
  // The whole Integer range: only the brush is visible.
  TPictureSurface s = PenAndBrush(64, 64);
  s.Ellipse(kMin, kMin, kMax, kMax);
  std::string brush_only;
  for (int y = 0; y < 64; ++y) brush_only += std::string(64, '+') + "\n";
  EXPECT_EQ(Picture(s), brush_only);
}

TEST(Surface, TracksWhereItWasPainted) {
  TPictureSurface s(100, 100);
  s.SetPixel(3, 4, kBlack);
  EXPECT_EQ(s.DirtyRect(), (TRect{3, 4, 4, 5}));
  const uint64_t after_pixel = s.ChangeCount();
  EXPECT_GT(after_pixel, 0u);

  s.MoveTo(10, 50);
  s.LineTo(20, 40);
  EXPECT_EQ(s.DirtyRect(), (TRect{3, 4, 20, 51}));
  EXPECT_GT(s.ChangeCount(), after_pixel);

  EXPECT_EQ(s.TakeDirtyRect(), (TRect{3, 4, 20, 51}));
  EXPECT_TRUE(s.DirtyRect().IsEmpty());

  // Shapes record their clipped extent; shapes wholly outside record nothing.
  s.Rectangle(90, -5, 200, 3);
  EXPECT_EQ(s.TakeDirtyRect(), (TRect{90, 0, 100, 3}));
  s.Ellipse(-10, 60, 10, 80);
  EXPECT_EQ(s.TakeDirtyRect(), (TRect{0, 60, 10, 80}));
  const uint64_t before_outside = s.ChangeCount();
  s.Rectangle(100, 0, 200, 10);
  s.Ellipse(-20, -20, 0, 0);
  s.SetPixel(-1, 5, kBlack);
  s.MoveTo(-1, 0);
  s.LineTo(-1, 99);
  EXPECT_TRUE(s.DirtyRect().IsEmpty());
  EXPECT_EQ(s.ChangeCount(), before_outside);
}

}  // namespace
