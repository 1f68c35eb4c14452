// Units: the unit header, the implementation part with its initialization
// and finalization sections, uses clauses, and finding a unit among the
// host units, through the host's hook or on the script paths.
#include <algorithm>

#include "zym/compiler/compiler.h"
#include "zym/compiler/file_system.h"
#include "zym/compiler/name_set.h"
#include "zym/exec/flow_exprs.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// A unit compiled from source text: its table is the one the compiler
// filled.
class TCompiledSourceUnit final : public IzymUnit {
  ZYM_CLASS(TCompiledSourceUnit, IzymUnit)
 public:
  TCompiledSourceUnit(UnicodeString name, TUnitSymbolTable* table) : name_(std::move(name)), table_(table) {}
  UnicodeString NameOfUnit() override { return name_; }
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable*, TUnitMainSymbolList*, TOperators*) override {
    return table_;
  }
  std::vector<UnicodeString> RequiredUnits() override { return {}; }
  TzymUnitFlags UnitFlags() override { return ufOwnsSymbolTable; }

 private:
  UnicodeString name_;
  Ref<TUnitSymbolTable> table_;
};

// Makes a table the program's current scope while a unit part is read.
class TUnitTableScope {
 public:
  TUnitTableScope(TzymProgram& prog, TSymbolTable* table) : prog_(prog) { prog_.EnterSubTable(table); }
  ~TUnitTableScope() { prog_.LeaveSubTable(); }
  TUnitTableScope(const TUnitTableScope&) = delete;
  TUnitTableScope& operator=(const TUnitTableScope&) = delete;

 private:
  TzymProgram& prog_;
};

bool HasStatements(const TProgramExpr* block) {
  if (!block) return false;
  if (block->Class().InheritsFrom(TBlockExprBase::StaticClass()))
    return static_cast<const TBlockExprBase*>(block)->Count() > 0;
  return !IsExactly<TNullExpr>(*block);
}

}  // namespace

void TzymCompiler::AppendToInitBlock(Ref<TProgramExpr> block) {
  if (HasStatements(block.get())) MainProgram->InitBlock->AddStatement(std::move(block));
}

Ref<TUnitMainSymbol> TzymCompiler::NewSourceUnit(const UnicodeString& name) {
  auto table = MakeRef<TUnitSymbolTable>(nullptr, &MainProgram->GlobalCellAllocator);
  // The system units are seen from every unit, in this order.
  for (const char16_t* system : {u"System", u"Internal", u"Default"})
    if (TUnitMainSymbol* unit = MainProgram->UnitMainList().Find(system)) unit->MakeVisibleIn(*table, true);
  HostUnits.push_back(Ref<IzymUnit>::Adopt(new TCompiledSourceUnit(name, table.get())));
  return MakeRef<TUnitMainSymbol>(name, table.get());
}

TSymbolTable* TzymCompiler::ParseUnitHeader(TSourceFile* file, TzymSourceContext* fileRegion) {
  Require(ttUNIT, u"\"unit\" expected");
  const TScriptPos namePos = CurPos();
  if (!Tok->NextIsName()) Stop(namePos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  while (Tok->Accept(ttDOT)) {
    if (!Tok->NextIsName()) Stop(CurPos(), u"Name expected");
    name += u".";
    name += Tok->CurrentToken()->TokenText;
    Tok->DropToken();
  }
  TSymbolTable* entered = nullptr;
  if (!CurrentUnit) {
    // The main source is a unit: it gets its unit here.
    Ref<TUnitMainSymbol> unit = NewSourceUnit(name);
    MainProgram->UnitMainList().Add(unit.get());
    CurrentUnit = unit.get();
    entered = unit->Table();
  }
  if (!SameTextFast(name.view(), file->FileName.view())) Warning(namePos, u"Unit name does not match file name");
  if (fileRegion && !fileRegion->Symbol()) fileRegion->SetSymbol(CurrentUnit);
  if (Dict) [[unlikely]]
    NoteUnitHeader(namePos);
  ExpectSemicolon();
  SourceSection = Tok->Accept(ttINTERFACE) ? ssInterface : ssScript;
  if (SourceSection == ssInterface) BeginRegion(Tok->LastTestPos(), CurrentUnit, ttINTERFACE);
  return entered;
}

void TzymCompiler::NoteUnitHeader(const TScriptPos& namePos) {
  Dict->AddPosition(CurrentUnit, namePos, {ukDeclaration});
  // The units every unit sees without naming them are used at its name.
  for (const char16_t* system : {u"System", u"Internal", u"Default"})
    if (TUnitMainSymbol* unit = MainProgram->UnitMainList().Find(system); unit && unit != CurrentUnit)
      Dict->AddPosition(unit, namePos, {ukReference, ukImplicit});
}

void TzymCompiler::NoteImplicitUses(const TScriptPos& pos) {
  TUnitMainSymbolList& units = MainProgram->UnitMainList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    auto* seen = static_cast<TUnitSymbol*>(
        MainProgram->BaseTable->LookupHere(units.Items(i)->Name().view(), &TUnitSymbol::StaticClass()));
    if (seen && seen->Implicit()) Dict->AddPosition(units.Items(i), pos, {ukReference, ukImplicit});
  }
}

