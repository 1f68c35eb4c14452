// Reading and writing the editor's .pas files. A file that is not text, or
// too large to edit, is refused with a message that says why; a file that is
// not valid UTF-8 is read as Latin-1 and says so; a save that fails leaves
// the file on disk as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumarc {

// A source file could not be read or written; the message names the file
// and the cause, ready to be shown.
class ESourceFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest file the editor opens.
inline constexpr uint64_t kMaxSourceFileBytes = 16 * 1024 * 1024;

// How a file's lines end, so a save writes them back the same way.
enum class TLineBreaks : uint8_t { Lf, CrLf, Cr };

struct TSourceText {
  std::u16string Text;
  TLineBreaks Breaks = TLineBreaks::Lf;
  // The bytes were not valid UTF-8 and were read one character per byte.
  bool ReadAsLatin1 = false;
  // The file started with a UTF-8 byte order mark (not part of Text).
  bool HadByteOrderMark = false;
};

/* The text of a file's bytes. Raises ESourceFileError naming `name` when
   they hold a NUL byte (binary data, or UTF-16 text) or exceed
   kMaxSourceFileBytes. */
TSourceText DecodeSourceText(std::span<const uint8_t> bytes, const std::string& name);

// Reads and decodes a file. Raises ESourceFileError.
TSourceText LoadSourceFile(const std::filesystem::path& path);

// The text as UTF-8, with a byte order mark when asked.
std::string EncodeSourceText(std::u16string_view text, bool byteOrderMark = false);

/* Writes the text as UTF-8 through ReplaceFileContents: the file is
   replaced only once the new text is fully written, through a symbolic
   link rather than over it. Raises ESourceFileError. */
void SaveSourceFile(const std::filesystem::path& path, std::u16string_view text, bool byteOrderMark = false);

// The line break of the text's first line end (Lf for a text without one).
TLineBreaks DetectLineBreaks(std::u16string_view text) noexcept;

// Notice shown after a file was read as Latin-1.
std::string Latin1Notice(const std::string& name);

}  // namespace lumarc
