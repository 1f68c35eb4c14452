#include "zym/compiler/file_system.h"

#include <algorithm>
#include <climits>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "zym/lexer/source_reader.h"
#include "zym/util/exceptions.h"
#include "zym/util/format.h"

namespace zym {

namespace {

std::filesystem::path PathOf(const UnicodeString& name) { return std::filesystem::path(name.ToUtf8()); }

bool IsSeparator(char16_t c) noexcept { return c == u'/' || c == u'\\'; }

UnicodeString Candidate(const UnicodeString& dir, const UnicodeString& fileName) {
  if (dir.IsEmpty()) return fileName;
  UnicodeString candidate = dir;
  if (!IsSeparator(dir[dir.Length() - 1])) candidate += u"/";
  candidate += fileName;
  return candidate;
}

// An absolute name (a leading separator or a drive) or one with a ".."
// segment names a place of its own choosing.
bool NameLeavesItsPath(const UnicodeString& name) {
  const std::u16string_view s = name.view();
  if (s.empty()) return false;
  if (IsSeparator(s[0])) return true;
  if (s.size() >= 2 && s[1] == u':') return true;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = start;
    while (end < s.size() && !IsSeparator(s[end])) ++end;
    if (s.substr(start, end - start) == u"..") return true;
    start = end + 1;
  }
  return false;
}

// The script paths with every link resolved; entries that do not exist
// are left out (nothing can be found on them).
std::vector<std::filesystem::path> ResolvedRoots(const std::vector<UnicodeString>& paths) {
  std::vector<std::filesystem::path> roots;
  for (const UnicodeString& dir : paths) {
    std::error_code ec;
    std::filesystem::path root = std::filesystem::canonical(dir.IsEmpty() ? std::filesystem::path(".") : PathOf(dir), ec);
    if (!ec) roots.push_back(std::move(root));
  }
  return roots;
}

// `file` (existing) with every link resolved, when that lies below one of
// `roots`; empty otherwise. A link from one script path into another
// stays inside.
UnicodeString ResolvedInside(const std::vector<std::filesystem::path>& roots, const UnicodeString& file) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(PathOf(file), ec);
  if (ec) return UnicodeString();
  for (const std::filesystem::path& root : roots) {
    const std::filesystem::path rel = real.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return UnicodeString::FromUtf8(real.string());
  }
  return UnicodeString();
}

}  // namespace

bool TzymOSFileSystem::HasFile(const UnicodeString& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(NormalizeFileName(name)), ec);
}

std::unique_ptr<std::iostream> TzymOSFileSystem::OpenStream(const UnicodeString& name, int32_t mode) {
  const std::filesystem::path path = PathOf(NormalizeFileName(name));
  std::ios::openmode how = std::ios::binary;
  switch (mode) {
    case fomRead: how |= std::ios::in; break;
    case fomCreate: {
      std::error_code ec;
      // Overwrites from the start without cutting the file; a missing file
      // is created.
      how |= std::filesystem::exists(path, ec) ? (std::ios::in | std::ios::out) : std::ios::out;
      break;
    }
    case fomCreateTruncate: how |= std::ios::out | std::ios::trunc; break;
    default: AssertionFailure(u"zymFileSystem");
  }
  auto stream = std::make_unique<std::fstream>(path, how);
  if (!stream->is_open()) throw EStreamError(Format(u"Cannot open file \"%s\"", {name}));
  return stream;
}

UnicodeString ReadScriptText(std::istream& stream, int32_t maxChars, const UnicodeString& name) {
  UnicodeString decoded;
  if (ReadSourceText(stream, maxChars, decoded) == srTooLarge) throw EStreamError(SourceTooLargeMessage(name, maxChars));
  const std::u16string_view all = decoded.view();
  UnicodeString text;
  // Room for the text and a CR LF for every line break, so that joining
  // the lines does not double the text's memory.
  size_t breaks = 1;
  for (char16_t c : all) breaks += c == u'\n' || c == u'\r';
  text.Reserve(int32_t(std::min(all.size() + 2 * breaks, size_t(INT32_MAX))));
  size_t start = 0;
  bool anyLine = false;
  while (start < all.size()) {
    size_t end = all.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = all.size();
    text += all.substr(start, end - start);
    text += u"\r\n";
    anyLine = true;
    if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  if (!anyLine) text = UnicodeString(u" ");
  return text;
}

bool LoadFromScriptPaths(IzymFileSystem& fs, const std::vector<UnicodeString>& paths, const UnicodeString& fileName,
                         UnicodeString& text, int32_t maxChars) {
  for (const UnicodeString& dir : paths) {
    const UnicodeString candidate = Candidate(dir, fileName);
    if (!fs.HasFile(candidate)) continue;
    std::unique_ptr<std::iostream> stream = fs.OpenStream(candidate, fomRead);
    text = ReadScriptText(*stream, maxChars, fileName);
    return true;
  }
  return false;
}

bool LoadConfinedFromScriptPaths(IzymFileSystem& fs, const std::vector<UnicodeString>& paths,
                                 const UnicodeString& fileName, UnicodeString& text, int32_t maxChars) {
  if (!fs.Class().InheritsFrom(TzymOSFileSystem::StaticClass()))
    return LoadFromScriptPaths(fs, paths, fileName, text, maxChars);
  if (NameLeavesItsPath(fileName)) throw EScriptPathError(Format(kOutsideScriptPaths, {fileName}));
  std::vector<std::filesystem::path> roots;
  for (const UnicodeString& dir : paths) {
    const UnicodeString candidate = Candidate(dir, fileName);
    if (!fs.HasFile(candidate)) continue;
    if (roots.empty()) roots = ResolvedRoots(paths);
    const UnicodeString real = ResolvedInside(roots, candidate);
    if (real.IsEmpty()) throw EScriptPathError(Format(kOutsideScriptPaths, {fileName}));
    // The resolved path is opened rather than the name, so that a link
    // replaced after the check is not followed.
    std::unique_ptr<std::iostream> stream = fs.OpenStream(real, fomRead);
    text = ReadScriptText(*stream, maxChars, fileName);
    return true;
  }
  return false;
}

}  // namespace zym
