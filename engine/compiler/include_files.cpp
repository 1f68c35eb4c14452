// The include directives: include files (plain, once-only and filtered),
// the built-in include items, and where the text of an include file comes
// from.
#include "zym/compiler/compiler.h"
#include "zym/compiler/switches.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/datetime.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// Turns an include directive either into a string literal put in the token stream or into a new
// source pushed on the tokenizer. ReadIncludeSwitch is the entry: it hands percent items to
// ReadIncludeItem, and for files it gets the text through IncludeText, registers it and opens it.
// The result is false where a token is left for the parser and true where a file was opened or
// skipped as already read. While a context map is kept, IncludeEnded closes the region opened for
// the file.
constexpr char16_t kMainRoutineName[] = u"*Main*";

// The routine whose body is being read, "Class.Method" for a method;
// "*Main*" outside routines.
UnicodeString RoutineName(TzymCompiler& c) {
  // The main program, and any program object that is not a procedure, counts as being outside
  // routines.
  if (c.Program == c.MainProgram || !c.Program->Class().InheritsFrom(TzymProcedure::StaticClass())) return kMainRoutineName;
  TFuncSymbol* routine = static_cast<TzymProcedure*>(c.Program)->Routine();
  if (!routine) return kMainRoutineName;
  if (routine->IsOfClass(TMethodSymbol::StaticClass())) {
    // A method without an owner type falls through to its bare name.
    if (TCompositeTypeSymbol* owner = static_cast<TMethodSymbol*>(routine)->OwnerType())
      return owner->Name() + u"." + routine->Name();
  }
  return routine->Name();
}

}  // namespace

bool TzymCompiler::ReadIncludeSwitch(int32_t index, const TScriptPos& pos) {
  TTokenizer& tok = *Tok;
  const bool plain = index == swINCLUDE || index == swI;
  // Only the two plain forms accept an item; a percent sign after the once-only or filter form
  // ends in the missing-name error below.
  if (plain && tok.NextIs(ttPERCENT)) return ReadIncludeItem(pos);

  if (!tok.NextIs(ttStrVal)) {
    // The parser gets the brace as a ";".
    Msgs->AddError(tok.LastTestPos(), kIncludeNameExpected);
    while (tok.HasMore() && !tok.NextIs(ttCRIGHT)) tok.DropToken();
    // The skipping loop may also end because the source ran out, and then there is no brace to go
    // on from.
    if (!tok.NextIs(ttCRIGHT)) Msgs->AddErrorStop(tok.LastTestPos(), kBraceExpected);
    tok.CurrentToken()->Kind = ttSEMI;
    return false;
  }
  // Name and position are taken before the token is dropped, since both describe the current
  // token.
  const UnicodeString name = tok.CurrentToken()->TokenText;
  const TScriptPos namePos = tok.LastTestPos();
  tok.DropToken();
  if (Options.SymbolDictionary) {
    auto include = MakeRef<TIncludeSymbol>(name);
    Program->CurrentTable->AddSymbol(include.get());
    NoteSymbol(include.get(), namePos, {ukReference});
  }

  TSourceList& sources = MainProgram->SourceFiles();
  if (index == swINCLUDE_ONCE) {
    // Every form registers its file in this list, so a file read earlier by a plain or filtered
    // include is not read again either. A name that differs in case still matches and only draws a
    // warning.
    if (TSourceFile* known = sources.Find(name.view())) {
      if (known->FileName != name) Msgs->AddWarningFmt(pos, kIncludeCaseMismatch, {name, known->FileName});
      if (!tok.NextIs(ttCRIGHT)) Msgs->AddErrorStop(tok.LastTestPos(), kBraceExpected);
      tok.CurrentToken()->Kind = ttSEMI;
      return true;
    }
  }

  UnicodeString text;
  try {
    text = IncludeText(name);
    // The size limit applies to the text as it was read, before a filter changes it.
    CheckSourceSize(name, text, tok.LastTestPos());
    if (index == swFILTER || index == swF) {
      if (!Filter) Msgs->AddErrorStop(tok.LastTestPos(), kNoFilter);
      text = Filter(text);
    }
  } catch (const ECompileError&) {
    // Compile errors already carry their message and position and pass through unchanged; without
    // this clause the next one would report them a second time.
    throw;
  } catch (const Exception& e) {
    // Failures of the host's include handler, the filter or the file system become ordinary
    // compile errors at the directive.
    Msgs->AddErrorStop(tok.LastTestPos(), e.Message());
  }
  // The brace is consumed before the new source is opened, so that reading resumes right behind
  // the directive when the file ends.
  if (!tok.Accept(ttCRIGHT)) Msgs->AddErrorStop(tok.LastTestPos(), kBraceExpected);

  // Depth stops a file that includes itself, directly or through others. The running total below
  // also stops many shallow includes that never nest deeply.
  if (tok.SourceStackDepth() >= kMaxIncludeDepth) Msgs->AddErrorStopFmt(pos, kIncludeTooDeep, {name, kMaxIncludeDepth});
  if (++includesRead_ > kMaxIncludes) Msgs->AddErrorStopFmt(pos, kTooManyIncludes, {kMaxIncludes});
  TSourceFile* file = sources.Add(name, text, skIncludeFile);
  tok.OpenSource(file);
  if (ContextMap) [[unlikely]] {
    // Begun after the source is opened, so the region starts inside the included file;
    // IncludeEnded recognises it by that.
    includeRegions_.emplace_back(ContextMap->BeginContext(tok.ScanPos(), nullptr, ttSWITCH), pos);
    tok.SetOnSourceEnd(&IncludeEnded, this);
  }
  // A ";" the tokenizer drops at once; the included tokens come next.
  tok.InjectToken(ttSEMI, tok.LastTestPos());
  return true;
}

