// The compiler's driver: the compile entry, source files, the top level of a
// script where declarations and statements alternate, and the host units.
#include "zym/compiler/compiler.h"

#include <algorithm>
#include <exception>

#include "zym/exec/flow_exprs.h"
#include "zym/exec/operator_registry.h"
#include "zym/lexer/source_reader.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/xplatform.h"

namespace zym {

TzymCompiler::TzymCompiler() : Rules(MakePascalRules()) {}

TzymCompiler::~TzymCompiler() { ClearState(); }

void TzymCompiler::ClearState() {
  std::vector<TVarEntry>().swap(varNodes_);
  varNodeCount_ = 0;
  overloads_.clear();
  loops_.clear();
  loopExits_.clear();
  finallies_.clear();
  inHandler_ = false;
  pendingAttributes_.clear();
  nesting_ = 0;
  includesRead_ = 0;
  includeRegions_.clear();
  // A unit whose implementation a stop error left unread ends its regions
  // where its reading stopped.
  for (TUnitContext& unit : UnitContexts) {
    if (!ContextMap || !unit.FileRegion) continue;
    TzymSourceContext* saved = ContextMap->DetachCurrent();
    ContextMap->AttachCurrent(unit.Parked);
    EndRegionsThrough(unit.FileRegion, unit.Tokenizer->ScanPos());
    ContextMap->DetachCurrent();
    ContextMap->AttachCurrent(saved);
  }
  Tok = nullptr;
  MainProgram = nullptr;
  Program = nullptr;
  Msgs = nullptr;
  Dict = nullptr;
  ContextMap = nullptr;
  HostUnits.clear();
  SystemScope = nullptr;
  SystemOperators = nullptr;
  SourceSection = ssScript;
  CompileExecution.reset();
  LinesRead = 0;
  CurrentUnit = nullptr;
  UnitsBeingRead.clear();
  UnitContexts.clear();
  FileSystem = nullptr;
  ScriptPaths.clear();
  OnNeedUnit = nullptr;
  OnInclude = nullptr;
  OnResource = nullptr;
  Filter = nullptr;
  ReadingConditional = false;
  CompileAbs = nullptr;
}

// ---------------------------------------------------------------- messages

void TzymCompiler::Stop(const TScriptPos& pos, const UnicodeString& text) { Msgs->AddErrorStop(pos, text); }

void TzymCompiler::StopFmt(const TScriptPos& pos, std::u16string_view fmt, std::initializer_list<FormatArg> args) {
  Msgs->AddErrorStopFmt(pos, fmt, args);
}

void TzymCompiler::Error(const TScriptPos& pos, const UnicodeString& text) { Msgs->AddError(pos, text); }

void TzymCompiler::ErrorFmt(const TScriptPos& pos, std::u16string_view fmt, std::initializer_list<FormatArg> args) {
  Msgs->AddErrorFmt(pos, fmt, args);
}

void TzymCompiler::Warning(const TScriptPos& pos, const UnicodeString& text) { Msgs->AddWarning(pos, text); }

void TzymCompiler::WarningFmt(const TScriptPos& pos, std::u16string_view fmt, std::initializer_list<FormatArg> args) {
  Msgs->AddWarningFmt(pos, fmt, args);
}

void TzymCompiler::Hint(const TScriptPos& pos, const UnicodeString& text, TzymHintsLevel level) {
  if (!Options.HintsDisabled) Msgs->AddHint(pos, text, level);
}

TScriptPos TzymCompiler::CurPos() {
  Tok->HasMore();
  return Tok->LastTestPos();
}

void TzymCompiler::Require(TTokenType kind, const char16_t* text) {
  if (!Tok->Accept(kind)) Stop(CurPos(), text);
}

void TzymCompiler::ExpectSemicolon() { Require(ttSEMI, u"\";\" expected."); }

bool TzymCompiler::SimplifyEnabled() const { return Options.Optimize && !Msgs->ErrorsFound(); }

TzymCompiler::TNesting::TNesting(TzymCompiler& c, int32_t levels) : c_(c) {
  for (int32_t i = 0; i < levels; ++i) Deeper();
}

void TzymCompiler::TNesting::Deeper() {
  ++levels_;
  if (++c_.nesting_ > kMaxNesting) c_.StopFmt(c_.CurPos(), kNestingTooDeep, {kMaxNesting});
  // A thread with a small stack reaches its end before kMaxNesting levels.
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < c_.nativeStackLimit_) [[unlikely]]
    c_.StopFmt(c_.CurPos(), kNestingTooDeep, {c_.nesting_ - 1});
  // Every statement, expression and type enters a level: the time-out and
  // a cancel request are checked on every 1024th, so the clock and the
  // flag cost nothing noticeable (and without either, nothing is counted).
  if (c_.pollsSteps_ && (++c_.readerSteps_ & 1023) == 0) [[unlikely]] {
    if (c_.CompileCancel && c_.CompileCancel->load(std::memory_order_relaxed)) c_.Stop(c_.CurPos(), kCompileCancelled);
    if (c_.CompileTimeoutMs > 0 && std::chrono::steady_clock::now() > c_.CompileDeadline)
      c_.StopFmt(c_.CurPos(), kCompileTimedOut, {c_.CompileTimeoutMs});
  }
}

