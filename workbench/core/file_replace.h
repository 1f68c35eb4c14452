// Writing a whole file so that a failure never harms what was there: the
// new contents go to a temporary file beside the target, which replaces it
// in one rename only once every byte is written and flushed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace lumarc {

// A file could not be written; the message is the cause alone ("Permission
// denied", "No space left on device"), for the caller to name the file.
class EFileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file a write to `path` lands in: the target of a symbolic link (of a
// chain of them), so that saving through a link updates the linked file and
// keeps the link.
std::filesystem::path ResolveWriteTarget(const std::filesystem::path& path);

/* Replaces the contents of `path` (through links, see ResolveWriteTarget)
   with `data`. An existing file keeps its permission bits; one that may not
   be written, or has no write bit at all, is refused although its folder
   would allow the rename, and so is anything but a regular file. On any failure the target is as it was and no temporary file is
   left. Raises EFileWriteError. */
void ReplaceFileContents(const std::filesystem::path& path, std::span<const uint8_t> data);

}  // namespace lumarc