void TzymCompiler::IncludeEnded(void* compiler, TSourceFile* file) {
  auto& c = *static_cast<TzymCompiler*>(compiler);
  // Only the included file's own region ends here; one that a construct
  // of the file left open stays so.
  TzymSourceContext* current = c.ContextMap ? c.ContextMap->Current() : nullptr;
  // If the file leaves a block open, the current region has another token and nothing is closed.
  // Comparing the source file keeps an outer include's region from being ended by an inner file.
  if (current && current->Token == ttSWITCH && current->StartPos.SourceFile == file)
    c.ContextMap->EndContext(c.Tok->ScanPos(), ttSWITCH);
}

bool TzymCompiler::ReadIncludeItem(const TScriptPos& pos) {
  TTokenizer& tok = *Tok;
  const TScriptPos percentPos = tok.LastTestPos();
  tok.DropToken();
  UnicodeString item;
  bool given = false;
  // FUNCTION is a reserved word and arrives as its own token kind, so a test for names alone would
  // refuse that item.
  if (tok.NextIn(TTokenTypes{ttNAME, ttFUNCTION})) {
    item = tok.CurrentToken()->TokenText;
    tok.DropToken();
    // The item counts only with its closing percent sign.
    given = tok.Accept(ttPERCENT);
  }

  UnicodeString result;
  const std::u16string_view n = item.view();
  // A malformed or unknown item records an error and leaves the result empty; the literal is still
  // injected, so the parser finds a value where it expects one.
  if (!given)
    Msgs->AddError(percentPos, kIncludeItemExpected);
  else if (SameTextFast(n, u"FILE"))
    result = pos.SourceFile ? pos.SourceFile->FileName : UnicodeString();
  else if (SameTextFast(n, u"LINE"))
    result = Format(u"%d", {pos.Line});
  else if (SameTextFast(n, u"DATE"))
    result = FormatDateTime(u"yyyy-mm-dd", Now());
  else if (SameTextFast(n, u"TIME"))
    result = FormatDateTime(u"hh:nn:ss", Now());
  else if (SameTextFast(n, u"FUNCTION"))
    result = RoutineName(*this);
  else
    Msgs->AddErrorFmt(percentPos, kIncludeItemUnknown, {item});

  if (!tok.Accept(ttCRIGHT)) Msgs->AddErrorStop(tok.LastTestPos(), kBraceExpected);
  // The parser reads the literal where the directive stood.
  tok.InjectString(pos, result);
  return false;
}

UnicodeString TzymCompiler::IncludeText(const UnicodeString& name) {
  if (OnInclude) {
    UnicodeString text;
    // An empty text from the handler counts as not found, and the search goes on in the script
    // paths.
    if (OnInclude(name, text) && !text.IsEmpty()) return text;
  }
  UnicodeString text;
  if (LoadConfinedFromScriptPaths(CompileFileSystem(), ScriptPaths, name, text, MaxSourceSize)) return text;
  // Raises the error and does not come back, which is why no return follows.
  Msgs->AddErrorStopFmt(Tok->LastTestPos(), kIncludeNotFound, {name}, ekCompilerError);
}

IzymFileSystem& TzymCompiler::CompileFileSystem() {
  if (FileSystem) return *FileSystem;
  // The system's file system is made on first need and kept by the compiler, so the returned
  // reference stays valid after the call.
  if (!osFileSystem_) osFileSystem_ = MakeRef<TzymOSFileSystem>();
  return *osFileSystem_;
}

}  // namespace zym
