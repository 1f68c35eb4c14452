#include "core/bmp.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

namespace lumarc {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kUncompressed = 0;  // BI_RGB
// Candidate names tried for the temporary file before giving up.
constexpr int kTemporaryAttempts = 100;

// Bytes of one stored row: three per pixel, padded to a multiple of 4.
uint32_t StoredRowBytes(int32_t width) { return (uint32_t(width) * 3 + 3) & ~uint32_t(3); }

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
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

[[noreturn]] void BadBmp(const std::string& name, const std::string& cause) {
  throw EPictureFileError("\"" + name + "\" is not a 24-bit bitmap file: " + cause);
}

// Creates a file that did not exist beside `path` and returns it open for
// writing, with its name in `temporary`.
std::FILE* CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    temporary = path;
    temporary += ".~" + std::to_string(pick() % 1000000000) + ".tmp";
    // "x": fail rather than reuse a file that already exists.
    if (std::FILE* f = std::fopen(temporary.string().c_str(), "wbx")) return f;
    if (errno != EEXIST) SaveFailed(path, ErrnoText(errno));
  }
  SaveFailed(path, "no unused temporary file name");
}

}  // namespace

std::vector<uint8_t> EncodePictureBmp(const TPictureSurface& surface) {
  const int32_t width = surface.Width();
  const int32_t height = surface.Height();
  const uint32_t row_bytes = StoredRowBytes(width);
  const uint32_t image_size = row_bytes * uint32_t(height);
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
  if (data.size() < kBmpHeaderSize) BadBmp(name, "too short for its headers");
  const uint8_t* h = data.data();
  if (h[0] != 'B' || h[1] != 'M') BadBmp(name, "no \"BM\" signature");
  const uint32_t offset = Get32(h + 10);
  if (Get32(h + 14) < kInfoHeaderSize) BadBmp(name, "unknown info header");
  const int32_t width = int32_t(Get32(h + 18));
  const int32_t stored_height = int32_t(Get32(h + 22));
  if (Get16(h + 26) != 1 || Get16(h + 28) != kBitsPerPixel)
    BadBmp(name, "not 24 bits per pixel");
  if (Get32(h + 30) != kUncompressed) BadBmp(name, "compressed");
  // A negative height marks rows stored top-down.
  const bool bottom_up = stored_height > 0;
  const int64_t height = bottom_up ? int64_t(stored_height) : -int64_t(stored_height);
  if (width < 1 || width > TPictureSurface::kMaxSide || height < 1 ||
      height > TPictureSurface::kMaxSide)
    BadBmp(name, "unsupported size");
  const uint64_t row_bytes = StoredRowBytes(width);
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

namespace {

// The file a chain of symbolic links ends at (the path itself when it is no
// link); a dangling link answers the name it points to.
std::filesystem::path FollowLinks(const std::filesystem::path& path) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain
  std::filesystem::path target = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return target;
    std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) SaveFailed(path, ec.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  SaveFailed(path, ErrnoText(ELOOP));
}

// Writes `data` into an existing file that is not a regular one (a device,
// a FIFO): such a file cannot be replaced by a rename.
void WriteInPlace(const std::filesystem::path& path, const std::filesystem::path& target,
                  const std::vector<uint8_t>& data) {
  std::FILE* f = std::fopen(target.string().c_str(), "wb");
  if (!f) SaveFailed(path, ErrnoText(errno));
  bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  int error = errno;
  if (std::fclose(f) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) SaveFailed(path, ErrnoText(error));
}

}  // namespace

void SavePictureBmp(const TPictureSurface& surface, const std::filesystem::path& path) {
  const std::vector<uint8_t> data = EncodePictureBmp(surface);
  const std::filesystem::path target = FollowLinks(path);
  std::error_code statusError;
  const std::filesystem::file_status status = std::filesystem::status(target, statusError);
  if (std::filesystem::is_directory(status)) SaveFailed(path, ErrnoText(EISDIR));
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    WriteInPlace(path, target, data);
    return;
  }
  std::filesystem::path temporary;
  std::FILE* f = CreateTemporary(target, temporary);
  bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  int error = errno;
  if (std::fclose(f) != 0 && written) {
    written = false;
    error = errno;
  }
  std::error_code ec;
  if (!written) {
    std::filesystem::remove(temporary, ec);
    SaveFailed(path, ErrnoText(error));
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    SaveFailed(path, ec.message());
  }
}

TPictureSurface LoadPictureBmp(const std::filesystem::path& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) LoadFailed(path, ec.message());
  std::vector<uint8_t> data(size);
  std::ifstream in(path, std::ios::binary);
  if (!in) LoadFailed(path, ErrnoText(errno));
  if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size)))
    LoadFailed(path, "the file ended early");
  return DecodePictureBmp(data, path.string());
}

}  // namespace lumarc