int32_t TzymCompiler::HeightOf(const TExprBase* node) const {
  if (!node) return 0;
  if (const int32_t height = node->TreeHeight()) return height;
  return node->SubExprTotal() == 0 ? 1 : kSmallHeight;
}

void TzymCompiler::NoteHeight(const Ref<TTypedExpr>& node, std::initializer_list<const TExprBase*> children,
                              const TScriptPos& pos) {
  int32_t height = 0;
  for (const TExprBase* child : children) height = std::max(height, HeightOf(child));
  ++height;
  if (height > kMaxExprHeight) StopFmt(pos, kExpressionTooComplex, {kMaxExprHeight});
  static_assert(kMaxExprHeight < 0xFFFF, "heights are kept in 16 bits");
  if (height > kSmallHeight) node->SetTreeHeight(uint16_t(height));
}

TStackAllocator* TzymCompiler::CurrentAllocator() const {
  // The main program's frame is the global area.
  return Program == MainProgram ? &MainProgram->GlobalCellAllocator : &Program->CellAllocator;
}

// ---------------------------------------------------------------- the compile entry

void TzymCompiler::BeginCompile(TzymMainProgram& prog, const TzymCompileSetup& setup) {
  ClearState();
  // The base types come from the system table; without one nothing can be
  // typed. That is a fault of the host, not of the script.
  ZYM_ASSERT(setup.SystemTable && prog.TypInteger, "zymCompiler");
  MainProgram = &prog;
  Program = &prog;
  Msgs = &prog.Msgs();
  Options = setup.Options;
  // A program whose navigation data was discarded gets new, empty ones.
  if (Options.SymbolDictionary) {
    if (!prog.SymbolDictionary()) prog.SetSymbolDictionary(std::make_shared<TzymSymbolDictionary>());
    Dict = prog.SymbolDictionary();
  }
  if (Options.ContextMap) {
    if (!prog.ContextMap()) prog.SetContextMap(std::make_shared<TzymSourceContextMap>());
    ContextMap = prog.ContextMap();
  }
  HintsLevel = Options.HintsDisabled ? hlDisabled : setup.HintsLevel;
  Msgs->SetHintsLevel(HintsLevel);
  Msgs->SetWarningsDisabled(Options.WarningsDisabled);
  HostUnits = setup.Units;
  SystemScope = setup.SystemTable;
  SystemOperators = setup.SystemOperators;
  FileSystem = setup.FileSystem;
  ScriptPaths = setup.ScriptPaths;
  MaxSourceSize = setup.MaxSourceSize;
  RegisterCode = setup.RegisterCode;
  CompileTimeoutMs = setup.CompileTimeoutMs;
  CompileCancel = setup.Cancel;
  pollsSteps_ = CompileTimeoutMs > 0 || CompileCancel;
  if (CompileTimeoutMs > 0)
    CompileDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CompileTimeoutMs);
  OnNeedUnit = setup.OnNeedUnit;
  CompileAbs = setup.CompileAbs;
  prog.Compiler = this;
  nativeStackLimit_ = xplatform::NativeStackLimit(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)),
                                                 size_t(prog.StackLimits.NativeStackBudget));
  CompileExecution = Ref<TzymCompilerExecution>::Adopt(new TzymCompilerExecution(this, Msgs));
  CompileExecution->ActiveProgram = &prog;
  OnInclude = setup.OnInclude;
  OnResource = setup.OnResource;
  Filter = setup.Filter;
}

