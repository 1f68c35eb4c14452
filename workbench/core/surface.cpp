#include "core/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace lumarc {

namespace {

// Script coordinates span the whole signed 64-bit range, so differences and
// products of them need 128 bits.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

int64_t SaturatedAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kInt64Max : kInt64Min;
  return sum;
}

int64_t SaturatedSub(int64_t a, int64_t b) {
  int64_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kInt64Max : kInt64Min;
  return difference;
}

/* Ellipse rows are computed in doubled coordinates, which keep the centre of
   an even-sized box on the integer grid. In the box [x1, x2) x [y1, y2) the
   centre of pixel (x, y) sits at X = 2x + 1 - (x1 + x2), Y = 2y + 1 -
   (y1 + y2), so neighbouring pixels are 2 apart. The ellipse is the curve
   through the centres of the box's outermost pixels, with the doubled
   semi-axes a = x2 - x1 - 1 and b = y2 - y1 - 1. */

// Up to this semi-axis the curve is evaluated exactly: its terms stay below
// 2^125.
constexpr UInt128 kExactAxis = UInt128(1) << 31;

/* The curve's half-width at height y (<= b): the largest X with
   X^2 * b^2 <= a^2 * (b^2 - y^2), at most a. Beyond kExactAxis it comes from
   long double arithmetic, whose error there is far below a pixel of the
   visible part. */
UInt128 CurveHalfWidth(UInt128 a, UInt128 b, UInt128 y) {
  using Real = long double;
  if (b == 0) return a;
  UInt128 x;
  if (a <= kExactAxis && b <= kExactAxis) {
    const UInt128 b2 = b * b;
    const UInt128 bound = a * a * (b2 - y * y);
    // The floating estimate is within one of the answer; exact steps finish it.
    x = UInt128(Real(a) * std::sqrt(Real(b2 - y * y)) / Real(b));
    while (x > 0 && x * x * b2 > bound) --x;
    while ((x + 1) * (x + 1) * b2 <= bound) ++x;
  } else {
    const Real v = Real(a) * std::sqrt((Real(b) - Real(y)) * (Real(b) + Real(y))) / Real(b);
    x = v >= Real(a) ? a : UInt128(v);
  }
  return std::min(x, a);
}

/* The largest X of the pixels in the row at height y (<= b). A pixel belongs
   to the ellipse when its centre lies within half a pixel (1 in doubled
   units) of the inside of the curve, horizontally or vertically. Rounding
   the curve to the nearest pixel along both axes is what keeps the shape
   touching the box even when it is thin: each row then reaches the column
   where the curve passes half a row above it, and at least one pixel
   beyond the curve's own width. X has the parity of a, like every pixel
   centre of the box. */
Int128 RowHalfWidth(UInt128 a, UInt128 b, UInt128 y) {
  const UInt128 vertical = CurveHalfWidth(a, b, y == 0 ? 0 : y - 1);
  const UInt128 horizontal = CurveHalfWidth(a, b, y) + 1;
  UInt128 x = std::min(std::max(vertical, horizontal), a);
  if ((x ^ a) & 1) --x;  // a mismatch needs a >= 1, so x >= min(horizontal, a) >= 1
  return Int128(x);
}

// The pixels first..last of one row of a shape; empty when first > last.
struct TRowSpan {
  Int128 first = 1;
  Int128 last = 0;
  bool IsEmpty() const { return first > last; }
};

}  // namespace

TPictureSurface::TPictureSurface(int32_t width, int32_t height) : width_(width), height_(height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    throw std::invalid_argument("picture size " + std::to_string(width) + " x " +
                                std::to_string(height) + " is outside 1.." +
                                std::to_string(kMaxSide));
  pixels_.assign(size_t(width) * size_t(height) * 3, 0xFF);
}

TColor TPictureSurface::GetPixel(int64_t x, int64_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoColor;
  const uint8_t* p = At(int32_t(x), int32_t(y));
  return TColor(p[0]) | TColor(p[1]) << 8 | TColor(p[2]) << 16;
}

void TPictureSurface::SetPixel(int64_t x, int64_t y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Span(int32_t(y), x, x, c);
}

void TPictureSurface::Fill(TColor c) {
  for (int32_t y = 0; y < height_; ++y) Span(y, 0, width_ - 1, c);
}

void TPictureSurface::MarkDirty(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (dirty_.IsEmpty()) {
    dirty_ = {left, top, right, bottom};
  } else {
    dirty_.left = std::min(dirty_.left, left);
    dirty_.top = std::min(dirty_.top, top);
    dirty_.right = std::max(dirty_.right, right);
    dirty_.bottom = std::max(dirty_.bottom, bottom);
  }
  ++change_count_;
}

