// Compile-time file access: what the compiler reads include files and unit
// sources through, and the lookup of a file on the script paths.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "zym/util/exceptions.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

// How OpenStream opens a file.
enum TzymFileOpenMode : int32_t {
  fomRead = 0,               // reading
  fomCreate = 1,             // writing: an existing file is overwritten from its start
  fomCreateTruncate = 2,     // writing: an existing file is first emptied
};

class IzymFileSystem : public TRefCountedObject {
  ZYM_CLASS(IzymFileSystem, TRefCountedObject)
 public:
  virtual bool HasFile(const UnicodeString& name) = 0;
  // A stream over the file; a file that cannot be opened raises
  // EStreamError "Cannot open file \"%s\"", another mode is an internal
  // assertion.
  virtual std::unique_ptr<std::iostream> OpenStream(const UnicodeString& name, int32_t mode) = 0;
  // The name the other two operations use for `name`.
  virtual UnicodeString NormalizeFileName(const UnicodeString& name) = 0;
};

// The operating system's files, names taken as they are.
class TzymOSFileSystem final : public IzymFileSystem {
  ZYM_CLASS(TzymOSFileSystem, IzymFileSystem)
 public:
  bool HasFile(const UnicodeString& name) override;
  std::unique_ptr<std::iostream> OpenStream(const UnicodeString& name, int32_t mode) override;
  UnicodeString NormalizeFileName(const UnicodeString& name) override { return name; }
};

// The text of a file read from `stream`: decoded by its byte-order mark
// (UTF-8 without one), each line followed by CR LF; a file without lines
// gives a single blank, so that a found file is never empty text. A file
// of more than `maxChars` characters (0 or less: no limit) raises
// EStreamError with the too-large message for `name`, read only as far as
// the limit.
UnicodeString ReadScriptText(std::istream& stream, int32_t maxChars = 0, const UnicodeString& name = {});

// Looks `fileName` up on `paths` in order (an empty entry means the name
// alone) and reads the first candidate the file system has; false when
// there is none (also when there are no paths).
bool LoadFromScriptPaths(IzymFileSystem& fs, const std::vector<UnicodeString>& paths, const UnicodeString& fileName,
                         UnicodeString& text, int32_t maxChars = 0);

// A file name that would leave the script paths.
ZYM_DECLARE_EXCEPTION(EScriptPathError, Exception);
inline constexpr char16_t kOutsideScriptPaths[] = u"File \"%s\" is outside the script paths";

// LoadFromScriptPaths kept inside the paths, for the names a script
// gives. With the operating system's files, a name that is absolute or
// has a ".." segment, and a found file that resolves (through symbolic
// links) to a place outside every script path, raise
// EScriptPathError. Any other file system is the host's: it decides what
// its names mean and is asked as LoadFromScriptPaths asks it.
bool LoadConfinedFromScriptPaths(IzymFileSystem& fs, const std::vector<UnicodeString>& paths,
                                 const UnicodeString& fileName, UnicodeString& text, int32_t maxChars = 0);

}  // namespace zym