Ref<TzymMainProgram> TzymCompiler::Compile(const UnicodeString& source, const TzymCompileSetup& setup) {
  auto prog = MakeRef<TzymMainProgram>(setup.SystemTable, setup.ResultType, setup.StackParameters);
  BeginCompile(*prog, setup);
  try {
    UnicodeString text = setup.Filter ? setup.Filter(source) : source;
    TSourceFile* file = prog->SourceFiles().Add(UnicodeString(kMainModuleName), text);
    Ref<TProgramExpr> block = ParseSourceFile(file, skMain);
    prog->MainBlock = block ? std::move(block) : Ref<TProgramExpr>(MakeRef<TNullExpr>(NullPos));
    HintUnusedVariables(prog->BaseTable.get());
    HintUnusedPrivateMembers();
    prog->BaseTable->VerifySymbols(*Msgs);
    for (int32_t i = 0; i < prog->UnitMainList().Count(); ++i) prog->UnitMainList().Items(i)->VerifyComplete(*Msgs);
    AssembleUnitBlocks();
    // No language extension gives an environment; runs start without one.
    prog->InitialLocalizer = setup.Localizer;
  } catch (const ECompileError&) {
    // Its message is recorded already.
  } catch (const ECompileException& e) {
    Msgs->AddError(e.Pos(), e.Message());
  } catch (const Exception& e) {
    Msgs->AddError(NullPos, e.Message());
  } catch (const std::bad_alloc&) {
    Msgs->AddError(NullPos, u"Out of memory");
  } catch (const std::exception& e) {
    Msgs->AddError(NullPos, UnicodeString::FromUtf8(e.what()));
  }
  prog->SetSourceLineCount(LinesRead);
  prog->Compiler = nullptr;
  // The cached nodes and heights refer into the program's tables and trees;
  // they go before the program can.
  ClearState();
  return prog;
}

void TzymCompiler::ReadMainSource(TSourceFile& file) {
  Ref<TProgramExpr> block = ParseSourceFile(&file, skMain);
  if (block) MainProgram->MainBlock = std::move(block);
  HintUnusedVariables(MainProgram->BaseTable.get());
  HintUnusedPrivateMembers();
  MainProgram->BaseTable->VerifySymbols(*Msgs);
  // As in Compile: the units' routines must be complete too, and their
  // initializations and finalizations run around the main block.
  TUnitMainSymbolList& units = MainProgram->UnitMainList();
  for (int32_t i = 0; i < units.Count(); ++i) units.Items(i)->VerifyComplete(*Msgs);
  AssembleUnitBlocks();
}

void TzymCompiler::ReadIntoSource(TSourceFile& file) {
  SourceSection = ssScript;
  Ref<TProgramExpr> block = ParseSourceFile(&file, skRecompile);
  if (block) MainProgram->MainBlock = std::move(block);
  MainProgram->BaseTable->VerifySymbols(*Msgs);
}

void TzymCompiler::CompileInto(TzymMainProgram& prog, const UnicodeString& source, const TzymCompileSetup& setup) {
  Ref<TzymMainProgram> keep(&prog);
  BeginCompile(prog, setup);
  try {
    UnicodeString text = setup.Filter ? setup.Filter(source) : source;
    TSourceFile* file = prog.SourceFiles().Find(kMainModuleName);
    if (file)
      file->Code = text;
    else
      file = prog.SourceFiles().Add(UnicodeString(kMainModuleName), text);
    SourceSection = ssScript;
    Ref<TProgramExpr> block = ParseSourceFile(file, skRecompile);
    prog.MainBlock = block ? std::move(block) : Ref<TProgramExpr>(MakeRef<TNullExpr>(NullPos));
    prog.BaseTable->VerifySymbols(*Msgs);
  } catch (const ECompileError&) {
    // Its message is recorded already.
  } catch (const Exception& e) {
    // A fault raised with a position counts like any other here: the
    // position may point into text that was replaced.
    Msgs->AddError(NullPos, e.Message());
  } catch (const std::bad_alloc&) {
    Msgs->AddError(NullPos, u"Out of memory");
  } catch (const std::exception& e) {
    Msgs->AddError(NullPos, UnicodeString::FromUtf8(e.what()));
  }
  prog.Compiler = nullptr;
  ClearState();
}