void TzymCompiler::ParseImplementationPart() {
  std::unique_ptr<TUnitTableScope> scope;
  if (CurrentUnit) {
    auto impl = MakeRef<TUnitImplementationTable>(CurrentUnit);
    scope = std::make_unique<TUnitTableScope>(*Program, impl.get());
  }
  TTokenType end;
  AppendToInitBlock(ParseRootBlock({ttINITIALIZATION, ttFINALIZATION}, end));
  bool sections = false;
  // Each section's region runs from its keyword to the next one or "end".
  if (end == ttINITIALIZATION) {
    sections = true;
    SourceSection = ssInitialization;
    TzymSourceContext* region = BeginRegion(Tok->LastTestPos(), CurrentUnit, ttINITIALIZATION);
    Ref<TProgramExpr> init = ParseRootBlock({ttFINALIZATION, ttEND}, end);
    EndRegion(region, Tok->LastTestPos(), ttINITIALIZATION);
    if (CurrentUnit && HasStatements(init.get())) CurrentUnit->SetInitializationExpr(init.get());
  }
  if (end == ttFINALIZATION) {
    sections = true;
    SourceSection = ssFinalization;
    TzymSourceContext* region = BeginRegion(Tok->LastTestPos(), CurrentUnit, ttFINALIZATION);
    Ref<TProgramExpr> fin = ParseRootBlock({ttEND}, end);
    EndRegion(region, Tok->LastTestPos(), ttFINALIZATION);
    if (CurrentUnit && HasStatements(fin.get())) CurrentUnit->SetFinalizationExpr(fin.get());
  }
  // The end of the sections closes the unit like the end of a plain
  // implementation: with a dot.
  if (sections && end == ttEND) {
    if (!Tok->Accept(ttDOT)) Error(CurPos(), u"Dot \".\" expected");
    SourceSection = ssEnded;
  }
}

void TzymCompiler::CompileDeferredImplementations() {
  while (!UnitContexts.empty()) {
    TUnitContext context = std::move(UnitContexts.back());
    UnitContexts.pop_back();
    TTokenizer* savedTok = Tok;
    TUnitMainSymbol* savedUnit = CurrentUnit;
    const TzymSourceSection savedSection = SourceSection;
    Tok = context.Tokenizer.get();
    CurrentUnit = context.Unit;
    SourceSection = ssImplementation;
    // The unit's regions go on where they were parked; they end after its
    // implementation part, and the regions current before come back.
    TzymSourceContext* savedRegion = nullptr;
    if (context.FileRegion) {
      savedRegion = ContextMap->DetachCurrent();
      ContextMap->AttachCurrent(context.Parked);
    }
    auto endRegions = [&] {
      if (!context.FileRegion) return;
      EndRegionsThrough(context.FileRegion, Tok->ScanPos());
      ContextMap->DetachCurrent();
      ContextMap->AttachCurrent(savedRegion);
    };
    try {
      ParseImplementationPart();
    } catch (...) {
      endRegions();
      Tok = savedTok;
      CurrentUnit = savedUnit;
      SourceSection = savedSection;
      throw;
    }
    endRegions();
    if (TSourceFile* file = Tok->CurrentSourceFile()) LinesRead += int32_t(std::count(file->Code.view().begin(), file->Code.view().end(), u'\n')) + 1;
    Tok = savedTok;
    CurrentUnit = savedUnit;
    SourceSection = savedSection;
  }
}

void TzymCompiler::AssembleUnitBlocks() {
  TUnitMainSymbolList& units = MainProgram->UnitMainList();
  for (int32_t i = 0; i < units.Count(); ++i)
    if (TRefCountedObject* init = units.Items(i)->InitializationExpr())
      MainProgram->InitBlock->AddStatement(Ref<TProgramExpr>(static_cast<TProgramExpr*>(init)));
  for (int32_t i = units.Count(); i-- > 0;) {
    TRefCountedObject* fin = units.Items(i)->FinalizationExpr();
    if (!fin) continue;
    if (!MainProgram->FinalBlock) MainProgram->FinalBlock = MakeRef<TBlockFinalExpr>(NullPos);
    MainProgram->FinalBlock->AddStatement(Ref<TProgramExpr>(static_cast<TProgramExpr*>(fin)));
  }
}

