/*
 * Turns the bytes of a source file into UTF-16 text and back. Loading gathers the bytes under a
 * size cap and passes them to the decoder, which refuses oversized or NUL-holding input, strips a
 * byte order mark, and tries strict UTF-8 before falling back to Latin-1. Saving encodes the whole
 * text in memory before the file is replaced. No state is kept between the two, so a caller that
 * wants the mark kept must pass its flag back, and line breaks are written exactly as the text
 * holds them.
 */
#include "core/source_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/file_replace.h"

namespace lumarc {

namespace {

[[noreturn]] void CannotOpen(const std::string& name, const std::string& cause) {
  throw ESourceFileError("Cannot open \"" + name + "\": " + cause);
}

// Decodes strict UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) into UTF-16; false at the first fault.
bool DecodeUtf8(std::span<const uint8_t> s, std::u16string& out) {
  out.clear();
  // Enough for any input, as no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      out.push_back(char16_t(b));
      ++i;
      continue;
    }
    int extra;
    char32_t cp, min;
    if ((b & 0xE0) == 0xC0) extra = 1, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0) extra = 2, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0) extra = 3, cp = b & 0x07, min = 0x10000;
    else return false;
    // The last continuation byte sits at i + extra, so a sequence cut off by the end of the input
    // fails here before it is read.
    if (i + size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const uint8_t c = s[i + size_t(k)];
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, and are refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // U+1F600 leaves 0xF600 here, which splits into 0x3D and 0x200 and gives the pair D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += size_t(extra) + 1;
  }
  return true;
}

}  // namespace

// Only the first break counts, so a text with mixed breaks is classed by its first line; a "\r"
// that ends the text is Cr.
TLineBreaks DetectLineBreaks(std::u16string_view text) noexcept {
  const size_t at = text.find_first_of(u"\r\n");
  if (at == std::u16string_view::npos || text[at] == u'\n') return TLineBreaks::Lf;
  return at + 1 < text.size() && text[at + 1] == u'\n' ? TLineBreaks::CrLf : TLineBreaks::Cr;
}

TSourceText DecodeSourceText(std::span<const uint8_t> bytes, const std::string& name) {
  if (bytes.size() > kMaxSourceFileBytes)
    CannotOpen(name, "the file is larger than " + std::to_string(kMaxSourceFileBytes / (1024 * 1024)) +
                         " MB, too large to edit");
  // NUL is valid UTF-8, so the decoder would let it through.
  for (uint8_t b : bytes)
    if (b == 0) CannotOpen(name, "the file is not a text file (it holds NUL bytes)");
  TSourceText source;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    source.HadByteOrderMark = true;
    bytes = bytes.subspan(3);
  }
  if (!DecodeUtf8(bytes, source.Text)) {
    // Every byte is a Latin-1 character, so nothing of the file is lost.
    source.ReadAsLatin1 = true;
    // Replaces whatever DecodeUtf8 had written before it met the fault.
    source.Text.assign(bytes.begin(), bytes.end());
  }
  source.Breaks = DetectLineBreaks(source.Text);
  return source;
}

TSourceText LoadSourceFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) CannotOpen(name, "it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) CannotOpen(name, std::generic_category().message(errno));
  std::vector<uint8_t> bytes;
  // Read in pieces up to one byte past the limit, so that a huge file (or an
  // endless device) is refused without being read whole.
  char buffer[65536];
  // A file of exactly the limit takes one more read, which finds its end; a larger one leaves the
  // loop over the limit and DecodeSourceText refuses it.
  while (in && bytes.size() <= kMaxSourceFileBytes) {
    in.read(buffer, sizeof buffer);
    // The last read usually falls short and sets the fail state, yet its gcount() bytes still
    // belong to the file.
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  if (in.bad()) CannotOpen(name, "the file could not be read");
  return DecodeSourceText(bytes, name);
}

std::string EncodeSourceText(std::u16string_view text, bool byteOrderMark) {
  std::string out;
  out.reserve(text.size() + 3);
  if (byteOrderMark) out = "\xEF\xBB\xBF";
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | cp >> 6));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | cp >> 12));
      out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | cp >> 18));
      out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

void SaveSourceFile(const std::filesystem::path& path, std::u16string_view text, bool byteOrderMark) {
  const std::string bytes = EncodeSourceText(text, byteOrderMark);
  try {
    ReplaceFileContents(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } catch (const EFileWriteError& e) {
    throw ESourceFileError("Cannot save \"" + path.string() + "\": " + e.what());
  }
}

std::string Latin1Notice(const std::string& name) {
  return "\"" + name + "\" is not valid UTF-8 text; it was read as Latin-1 and is saved as UTF-8.";
}

}  // namespace lumarc