// ---------------------------------------------------------------- source files

// Restores the reader's tokenizer and section when a source file ends,
// also when an error unwinds it.
class TSourceScope {
 public:
  TSourceScope(TzymCompiler& c, std::unique_ptr<TTokenizer> tok)
      : c_(c), savedTok_(c.Tok), savedSection_(c.SourceSection), tok_(std::move(tok)) {
    c_.Tok = tok_.get();
  }
  ~TSourceScope() {
    c_.Tok = savedTok_;
    c_.SourceSection = savedSection_;
  }
  TSourceScope(const TSourceScope&) = delete;
  TSourceScope& operator=(const TSourceScope&) = delete;
  // Hands the tokenizer over to a waiting unit implementation.
  std::unique_ptr<TTokenizer> KeepTokenizer() { return std::move(tok_); }

 private:
  TzymCompiler& c_;
  TTokenizer* savedTok_;
  TzymSourceSection savedSection_;
  std::unique_ptr<TTokenizer> tok_;
};

namespace {

// Lines of the text the tokenizer read: the text always ends with one
// appended line break, which is not a line of the script.
int32_t LineCount(const UnicodeString& code) {
  int32_t lines = 1;
  for (char16_t c : code.view())
    if (c == u'\n') ++lines;
  return lines;
}

}  // namespace

// Makes a table the program's current scope until the end of a source.
class TSourceTableScope {
 public:
  TSourceTableScope(TzymProgram& prog, TSymbolTable* table) : prog_(table ? &prog : nullptr) {
    if (prog_) prog_->EnterSubTable(table);
  }
  ~TSourceTableScope() {
    if (prog_) prog_->LeaveSubTable();
  }
  TSourceTableScope(const TSourceTableScope&) = delete;
  TSourceTableScope& operator=(const TSourceTableScope&) = delete;

 private:
  TzymProgram* prog_;
};

Ref<TProgramExpr> TzymCompiler::ParseSourceFile(TSourceFile* file, TzymSourceKind kind) {
  try {
    return ReadSourceFile(file, kind);
  } catch (const ETokenConvertError& e) {
    // A literal the conversion refused stops like the tokenizer's own
    // stops, where the scan stood.
    Msgs->AddErrorStop(e.Pos(), e.Message());
  }
}

void TzymCompiler::CheckSourceSize(const UnicodeString& name, const UnicodeString& text, const TScriptPos& pos) {
  if (MaxSourceSize > 0 && text.Length() > MaxSourceSize) Msgs->AddErrorStop(pos, SourceTooLargeMessage(name, MaxSourceSize));
}

Ref<TProgramExpr> TzymCompiler::ReadSourceFile(TSourceFile* file, TzymSourceKind kind) {
  if (kind == skMain || kind == skRecompile) CheckSourceSize(file->FileName, file->Code, TScriptPos(file, 1, 1));
  TSourceScope scope(*this, Rules->NewTokenizer(Msgs));
  try {
    return ReadOpenedSource(file, kind, scope);
  } catch (const std::bad_alloc&) {
    // Out of memory stops where the scan stood; what the unwinding freed
    // leaves room to record it.
    Msgs->AddErrorStop(Tok->ScanPos(), kOutOfMemory);
  }
}

void TzymCompiler::EndRegionNow(TzymSourceContext* region, TScriptPos end, TTokenType token) {
  TzymSourceContext* current = ContextMap->Current();
  if (current == region || (token != ttNone && token != region->Token)) {
    ContextMap->EndContext(end, token);
    return;
  }
  // Only included files' regions may stand between.
  TzymSourceContext* top = current;
  for (; top && top->Parent != region; top = top->Parent)
    if (top->Token != ttSWITCH) return;
  if (!top || top->Token != ttSWITCH) return;
  for (const auto& [included, directive] : includeRegions_)
    if (included == top && end.SourceFile != region->StartPos.SourceFile) end = directive;
  ContextMap->EndEnclosing(region, end);
}

