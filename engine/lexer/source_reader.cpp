#include "zym/lexer/source_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <limits>

#include "zym/util/exceptions.h"
#include "zym/util/format.h"

namespace zym {

namespace {

constexpr char16_t kCannotOpenFmt[] = u"Cannot open file \"%s\"";
constexpr char16_t kSourceTooLargeFmt[] = u"Source file \"%s\" is too large (more than %d characters)";
constexpr char16_t kUtf32Text[] = u"UTF-32 text is not supported; save the source as UTF-8 or UTF-16";

// Reads come in pieces of this size, so that a stream without end (a
// device, a pipe) is cut at the limit rather than read whole first.
constexpr size_t kReadPiece = size_t(1) << 16;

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

enum TEncoding { enUtf8, enUtf16Le, enUtf16Be };

// The length of the byte-order mark `bytes` starts with and the encoding
// it names (UTF-8 without one); raises for a UTF-32 mark.
size_t ByteOrderMark(std::string_view bytes, TEncoding& encoding) {
  encoding = enUtf8;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return 3;
  // Checked before UTF-16, whose little-endian mark starts the same way.
  if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4) ||
      bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
    throw EStreamError(UnicodeString(kUtf32Text));
  if (bytes.substr(0, 2) == "\xFF\xFE") {
    encoding = enUtf16Le;
    return 2;
  }
  if (bytes.substr(0, 2) == "\xFE\xFF") {
    encoding = enUtf16Be;
    return 2;
  }
  return 0;
}

// The bytes at the end of a piece of UTF-8 that start a sequence the piece
// does not complete; they are decoded with the next piece. Only a lead
// byte followed by fewer continuation bytes than it announces counts, so
// decoding piece by piece gives what decoding the whole text gives.
size_t OpenUtf8Tail(std::string_view piece) {
  const size_t n = piece.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = uint8_t(piece[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return needed > back ? back : 0;
  }
  return 0;
}

// Reads through `readPiece(to, n)` (answers the bytes read, fewer only at
// the end or on failure), decoding as it goes; `sizeHint` is the bytes the
// source holds when known (0 otherwise).
template <class ReadPiece>
TSourceReadResult ReadText(int64_t sizeHint, int32_t maxChars, UnicodeString& text, ReadPiece&& readPiece) {
  const int64_t limit = maxChars > 0 ? maxChars : INT32_MAX;
  text = UnicodeString();
  std::string buffer;  // the piece being decoded, after what the last one left open
  TEncoding encoding = enUtf8;
  bool first = true;
  for (;;) {
    const size_t carried = buffer.size();
    buffer.resize(carried + kReadPiece);
    const size_t got = readPiece(buffer.data() + carried, kReadPiece);
    buffer.resize(carried + got);
    const bool last = got < kReadPiece;
    std::string_view piece(buffer);
    if (first) {
      first = false;
      piece.remove_prefix(ByteOrderMark(piece, encoding));
      const int64_t units = encoding == enUtf8 ? sizeHint : sizeHint / 2;
      if (units > 0) text.Reserve(int32_t(std::min(units, limit + 1)));
    }
    size_t open = 0;
    if (!last) open = encoding == enUtf8 ? OpenUtf8Tail(piece) : piece.size() % 2;
    const std::string_view complete = piece.substr(0, piece.size() - open);
    if (int64_t(text.Length()) + int64_t(encoding == enUtf8 ? 0 : complete.size() / 2) > limit)
      return srTooLarge;
    text.Append(encoding == enUtf8 ? UnicodeString::FromUtf8(complete) : DecodeUtf16(complete, encoding == enUtf16Be));
    if (text.Length() > limit) return srTooLarge;
    if (last) return srOk;
    buffer.erase(0, buffer.size() - open);
  }
}

}  // namespace

UnicodeString DecodeSourceBytes(std::string_view bytes) {
  TEncoding encoding;
  const size_t mark = ByteOrderMark(bytes, encoding);
  bytes.remove_prefix(mark);
  return encoding == enUtf8 ? UnicodeString::FromUtf8(bytes) : DecodeUtf16(bytes, encoding == enUtf16Be);
}

TSourceReadResult ReadSourceText(std::FILE* in, int32_t maxChars, UnicodeString& text) {
  struct stat st;
  const int64_t size = fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
  const TSourceReadResult r =
      ReadText(size, maxChars, text, [&](char* to, size_t n) { return std::fread(to, 1, n, in); });
  return r == srOk && std::ferror(in) ? srFailed : r;
}

TSourceReadResult ReadSourceText(std::istream& in, int32_t maxChars, UnicodeString& text) {
  const TSourceReadResult r = ReadText(0, maxChars, text, [&](char* to, size_t n) {
    in.read(to, std::streamsize(n));
    return size_t(in.gcount());
  });
  return r == srOk && in.bad() ? srFailed : r;
}

UnicodeString SourceTooLargeMessage(const UnicodeString& name, int32_t maxChars) {
  return Format(kSourceTooLargeFmt, {name, maxChars});
}

UnicodeString ReadSourceFile(const std::string& path, int32_t maxChars) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) throw EStreamError(Format(kCannotOpenFmt, {Utf8ToUtf16(path)}));
  UnicodeString text;
  TSourceReadResult r;
  try {
    r = ReadSourceText(in, maxChars, text);
  } catch (...) {
    std::fclose(in);
    throw;
  }
  std::fclose(in);
  if (r == srFailed) throw EStreamError(Format(kCannotOpenFmt, {Utf8ToUtf16(path)}));
  if (r == srTooLarge) throw EStreamError(SourceTooLargeMessage(Utf8ToUtf16(path), maxChars));
  return text;
}

}  // namespace zym
