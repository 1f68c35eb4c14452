// Saving the picture as a Windows bitmap (BMP) file, and reading one back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/surface.h"

namespace lumarc {

// A picture file could not be written or read; the message names the file
// and the cause, and Cause() is the cause alone.
class EPictureFileError : public std::runtime_error {
 public:
  explicit EPictureFileError(const std::string& message, std::string cause = {})
      : std::runtime_error(message), cause_(cause.empty() ? message : std::move(cause)) {}
  const std::string& Cause() const noexcept { return cause_; }

 private:
  std::string cause_;
};

// BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes): the pixel
// data starts right after them.
inline constexpr uint32_t kBmpHeaderSize = 54;

// The picture as an uncompressed 24-bit BMP: the two headers, then the rows
// from bottom to top, each pixel as blue, green, red, each row padded with
// zero bytes to a multiple of 4.
std::vector<uint8_t> EncodePictureBmp(const TPictureSurface& surface);

// Reads an uncompressed 24-bit BMP with rows bottom-up or top-down. Raises
// EPictureFileError naming `name` when the data is not such a file.
TPictureSurface DecodePictureBmp(std::span<const uint8_t> data, const std::string& name);

/* Writes the picture to `path` as a BMP, whatever the extension. The data
   goes to a new temporary file in the same folder, which then replaces the
   target in one rename, so a failed save leaves an existing file as it was
   and no temporary file behind; a symbolic link is written through, not
   replaced (see ReplaceFileContents). Raises EPictureFileError. */
void SavePictureBmp(const TPictureSurface& surface, const std::filesystem::path& path);

// Reads a file written by SavePictureBmp. Raises EPictureFileError.
TPictureSurface LoadPictureBmp(const std::filesystem::path& path);

}  // namespace lumarc
