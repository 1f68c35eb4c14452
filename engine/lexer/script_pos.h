// Source positions and the source files they point into.
//
// A TScriptPos is a plain value copied into every token, node and message.
// It points at its TSourceFile with a raw pointer: source files are owned by
// the program's source list and outlive every position of that program;
// anything that may outlive the program (a message) keeps its own reference.
#pragma once

#include <cstdint>
#include <vector>

#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

// The name under which the main script is always registered.
inline constexpr char16_t kMainModuleName[] = u"*MainModule*";

class TSourceFile : public TRefCountedObject {
  ZYM_CLASS(TSourceFile, TRefCountedObject)
 public:
  TSourceFile() = default;
  TSourceFile(UnicodeString fileName, UnicodeString code)
      : FileName(std::move(fileName)), Code(std::move(code)) {}

  UnicodeString FileName;
  UnicodeString Code;
};

struct TScriptPos {
  int32_t Line = 0;    // 1-based; 0 = no line
  int32_t Column = 0;  // 1-based; 0 = no column
  TSourceFile* SourceFile = nullptr;

  constexpr TScriptPos() noexcept = default;
  constexpr TScriptPos(TSourceFile* file, int32_t line, int32_t column) noexcept
      : Line(line), Column(column), SourceFile(file) {}

  // No source file, or the file registered as the main module.
  bool InMainScript() const noexcept;
  // A source file and at least a line or a column.
  bool IsSet() const noexcept { return SourceFile && (Line != 0 || Column != 0); }
  // Same line, column and file (by identity).
  bool SameAs(const TScriptPos& o) const noexcept {
    return Line == o.Line && Column == o.Column && SourceFile == o.SourceFile;
  }
  // " [line: L, column: C, file: F]" with the parts that are set; empty
  // without a source file.
  UnicodeString LocationText() const;
};

inline constexpr TScriptPos NullPos{};

// What a registered source is for.
enum TScriptSourceKind : uint8_t { skMainScript, skUnit, skIncludeFile };

// The source files read for one program. Names are compared ignoring ASCII
// case; registering a listed name answers the existing file and ignores the
// new text.
class TSourceList {
 public:
  TSourceFile* Add(const UnicodeString& name, const UnicodeString& code,
                   TScriptSourceKind kind = skMainScript);
  TSourceFile* Find(std::u16string_view name) const;
  TSourceFile* MainScript() const noexcept { return main_; }
  int32_t Count() const noexcept { return int32_t(items_.size()); }
  TSourceFile* Items(int32_t i) const { return items_[size_t(i)].File.get(); }
  TScriptSourceKind Kinds(int32_t i) const { return items_[size_t(i)].Kind; }
  void Clear() noexcept;

 private:
  struct Item {
    Ref<TSourceFile> File;
    TScriptSourceKind Kind;
  };
  std::vector<Item> items_;
  TSourceFile* main_ = nullptr;
};

}  // namespace zym
