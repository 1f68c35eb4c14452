#include "lexer/source_reader.h"

#include <fstream>
#include <iterator>

#include "util/exceptions.h"
#include "util/format.h"

namespace zym {

namespace {

constexpr char16_t kCannotOpenFmt[] = u"Cannot open file \"%s\"";

UnicodeString DecodeUtf16(std::string_view bytes, bool bigEndian) {
  UnicodeString s;
  const size_t units = bytes.size() / 2;
  s.SetLength(int32_t(units));
  char16_t* d = s.MakeUnique();
  for (size_t i = 0; i < units; ++i) {
    const auto b0 = uint8_t(bytes[2 * i]), b1 = uint8_t(bytes[2 * i + 1]);
    d[i] = bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
  }
  return s;
}

}  // namespace

UnicodeString DecodeSourceBytes(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return UnicodeString::FromUtf8(bytes.substr(3));
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return DecodeUtf16(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return DecodeUtf16(bytes.substr(2), true);
  return UnicodeString::FromUtf8(bytes);
}

UnicodeString ReadSourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) throw EStreamError(Format(kCannotOpenFmt, {Utf8ToUtf16(path)}));
  return DecodeSourceBytes(bytes);
}

}  // namespace zym
