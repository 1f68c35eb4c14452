/*
 * Turns a picture surface into the bytes of a 24-bit BMP file and back, and moves those bytes to
 * and from disk. Saving builds the complete file in memory before ReplaceFileContents is called,
 * so nothing is written until encoding has succeeded. Loading reads the complete file and hands it
 * to the decoder, which checks the header fields and the data length before it reads a pixel. Both
 * directions share the header offsets and the row padding rule of StoredRowBytes.
 */
#include "core/bmp.h"

#include "core/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace lumarc {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kUncompressed = 0;  // BI_RGB

// Bytes of one stored row: three per pixel, padded to a multiple of 4.
uint32_t StoredRowBytes(int32_t width) { return (uint32_t(width) * 3 + 3) & ~uint32_t(3); }

// Low byte first, by shifting, so the file is little-endian whatever the machine's byte order, and
// `p` needs no alignment.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift; as a plain int, a top byte above 127 would be shifted
// into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

[[noreturn]] void SaveFailed(const std::filesystem::path& path, const std::string& cause) {
  throw EPictureFileError("Cannot save the picture to \"" + path.string() + "\": " + cause, cause);
}

[[noreturn]] void LoadFailed(const std::filesystem::path& path, const std::string& cause) {
  throw EPictureFileError("Cannot read the picture \"" + path.string() + "\": " + cause, cause);
}

// No separate cause is passed, so Cause() returns the whole message here.
[[noreturn]] void BadBmp(const std::string& name, const std::string& cause) {
  throw EPictureFileError("\"" + name + "\" is not a 24-bit bitmap file: " + cause);
}


}  // namespace

std::vector<uint8_t> EncodePictureBmp(const TPictureSurface& surface) {
  const int32_t width = surface.Width();
  const int32_t height = surface.Height();
  // A width of 5 gives 15 bytes, padded to 16; with a height of 3 the image takes 48 bytes and the
  // file 102.
  const uint32_t row_bytes = StoredRowBytes(width);
  const uint32_t image_size = row_bytes * uint32_t(height);
  // Filled with zeros, so the row padding and the header fields not set below need no writing.
  std::vector<uint8_t> out(kBmpHeaderSize + size_t(image_size), 0);

  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, kBmpHeaderSize + image_size);  // file size
  Put32(h + 10, kBmpHeaderSize);              // offset of the pixel data
  Put32(h + 14, kInfoHeaderSize);
  Put32(h + 18, uint32_t(width));
  Put32(h + 22, uint32_t(height));  // positive: rows stored bottom-up
  Put16(h + 26, 1);                 // planes
  Put16(h + 28, kBitsPerPixel);
  Put32(h + 30, kUncompressed);
  Put32(h + 34, image_size);
  // Resolution, palette size and important colours stay 0.

  for (int32_t y = 0; y < height; ++y) {
    // The surface has its own row stride, RowBytes(), which need not equal the file's. Row y lands
    // in stored row height - 1 - y: of 3 rows, row 0 is written last.
    const uint8_t* src = surface.Pixels() + size_t(y) * size_t(surface.RowBytes());
    uint8_t* dst = out.data() + kBmpHeaderSize + size_t(height - 1 - y) * row_bytes;
    for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return out;
}

TPictureSurface DecodePictureBmp(std::span<const uint8_t> data, const std::string& name) {
  // Must come first: the header reads below use fixed offsets and rely on these 54 bytes being
  // there.
  if (data.size() < kBmpHeaderSize) BadBmp(name, "too short for its headers");
  const uint8_t* h = data.data();
  if (h[0] != 'B' || h[1] != 'M') BadBmp(name, "no \"BM\" signature");
  const uint32_t offset = Get32(h + 10);
  // A longer info header is accepted, since the pixels are found through `offset` and not by
  // assuming they follow at once.
  if (Get32(h + 14) < kInfoHeaderSize) BadBmp(name, "unknown info header");
  const int32_t width = int32_t(Get32(h + 18));
  const int32_t stored_height = int32_t(Get32(h + 22));
  if (Get16(h + 26) != 1 || Get16(h + 28) != kBitsPerPixel)
    BadBmp(name, "not 24 bits per pixel");
  if (Get32(h + 30) != kUncompressed) BadBmp(name, "compressed");
  // A negative height marks rows stored top-down.
  const bool bottom_up = stored_height > 0;
  // Widened before the sign changes, because the lowest 32-bit value has no positive 32-bit
  // counterpart. A stored height of 0 stays 0 and is refused below.
  const int64_t height = bottom_up ? int64_t(stored_height) : -int64_t(stored_height);
  // Has to precede StoredRowBytes, which would turn a negative width into a huge unsigned one.
  if (width < 1 || width > TPictureSurface::kMaxSide || height < 1 ||
      height > TPictureSurface::kMaxSide)
    BadBmp(name, "unsupported size");
  const uint64_t row_bytes = StoredRowBytes(width);
  // Summed in 64 bits, so a large offset cannot wrap round and pass. A 5 by 3 picture at offset 54
  // needs 54 + 16 * 3 = 102 bytes.
  if (offset < kBmpHeaderSize || uint64_t(offset) + row_bytes * uint64_t(height) > data.size())
    BadBmp(name, "pixel data missing");

  TPictureSurface surface(width, int32_t(height));
  for (int32_t y = 0; y < height; ++y) {
    const int64_t stored_row = bottom_up ? height - 1 - y : y;
    const uint8_t* p = h + offset + size_t(stored_row) * row_bytes;
    for (int32_t x = 0; x < width; ++x, p += 3) surface.SetPixel(x, y, PackColor(p[2], p[1], p[0]));
  }
  surface.TakeDirtyRect();
  return surface;
}

void SavePictureBmp(const TPictureSurface& surface, const std::filesystem::path& path) {
  const std::vector<uint8_t> data = EncodePictureBmp(surface);
  try {
    ReplaceFileContents(path, data);
  } catch (const EFileWriteError& e) {
    SaveFailed(path, e.what());
  }
}

TPictureSurface LoadPictureBmp(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code form reports a missing file through `ec`, so that it becomes an
  // EPictureFileError like the other failures here.
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) LoadFailed(path, ec.message());
  std::vector<uint8_t> data(size);
  std::ifstream in(path, std::ios::binary);
  if (!in) LoadFailed(path, ErrnoText(errno));
  // A read of fewer than `size` bytes sets the stream's fail state. An empty file passes this step
  // and is refused by the decoder as too short.
  if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size)))
    LoadFailed(path, "the file ended early");
  return DecodePictureBmp(data, path.string());
}

}  // namespace lumarc