TRect TPictureSurface::TakeDirtyRect() { return std::exchange(dirty_, TRect{}); }

void TPictureSurface::Span(int32_t y, int64_t x1, int64_t x2, TColor c) {
  x1 = std::max<int64_t>(x1, 0);
  x2 = std::min<int64_t>(x2, width_ - 1);
  if (x1 > x2) return;
  uint8_t* p = At(int32_t(x1), y);
  for (int64_t x = x1; x <= x2; ++x, p += 3) {
    p[0] = RedOf(c);
    p[1] = GreenOf(c);
    p[2] = BlueOf(c);
  }
  MarkDirty(int32_t(x1), y, int32_t(x2) + 1, y + 1);
}

void TPictureSurface::MoveTo(int64_t x, int64_t y) {
  pen_x_ = x;
  pen_y_ = y;
}

/* Bresenham's line from the pen position (x0, y0) to (x, y): the coordinate
   with the larger difference (the major axis, x on a tie) steps by one per
   pixel, and the other takes the ideal line's value rounded to the nearest
   pixel, an exact half going to the smaller coordinate. The rounding does
   not depend on the direction of travel, so a line and its reverse paint
   the same pixels apart from their end points.

   Only the steps whose major coordinate is visible are walked: the error
   term of the first one is computed directly, so the work is bounded by
   the picture's side whatever the length of the line. */
void TPictureSurface::LineTo(int64_t x, int64_t y) {
  const int64_t x0 = pen_x_;
  const int64_t y0 = pen_y_;
  pen_x_ = x;
  pen_y_ = y;
  if (std::max(x0, x) < 0 || std::min(x0, x) >= width_ || std::max(y0, y) < 0 ||
      std::min(y0, y) >= height_)
    return;

  const Int128 dx = Int128(x) - x0;
  const Int128 dy = Int128(y) - y0;
  const UInt128 adx = UInt128(dx < 0 ? -dx : dx);
  const UInt128 ady = UInt128(dy < 0 ? -dy : dy);
  if (adx == 0 && ady == 0) return;

  const bool x_major = adx >= ady;
  const Int128 major0 = x_major ? x0 : y0;
  const Int128 minor0 = x_major ? y0 : x0;
  const bool major_up = (x_major ? dx : dy) > 0;
  const bool minor_up = (x_major ? dy : dx) > 0;
  const UInt128 steps = x_major ? adx : ady;  // pixels painted; the end point is not
  const UInt128 rise = x_major ? ady : adx;   // <= steps
  const Int128 major_limit = x_major ? width_ : height_;
  const Int128 minor_limit = x_major ? height_ : width_;

  // Step i paints major coordinate major0 +- i, for i in [0, steps).
  Int128 first, last;
  if (major_up) {
    first = std::max<Int128>(0, -major0);
    last = std::min<Int128>(Int128(steps) - 1, major_limit - 1 - major0);
  } else {
    first = std::max<Int128>(0, major0 - (major_limit - 1));
    last = std::min<Int128>(Int128(steps) - 1, major0);
  }
  if (first > last) return;

  // The ideal minor offset at step i is i * rise / steps = whole + rest / steps.
  const UInt128 start = UInt128(first) * rise;
  UInt128 whole = start / steps;
  UInt128 rest = start % steps;
  int32_t left = width_, top = height_, right = -1, bottom = -1;
  for (Int128 i = first; i <= last; ++i) {
    UInt128 offset = whole;
    if (2 * rest > steps || (2 * rest == steps && !minor_up)) ++offset;
    const Int128 minor = minor_up ? minor0 + Int128(offset) : minor0 - Int128(offset);
    if (minor >= 0 && minor < minor_limit) {
      const Int128 major = major_up ? major0 + i : major0 - i;
      const int32_t px = int32_t(x_major ? major : minor);
      const int32_t py = int32_t(x_major ? minor : major);
      uint8_t* p = At(px, py);
      p[0] = RedOf(pen_);
      p[1] = GreenOf(pen_);
      p[2] = BlueOf(pen_);
      left = std::min(left, px);
      right = std::max(right, px);
      top = std::min(top, py);
      bottom = std::max(bottom, py);
    }
    rest += rise;
    if (rest >= steps) {
      rest -= steps;
      ++whole;
    }
  }
  if (right >= 0) MarkDirty(left, top, right + 1, bottom + 1);
}