void TzymCompiler::EndRegionsThrough(TzymSourceContext* region, const TScriptPos& end) {
  if (!ContextMap || !region) return;
  // Only a region still open is ended, with those opened inside it.
  bool open = false;
  for (TzymSourceContext* c = ContextMap->Current(); c && !open; c = c->Parent) open = c == region;
  if (!open) return;
  while (ContextMap->Current() != region->Parent) ContextMap->EndContext(end);
}

Ref<TProgramExpr> TzymCompiler::ReadOpenedSource(TSourceFile* file, TzymSourceKind kind, TSourceScope& scope) {
  Tok->OpenSource(file);
  InstallSwitchHooks(*Tok);
  // The file's region; what it opens inside ends with it.
  const TScriptPos start = Tok->ScanPos();
  TzymSourceContext* fileContext = nullptr;
  if (ContextMap) [[unlikely]]
    fileContext = ContextMap->BeginContext(start, nullptr,
                                           kind == skMain ? ttPROGRAM : kind == skUnitSource ? ttUNIT : ttNone);
  auto endFileContext = [&] {
    if (!fileContext) return;
    EndRegionsThrough(fileContext, Tok->ScanPos());
    fileContext = nullptr;
  };
  // A stop error ends the file's open regions where the scan stood, so
  // that the map stays whole and the including file's regions go on.
  struct TRegionsOnStop {
    TzymCompiler& c;
    TzymSourceContext*& region;
    int pending = std::uncaught_exceptions();
    ~TRegionsOnStop() {
      if (region && std::uncaught_exceptions() > pending) c.EndRegionsThrough(region, c.Tok->ScanPos());
    }
  } regionsOnStop{*this, fileContext};
  // The main source shares the program's defined symbols; a unit starts
  // with none of its own.
  if (kind == skUnitSource) {
    auto defines = MakeRef<TAutoStrings>();
    defines->Value().SetIgnoreDuplicates(true);
    Tok->SetDefines(std::move(defines));
  } else {
    Tok->SetDefines(MainProgram->DefinedSymbolsHolder());
  }

  bool asUnit = kind == skUnitSource;
  if (kind == skMain) {
    RegisterHostUnits();
    asUnit = Tok->NextIs(ttUNIT);
  }
  TSymbolTable* ownUnitTable = nullptr;
  if (asUnit) {
    SourceSection = ssHeader;
    if (fileContext) fileContext->Token = ttUNIT;
    ownUnitTable = ParseUnitHeader(file, fileContext);
  } else if (kind == skMain && Dict) [[unlikely]] {
    NoteImplicitUses(start);
  }
  TSourceTableScope unitScope(*Program, ownUnitTable);

  // A main source that is a unit is being read while its interface is, like
  // any other unit: a unit it uses cannot use it in turn, which would make
  // their tables parents of each other.
  if (ownUnitTable) UnitsBeingRead.push_back(CurrentUnit->Name());
  TTokenType end = ttNone;
  Ref<TProgramExpr> block = ParseRootBlock(TTokenTypes{}, end);
  if (ownUnitTable) UnitsBeingRead.pop_back();
  if (asUnit) {
    // A unit's top-level statements run before the main block.
    AppendToInitBlock(std::move(block));
    block.reset();
  }

  if (!Tok->ConditionalStack().empty())
    Error(Tok->ConditionalStack().back().Pos, u"Unbalanced conditional directive");
  bool deferred = false;
  if (end == ttIMPLEMENTATION) {
    if (kind != skUnitSource) {
      ParseImplementationPart();
      TTokenType rest;
      AppendToInitBlock(ParseRootBlock(TTokenTypes{}, rest));
    } else {
      // The regions of a unit whose implementation is read later wait with
      // it; the including file's region is current again.
      TzymSourceContext* parked = nullptr;
      if (fileContext) {
        parked = ContextMap->DetachCurrent();
        ContextMap->AttachCurrent(fileContext->Parent);
      }
      UnitContexts.push_back({scope.KeepTokenizer(), CurrentUnit, fileContext, parked});
      fileContext = nullptr;
      deferred = true;
    }
  }
  endFileContext();
  if (!deferred) LinesRead += LineCount(file->Code);
  if (kind == skMain) CompileDeferredImplementations();
  if (block && SimplifyEnabled()) {
    // The position is taken before the block moves: the order in which
    // arguments are evaluated is the compiler's.
    const TScriptPos pos = block->Position();
    block = FoldStatement(std::move(block), pos);
  }
  return block;
}