void TzymCompiler::ParseUses() {
  std::vector<UnicodeString> names;
  std::vector<TScriptPos> positions;
  // The clause's region covers "uses" and the names; the units it reads
  // have regions of their own beside it.
  TzymSourceContext* region = BeginRegion(Tok->LastTestPos(), nullptr, ttUSES);
  ParseNameList(names, positions, nlDotted);
  if (region) EndRegion(region, CurPos(), ttUSES);
  TSymbolTable* receiving = Program->CurrentTable;
  if (CurrentUnit && SourceSection == ssInterface) receiving = CurrentUnit->Table();
  // Behind the interface in an implementation part, first elsewhere.
  const int32_t place = SourceSection == ssImplementation ? 1 : 0;
  TNameSet listed;
  for (size_t i = 0; i < names.size(); ++i) {
    const UnicodeString& name = names[i];
    if (SourceSection == ssImplementation && CurrentUnit &&
        CurrentUnit->Table()->LookupHere(name.view(), &TUnitSymbol::StaticClass()))
      Msgs->AddHintFmt(positions[i], u"Unit \"%s\" already declared in interface section", {name}, hlNormal);
    if (!listed.Add(name.view())) Msgs->AddHintFmt(positions[i], u"Unit \"%s\" redeclared", {name}, hlNormal);
    TUnitMainSymbol* unit = nullptr;
    auto* known = static_cast<TUnitSymbol*>(receiving->LookupHere(name.view(), &TUnitSymbol::StaticClass()));
    if (known && known->MainSymbol())
      unit = known->MainSymbol();
    else
      unit = ResolveUnit(name, receiving);
    if (!unit) continue;
    NoteSymbol(unit, positions[i], {ukReference});
    // The units named last are searched first.
    receiving->DropParent(unit->Table());
    receiving->PutParentAt(std::min(place, receiving->ParentTotal()), unit->Table());
  }
}

TUnitMainSymbol* TzymCompiler::CompileUnitSource(const UnicodeString& name, const UnicodeString& text) {
  TSourceFile* file = MainProgram->SourceFiles().Add(name, text, skUnit);
  Ref<TUnitMainSymbol> unit = NewSourceUnit(name);
  TUnitMainSymbol* savedUnit = CurrentUnit;
  CurrentUnit = unit.get();
  UnitsBeingRead.push_back(name);
  try {
    TUnitTableScope scope(*Program, unit->Table());
    ParseSourceFile(file, skUnitSource);
  } catch (...) {
    UnitsBeingRead.pop_back();
    CurrentUnit = savedUnit;
    throw;
  }
  UnitsBeingRead.pop_back();
  CurrentUnit = savedUnit;
  // Listed after the units it uses, so that those initialise first.
  MainProgram->UnitMainList().Add(unit.get());
  return unit.get();
}

TUnitMainSymbol* TzymCompiler::ResolveUnit(const UnicodeString& name, TSymbolTable* receiving) {
  for (const UnicodeString& reading : UnitsBeingRead)
    if (SameTextFast(reading.view(), name.view())) Stop(Tok->LastTestPos(), u"Circular referencing units detected!");
  if (auto* known = static_cast<TUnitSymbol*>(receiving->LookupHere(name.view(), &TUnitSymbol::StaticClass())))
    if (known->MainSymbol()) return known->MainSymbol();

  IzymUnit* unit = nullptr;
  for (const Ref<IzymUnit>& u : HostUnits)
    if (SameTextFast(u->NameOfUnit().view(), name.view())) unit = u.get();
  TUnitMainSymbol* main = nullptr;
  if (!unit) {
    UnicodeString text;
    if (OnNeedUnit) {
      if (Ref<IzymUnit> given = OnNeedUnit(name, text)) {
        HostUnits.push_back(given);
        unit = given.get();
      }
    }
    if (!unit && text.IsEmpty()) {
      try {
        LoadConfinedFromScriptPaths(CompileFileSystem(), ScriptPaths, name + u".pas", text, MaxSourceSize);
      } catch (const EScriptPathError& e) {
        Stop(Tok->LastTestPos(), e.Message());
      } catch (const EStreamError& e) {
        Stop(Tok->LastTestPos(), e.Message());  // unreadable, too large, an encoding refused
      }
    }
    if (!unit && !text.IsEmpty()) {
      CheckSourceSize(name, text, Tok->LastTestPos());
      main = CompileUnitSource(name, text);
    }
  }
  if (!unit && !main) {
    if (!UnitsBeingRead.empty())
      ErrorFmt(Tok->LastTestPos(), u"Unit \"%s\" referenced in unit \"%s\" not found", {name, UnitsBeingRead.back()});
    else
      ErrorFmt(Tok->LastTestPos(), u"Unknown unit \"%s\"", {name});
    return nullptr;
  }
  if (unit) {
    UnitsBeingRead.push_back(unit->NameOfUnit());
    try {
      for (const UnicodeString& dep : unit->RequiredUnits()) ResolveUnit(dep, receiving);
    } catch (...) {
      UnitsBeingRead.pop_back();
      throw;
    }
    UnitsBeingRead.pop_back();
    main = MainProgram->UnitMainList().Find(unit->NameOfUnit().view());
    if (!main) {
      Ref<TUnitSymbolTable> table = unit->BuildUnitTable(SystemScope, &MainProgram->UnitMainList(), SystemOperators);
      auto fresh = MakeRef<TUnitMainSymbol>(unit->NameOfUnit(), table.get());
      MainProgram->UnitMainList().Add(fresh.get());
      main = fresh.get();
    }
  }
  main->MakeVisibleIn(*receiving, false);
  return main;
}

}  // namespace zym