void TPictureSurface::Rectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  const int64_t last_x = x2 - 1;
  const int64_t last_y = y2 - 1;
  if (last_x < 0 || x1 >= width_ || last_y < 0 || y1 >= height_) return;
  const int32_t top = int32_t(std::max<int64_t>(y1, 0));
  const int32_t bottom = int32_t(std::min<int64_t>(last_y, height_ - 1));
  for (int32_t y = top; y <= bottom; ++y) {
    if (y == y1 || y == last_y) {
      Span(y, x1, last_x, pen_);
    } else {
      Span(y, x1, x1, pen_);
      Span(y, x1 + 1, last_x - 1, brush_);
      Span(y, last_x, last_x, pen_);
    }
  }
}

/* Each row of the ellipse is one run of pixels (RowHalfWidth). The outline
   is the part of them with a 4-neighbour outside the shape, so it is one
   pixel thin and connected; the brush fills the rest. Each visible row costs
   three row computations, so the work is bounded by the picture's height. */
void TPictureSurface::Ellipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  if (x2 <= 0 || x1 >= width_ || y2 <= 0 || y1 >= height_) return;

  const UInt128 a = UInt128(Int128(x2) - x1 - 1);
  const UInt128 b = UInt128(Int128(y2) - y1 - 1);
  const Int128 x_sum = Int128(x1) + x2 - 1;  // twice the centre, in pixel indices
  const Int128 y_sum = Int128(y1) + y2;
  auto row = [&](Int128 y) {
    TRowSpan span;
    if (y < y1 || y >= y2) return span;
    Int128 dy = 2 * y + 1 - y_sum;
    if (dy < 0) dy = -dy;
    const Int128 half = RowHalfWidth(a, b, UInt128(dy));
    return TRowSpan{(x_sum - half) / 2, (x_sum + half) / 2};
  };

  const int32_t top = int32_t(std::max<int64_t>(y1, 0));
  const int32_t bottom = int32_t(std::min<int64_t>(y2 - 1, height_ - 1));
  for (int32_t y = top; y <= bottom; ++y) {
    const TRowSpan cur = row(y);
    const TRowSpan above = row(Int128(y) - 1);
    const TRowSpan below = row(Int128(y) + 1);
    // Pixels inside the row's ends with both vertical neighbours inside.
    TRowSpan inner;
    if (!above.IsEmpty() && !below.IsEmpty())
      inner = {std::max({cur.first + 1, above.first, below.first}),
               std::min({cur.last - 1, above.last, below.last})};
    if (inner.IsEmpty()) {
      Span(y, int64_t(cur.first), int64_t(cur.last), pen_);
    } else {
      Span(y, int64_t(cur.first), int64_t(inner.first - 1), pen_);
      Span(y, int64_t(inner.first), int64_t(inner.last), brush_);
      Span(y, int64_t(inner.last + 1), int64_t(cur.last), pen_);
    }
  }
}

void DrawPutPixel(TPictureSurface& surface, int64_t x, int64_t y, int64_t r, int64_t g, int64_t b) {
  surface.SetPixel(x, y, PackColor(r, g, b));
}

void DrawLine(TPictureSurface& surface, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t r,
              int64_t g, int64_t b) {
  surface.SetPenColor(PackColor(r, g, b));
  surface.MoveTo(x1, y1);
  surface.LineTo(x2, y2);
}

void DrawRectangle(TPictureSurface& surface, int64_t x, int64_t y, int64_t width, int64_t height,
                   int64_t r, int64_t g, int64_t b) {
  const TColor c = PackColor(r, g, b);
  surface.SetPenColor(c);
  surface.SetBrushColor(c);
  const int64_t hw = width / 2;
  const int64_t hh = height / 2;
  surface.Rectangle(SaturatedSub(x, hw), SaturatedSub(y, hh), SaturatedAdd(x, hw),
                    SaturatedAdd(y, hh));
}

void DrawEllipse(TPictureSurface& surface, int64_t x, int64_t y, int64_t width, int64_t height,
                 int64_t r, int64_t g, int64_t b) {
  const TColor c = PackColor(r, g, b);
  surface.SetPenColor(c);
  surface.SetBrushColor(c);
  const int64_t hw = width / 2;
  const int64_t hh = height / 2;
  surface.Ellipse(SaturatedSub(x, hw), SaturatedSub(y, hh), SaturatedAdd(x, hw),
                  SaturatedAdd(y, hh));
}

}  // namespace lumarc