// ---------------------------------------------------------------- host units

void TzymCompiler::RegisterHostUnits() {
  auto considered = [this](IzymUnit* unit) {
    return !Options.ExplicitUnitUses || (unit->UnitFlags() & ufImplicitUse) != 0;
  };
  auto find = [this](std::u16string_view name) -> IzymUnit* {
    for (const Ref<IzymUnit>& u : HostUnits)
      if (SameTextFast(u->NameOfUnit().view(), name)) return u.get();
    return nullptr;
  };
  std::vector<IzymUnit*> pending;
  for (const Ref<IzymUnit>& u : HostUnits) {
    if (!considered(u.get())) continue;
    for (const UnicodeString& dep : u->RequiredUnits())
      if (!find(dep.view()))
        StopFmt(NullPos, u"Unit \"%s\" referenced in unit \"%s\" not found", {dep, u->NameOfUnit()});
    pending.push_back(u.get());
  }
  // Repeatedly take, in list order, the units whose dependencies are taken.
  std::vector<IzymUnit*> order;
  auto taken = [&order](IzymUnit* u) { return std::find(order.begin(), order.end(), u) != order.end(); };
  while (!pending.empty()) {
    bool progress = false;
    for (auto it = pending.begin(); it != pending.end();) {
      bool ready = true;
      for (const UnicodeString& dep : (*it)->RequiredUnits()) {
        IzymUnit* d = find(dep.view());
        if (d != *it && !taken(d)) {
          ready = false;
          break;
        }
      }
      if (ready) {
        order.push_back(*it);
        it = pending.erase(it);
        progress = true;
      } else {
        ++it;
      }
    }
    if (!progress) Stop(NullPos, u"Circular referencing units detected!");
  }
  TOperators* operators = SystemOperators;
  for (IzymUnit* unit : order) {
    Ref<TUnitSymbolTable> table = unit->BuildUnitTable(SystemScope, &MainProgram->UnitMainList(), operators);
    auto main = MakeRef<TUnitMainSymbol>(unit->NameOfUnit(), table.get());
    MainProgram->UnitMainList().Add(main.get());
    main->MakeVisibleIn(*MainProgram->BaseTable, true);
  }
}

// ---------------------------------------------------------------- the top level

Ref<TProgramExpr> TzymCompiler::ParseRootBlock(const TTokenTypes& ends, TTokenType& endToken) {
  endToken = ttNone;
  auto block = MakeRef<TBlockExpr>(CurPos(), Program->CurrentTable, CurrentAllocator());
  bool warnedUnreachable = false;
  bool jumped = false;
  for (;;) {
    if (!Tok->HasMore()) return block;
    if (TTokenType t = Tok->AcceptIn(ends)) {
      endToken = t;
      return block;
    }
    if (jumped && !warnedUnreachable) {
      Warning(CurPos(), u"Unreachable code");
      warnedUnreachable = true;
    }
    bool terminated = false;
    TTokenType ended = ttNone;
    const bool beginBlock = Tok->NextIs(ttBEGIN);
    Ref<TProgramExpr> stmt;
    try {
      stmt = ParseRootStatement(terminated, ended);
    } catch (const EDataSizeExceeded& e) {
      // Cells allocated past the limit (a huge array, then more data): the
      // allocators know no position, so the fault stops where reading is.
      Stop(CurPos(), e.Message());
    }
    if (stmt) {
      if (!jumped && stmt->Class().InheritsFrom(TNoResultExpr::StaticClass()) &&
          static_cast<TNoResultExpr&>(*stmt).IsFlowJump())
        jumped = true;
      block->AddStatement(std::move(stmt));
    }
    // "begin ... end." ends the script the Pascal way: what follows the dot
    // is not read.
    if (beginBlock && ends.Empty() && SourceSection == ssScript && Tok->Accept(ttDOT)) return block;
    if (ended != ttNone) {
      endToken = ended;
      return block;
    }
    if (terminated) continue;
    if (Tok->Accept(ttSEMI)) continue;
    if (!ends.Empty()) {
      if (TTokenType t = Tok->AcceptIn(ends)) {
        endToken = t;
        return block;
      }
      ExpectSemicolon();
    }
    if (Tok->HasMore()) ExpectSemicolon();
  }
}

