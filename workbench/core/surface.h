// TPictureSurface: the picture that scripts draw into, its raster operations,
// and the drawing host routines expressed on plain integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumarc {

// A colour packed as red + green * 256 + blue * 65536 (red in the lowest byte).
using TColor = uint32_t;

inline constexpr TColor kBlack = 0x000000;
inline constexpr TColor kWhite = 0xFFFFFF;
// GetPixel's answer outside the picture; no packed colour sets the top byte.
inline constexpr TColor kNoColor = 0xFFFFFFFF;

// Keeps the low 8 bits of each component, so 256 packs as 0 and -1 as 255.
constexpr TColor PackColor(int64_t r, int64_t g, int64_t b) {
  return TColor(uint64_t(r) & 0xFF) | TColor(uint64_t(g) & 0xFF) << 8 |
         TColor(uint64_t(b) & 0xFF) << 16;
}
constexpr uint8_t RedOf(TColor c) { return uint8_t(c); }
constexpr uint8_t GreenOf(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(TColor c) { return uint8_t(c >> 16); }

// A rectangle of pixels; the right and bottom edges are exclusive.
struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

/* A width x height picture of 24-bit RGB pixels with a pen (width 1, solid)
   and a brush (solid). Coordinates are signed 64-bit, as script Integers
   arrive; everything outside the picture is clipped, and the work of every
   operation is bounded by the visible area, however far its coordinates
   reach.

   A fresh picture is white, as a newly created bitmap is; the pen starts
   black, the brush white and the pen position at (0, 0).

   Every painting operation records the pixels it touched in a dirty
   rectangle and advances a change counter, so a window can tell whether and
   where it has to repaint. */
class TPictureSurface {
 public:
  static constexpr int32_t kDefaultWidth = 1024;
  static constexpr int32_t kDefaultHeight = 1024;
  // Largest accepted side: the pixels and a BMP file of them stay far below
  // 4 GB, the limit of the file's 32-bit size fields.
  static constexpr int32_t kMaxSide = 16384;

  // Raises std::invalid_argument unless both sides are in 1..kMaxSide.
  explicit TPictureSurface(int32_t width = kDefaultWidth, int32_t height = kDefaultHeight);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The pixels as rows from top to bottom, each RowBytes() bytes of red,
  // green and blue per pixel, without padding between rows.
  const uint8_t* Pixels() const { return pixels_.data(); }
  int32_t RowBytes() const { return width_ * 3; }

  TColor PenColor() const { return pen_; }
  void SetPenColor(TColor c) { pen_ = c & kWhite; }
  TColor BrushColor() const { return brush_; }
  void SetBrushColor(TColor c) { brush_ = c & kWhite; }
  int64_t PenX() const { return pen_x_; }
  int64_t PenY() const { return pen_y_; }

  // kNoColor outside the picture.
  TColor GetPixel(int64_t x, int64_t y) const;
  void SetPixel(int64_t x, int64_t y, TColor c);
  // Paints every pixel; for tests and for starting a new picture.
  void Fill(TColor c);

  // Moves the pen without painting.
  void MoveTo(int64_t x, int64_t y);
  // Paints the line from the pen position towards (x, y) with the pen and
  // moves the pen there. The end point itself is not painted, so a line to
  // the pen position paints nothing and a polyline paints each joint once.
  void LineTo(int64_t x, int64_t y);
  // The box from (x1, y1) to (x2, y2), right and bottom edges exclusive
  // (swapped corners are put in order first): the border pixels in the pen
  // colour, the inside in the brush colour. An empty box paints nothing.
  void Rectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
  // The ellipse inscribed in the same box as Rectangle's, never painting
  // outside it: the pixels of its boundary in the pen colour, the inside in
  // the brush colour.
  void Ellipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

  // Grows whenever pixels are painted; a window compares it with the value
  // it last displayed.
  uint64_t ChangeCount() const { return change_count_; }
  // The union of the pixels painted since the last TakeDirtyRect.
  TRect DirtyRect() const { return dirty_; }
  // Returns the dirty rectangle and starts a new, empty one.
  TRect TakeDirtyRect();

 private:
  uint8_t* At(int32_t x, int32_t y) { return &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3]; }
  const uint8_t* At(int32_t x, int32_t y) const {
    return &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3];
  }
  void MarkDirty(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Paints the pixels x1..x2 (inclusive, any range) of the visible row y.
  void Span(int32_t y, int64_t x1, int64_t x2, TColor c);

  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> pixels_;
  TColor pen_ = kBlack;
  TColor brush_ = kWhite;
  int64_t pen_x_ = 0;
  int64_t pen_y_ = 0;
  uint64_t change_count_ = 0;
  TRect dirty_;
};

/* The drawing host routines, on the values a script passes (any Integer;
   colour components are packed with PackColor). Rectangle and Ellipse take a
   centre and a size: hw := width div 2 and hh := height div 2, truncating
   toward zero, give the box from (x - hw, y - hh) to (x + hw, y + hh), whose
   corners saturate at the Integer range. Both outline and fill the shape in
   the colour. */
void DrawPutPixel(TPictureSurface& surface, int64_t x, int64_t y, int64_t r, int64_t g, int64_t b);
// Sets the pen colour and draws the line from (x1, y1) to (x2, y2) without
// its end point; the brush is untouched.
void DrawLine(TPictureSurface& surface, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t r,
              int64_t g, int64_t b);
void DrawRectangle(TPictureSurface& surface, int64_t x, int64_t y, int64_t width, int64_t height,
                   int64_t r, int64_t g, int64_t b);
void DrawEllipse(TPictureSurface& surface, int64_t x, int64_t y, int64_t width, int64_t height,
                 int64_t r, int64_t g, int64_t b);

}  // namespace lumarc