Ref<TProgramExpr> TzymCompiler::ParseRootStatement(bool& terminated, TTokenType& ended) {
  terminated = false;
  ended = ttNone;
  const TScriptPos pos = CurPos();
  static const TTokenTypes kDeclarationStarts{ttPROCEDURE, ttFUNCTION, ttCONSTRUCTOR,
                                              ttDESTRUCTOR, ttMETHOD,    ttCLASS,    ttOPERATOR};
  if (Tok->Accept(ttTYPE)) {
    // A unit's interface and implementation hold type sections; anywhere
    // else each "type" introduces one declaration.
    if ((SourceSection == ssInterface || SourceSection == ssImplementation) && Program == MainProgram) {
      ParseTypeSection();
      terminated = true;
    } else {
      ParseTypeDecl(true);
    }
    return nullptr;
  }
  if (Tok->NextIn({ttPROCEDURE, ttFUNCTION, ttCONSTRUCTOR, ttDESTRUCTOR, ttMETHOD, ttCLASS}) &&
      ParseRoutineDeclaration(pos))
    return nullptr;
  if (Tok->Accept(ttOPERATOR)) {
    ParseOperatorDecl();
    return nullptr;
  }
  if (TTokenType t = Tok->NextIn(kDeclarationStarts)) {
    // Routine, class and operator declarations come with the readers
    // of those constructs; until then they stop here.
    Stop(pos, Format(u"\"%s\" declarations are not supported yet", {UnicodeString(TokenDisplayText(t))}));
  }
  if (Tok->Accept(ttIMPLEMENTATION)) {
    if (SourceSection != ssInterface) {
      ErrorFmt(pos, u"Unexpected section declaration \"%s\"", {UnicodeString(TokenDisplayText(ttIMPLEMENTATION))});
      return nullptr;
    }
    SourceSection = ssImplementation;
    ended = ttIMPLEMENTATION;
    // The interface's region ends at the keyword, the implementation's
    // begins there; the unit is implemented from here on.
    if (ContextMap) [[unlikely]] {
      ContextMap->EndContext(pos, ttINTERFACE);
      ContextMap->BeginContext(pos, CurrentUnit, ttIMPLEMENTATION);
    }
    NoteSymbol(CurrentUnit, pos, {ukImplementation, ukImplicit});
    return nullptr;
  }
  if (Tok->Accept(ttEND)) {
    if (SourceSection != ssImplementation) {
      Error(pos, u"Unexpected END");
      return nullptr;
    }
    if (!Tok->Accept(ttDOT)) Error(CurPos(), u"Dot \".\" expected");
    SourceSection = ssEnded;
    ended = ttEND;
    return nullptr;
  }
  if (Tok->Accept(ttUSES)) {
    ParseUses();
    return nullptr;
  }
  if (Tok->Accept(ttVAR)) return ParseVarDecl();
  // In a unit's interface and implementation a const or resourcestring
  // section goes on while names follow.
  auto inSection = [this] {
    return (SourceSection == ssInterface || SourceSection == ssImplementation) && Program == MainProgram &&
           Tok->NextIsName();
  };
  if (Tok->Accept(ttCONST)) {
    do {
      ParseConstDecl();
      ExpectSemicolon();
    } while (inSection());
    terminated = true;
    return nullptr;
  }
  if (Tok->Accept(ttRESOURCESTRING)) {
    do {
      ParseResourceStringDecl();
      ExpectSemicolon();
    } while (inSection());
    terminated = true;
    return nullptr;
  }
  if (Program == MainProgram && SourceSection != ssScript && SourceSection != ssInitialization &&
      SourceSection != ssFinalization)
    Error(pos, u"Unexpected statement");
  // A top-level begin ... end is a block statement like any other.
  return ParseBlockOrStatement();
}

}  // namespace zym
