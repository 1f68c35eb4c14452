// The compiler: reads script source into a main program, its symbol tables
// and its statement trees.
//
// One TzymCompiler serves one engine and compiles one source at a time (it
// is not re-entrant). Compile makes the main program over the setup's
// system table and answers it, whatever the source holds. The readers are
// member functions spread over one file per concern: compiler.cpp (the
// driver and the top level), units.cpp (unit sources and uses clauses),
// declarations.cpp (var, const, resourcestring, the name checks), types.cpp
// (type declarations and the types written in the source), expressions.cpp (the expression grammar and operator
// resolution), names.cpp (names, member chains, casts), statements.cpp
// (statements and assignments), for_in.cpp (the for-in loops),
// typed_constants.cpp (array and record constants, anonymous record
// values), new_array.cpp (new T[...]), anonymous_routines.cpp (anonymous
// routines and lambdas), routines.cpp (procedure and function
// declarations, their bodies and contracts), classes.cpp (classes,
// interfaces, helpers, record members and Type.Method headers), members.cpp
// (members of objects and of Self, properties, inherited, new, attributes
// and the object operators), operator_decls.cpp (class operators and global
// operator overloads), assign_convert.cpp (the
// conversion of a value for an assignment), switches.cpp (the compiler
// switches and conditional compilation) and include_files.cpp (include
// files and include items). file_system.h is the compile-time file access,
// engine_operators.h the engine's operator registry for a system table.
//
// Failure model: a fault of the source is a positioned message. A recorded
// error lets reading go on with a substitute node; a stop error records its
// message and raises ECompileError, which unwinds the whole compilation and
// is swallowed by Compile. Readers hold every node they build in a Ref, so an
// unwinding error releases what was built. Nothing raises out of Compile.
#pragma once

#include <chrono>
#include <exception>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zym/compiler/compile_setup.h"
#include "zym/compiler/file_system.h"
#include "zym/compiler/overload_index.h"
#include "zym/exec/execution.h"
#include "zym/exec/expr_base.h"
#include "zym/exec/program.h"
#include "zym/lexer/pascal_rules.h"
#include "zym/lexer/tokenizer.h"
#include "zym/symbols/func_symbols.h"

#include "zym/symbols/context_map.h"
#include "zym/symbols/symbol_dictionary.h"

namespace zym {

class TSourceScope;

class TDataSymbol;
class TTypeSymbol;
class TSymbolTable;
class TOperatorSymbol;
class TCaseConditions;
class TBlockExpr;
class TBlockExprBase;
class TForExpr;
class TUnitSymbol;
class TUnitMainSymbol;
class IzymFileSystem;
class TFuncSymbol;
class TFuncExprBase;
enum TSpecialFunction : uint8_t;
class TEnumerationSymbol;
class TRecordSymbol;
enum TEnumerationSymbolStyle : uint8_t;
class TParamSymbol;
class TParamsSymbolTable;
class TSourceConditions;
class TClassSymbol;
class TMethodSymbol;
class TCompositeTypeSymbol;
class TPropertySymbol;
class TFieldSymbol;

// Where the reader stands in the source it reads.
enum TzymSourceSection : uint8_t {
  ssScript,
  ssHeader,
  ssInterface,
  ssImplementation,
  ssInitialization,
  ssFinalization,
  ssEnded
};

// Whether a way out of a loop has been seen.
enum TLoopExitable : uint8_t { leNotExitable, leBreak, leExit };

// Whether a name is read for writing (an assignment's target) or reading.
enum TzymAccessKind : uint8_t { akRead, akWrite };

// What a source file is read as.
enum TzymSourceKind : uint8_t { skMain = 0, skUnitSource = 1, skRecompile = 3 };

// Flags of ParseProcDecl.
enum TzymProcDeclFlag : uint8_t { pfClassMethod = 1, pfTypeMode = 2, pfAnonymous = 4 };

// Flags of ParseNameList.
enum TzymNameListFlag : uint8_t { nlDotted = 1, nlNoReservedCheck = 2, nlStrings = 4 };

class TzymCompiler {
 public:
  TzymCompiler();
  TzymCompiler(const TzymCompiler&) = delete;
  TzymCompiler& operator=(const TzymCompiler&) = delete;
  ~TzymCompiler();

  // Compiles `source` as the main script of a new program. Every fault of
  // the source ends up in the program's compile message list; nothing
  // raises for it.
  Ref<TzymMainProgram> Compile(const UnicodeString& source, const TzymCompileSetup& setup);
  // Compiles further source into `prog`, which keeps its symbols: the text
  // replaces the program's main source and its statements become the new
  // main block. Messages go to the program's list; nothing raises for
  // faults of the source.
  void CompileInto(TzymMainProgram& prog, const UnicodeString& source, const TzymCompileSetup& setup);

  // Statements, expressions, types and routines nested deeper than this
  // stop the compile: every level is native recursion in the reader and in
  // the nodes built.
  static constexpr int32_t kMaxNesting = 1000;
  // A chain of operators (x + x + ... + x) builds a tree as deep as the
  // chain is long; evaluating, folding and releasing it recurse that deep.
  static constexpr int32_t kMaxExprHeight = 4000;

  static constexpr const char16_t* kNestingTooDeep = u"Source nested too deeply (more than %d levels)";
  static constexpr const char16_t* kExpressionTooComplex = u"Expression too complex (more than %d nested operations)";
  static constexpr const char16_t* kOutOfMemory = u"Out of memory";
  static constexpr const char16_t* kCompileTimedOut = u"Compilation stopped after its time-out of %d ms";
  static constexpr const char16_t* kCompileCancelled = u"Compilation cancelled";

  // ---------------------------------------------------------------- the front door's backend (backend.cpp)

  // The steps of a compile driven by the engine's front door, which has
  // created the program and registered its main source: BeginRequest,
  // ReadMainSource or ReadIntoSource (which raise for faults the front
  // door reports), and always EndCompile.
  void BeginRequest(TzymMainProgram& prog, const TzymCompileSetup& setup) { BeginCompile(prog, setup); }
  void ReadMainSource(TSourceFile& file);
  void ReadIntoSource(TSourceFile& file);
  void EndCompile() { ClearState(); }

  // ---------------------------------------------------------------- driver (compiler.cpp)

  // Reads one source file; answers the block of its top-level statements.
  Ref<TProgramExpr> ParseSourceFile(TSourceFile* file, TzymSourceKind kind);
  Ref<TProgramExpr> ReadSourceFile(TSourceFile* file, TzymSourceKind kind);
  Ref<TProgramExpr> ReadOpenedSource(TSourceFile* file, TzymSourceKind kind, TSourceScope& scope);
  // Stops at `pos` when `text` (of the source `name`) is longer than the
  // configured limit.
  void CheckSourceSize(const UnicodeString& name, const UnicodeString& text, const TScriptPos& pos);
  // Declarations and statements until one of `ends` (consumed and reported
  // in `endToken`) or the end of the tokens.
  Ref<TProgramExpr> ParseRootBlock(const TTokenTypes& ends, TTokenType& endToken);
  // One top-level item; `terminated` tells whether it consumed its own ";".
  // `ended` reports the end of a unit's interface (ttIMPLEMENTATION) or of
  // the unit (ttEND).
  Ref<TProgramExpr> ParseRootStatement(bool& terminated, TTokenType& ended);
  // Consumes ";" or stops with "\";\" expected.".
  void ExpectSemicolon();
  // Fold only while optimising and no error was recorded.
  bool SimplifyEnabled() const;
  // Makes the configured units visible in the program's root table, each
  // after the units it depends on.
  void RegisterHostUnits();

  // ---------------------------------------------------------------- units (units.cpp)

  // "unit Name;" and an optional "interface". A main source that is a unit
  // gets its unit here; answers the table that was made current for it
  // (none when the unit existed already).
  TSymbolTable* ParseUnitHeader(TSourceFile* file, TzymSourceContext* fileRegion);
  // The dictionary's record of a unit's header (its name, and the units it
  // sees without naming them) and of the units a main program sees so.
  void NoteUnitHeader(const TScriptPos& namePos);
  void NoteImplicitUses(const TScriptPos& pos);
  // The implementation part and the initialization and finalization
  // sections of CurrentUnit.
  void ParseImplementationPart();
  void ParseUses();
  // Finds, compiles or builds the unit `name` and makes it visible in
  // `receiving`; none (after a message) when there is no such unit.
  TUnitMainSymbol* ResolveUnit(const UnicodeString& name, TSymbolTable* receiving);
  // The implementations of the units whose interfaces were read for the
  // main source, the last one first.
  void CompileDeferredImplementations();
  // Unit initializations before the main block in unit order,
  // finalizations after it in reverse order.
  void AssembleUnitBlocks();

  // ---------------------------------------------------------------- declarations (declarations.cpp)

  // A var declaration; answers its initialising assignment, or none.
  Ref<TProgramExpr> ParseVarDecl();
  void ParseConstDecl();
  // The value of a constant after "=": `type` is the declared type (none:
  // the value's), and becomes the constant's; answers its cells.
  TData ParseConstantValue(TTypeSymbol*& type);
  // typed_constants.cpp: the elements of an array constant up to `closing`
  // (its opening token consumed), each checked against `elementType` when
  // one is given.
  Ref<TTypedExpr> ReadArrayValue(TTokenType closing, TTypeSymbol* elementType);
  // "(Field: value; ...)": the cells of a record constant, the fields not
  // given keeping their defaults.
  TData ParseRecordConstant(TRecordSymbol* record);
  // A constant's value folded whatever the optimisation switch says, so
  // that a call of a pure routine alone (Sin(Pi / 2)) is a constant; kept
  // as it is after an error.
  Ref<TTypedExpr> FoldConstant(Ref<TTypedExpr> value, const TScriptPos& pos);
  // After "record" in an expression: an anonymous record type and its
  // value, built from the fields' initial values.
  Ref<TTypedExpr> ParseAnonymousRecord(const TScriptPos& pos);
  // A value for `type`: a nested array or record constant where
  // parentheses open one, else an expression.
  Ref<TTypedExpr> ReadElementValue(TTypeSymbol* type);
  void ParseResourceStringDecl();
  void ParseNameList(std::vector<UnicodeString>& names, std::vector<TScriptPos>& positions, uint8_t flags);
  static bool HiddenInEnclosingScope(TSymbolTable* table, std::u16string_view name);
  void CheckNewName(const UnicodeString& name, const TScriptPos& pos);
  void CheckReserved(const UnicodeString& name);
  TDataSymbol* NewDataSymbol(const UnicodeString& name, const TScriptPos& pos, TTypeSymbol* type);

  // ---------------------------------------------------------------- types (types.cpp)

  // Where a type is written. Exception handlers, class members and the
  // type a helper extends read like a variable's type.
  enum TTypeContext : uint8_t {
    tcDeclaration = 0,
    tcVariable = 1,
    tcConstant = 2,  // also a record field
    tcParameter = 4,  // also a property index
    tcResult = 5,
    tcOperator = 6,
    tcHandler = 7,
    tcMember = 8,
    tcHelper = 9
  };
  // One index range of a static array: its index type and bounds.
  struct TArrayRange {
    TTypeSymbol* IndexType = nullptr;
    int64_t Low = 0;
    int64_t High = 0;
  };

  // One "Name = type" after type; false (the name pushed back) when no "="
  // follows a name that is not the first of its section.
  bool ParseTypeDecl(bool first);
  // The declarations of a type section of a unit's interface or
  // implementation.
  void ParseTypeSection();
  // Any type written in the source. With a name, the type built carries it
  // (a type name becomes an alias of that name). Unknown names and
  // non-types are reported and Variant stands in.
  TTypeSymbol* ParseType(const UnicodeString& name = UnicodeString(), TTypeContext context = tcVariable);
  // A name, possibly unit-qualified; none after the error when it is
  // unknown. `pos` is the name's position.
  TSymbol* ParseTypeName(TScriptPos& pos);
  // After "array": index ranges, "of" and the element type.
  TTypeSymbol* ParseArrayType(const UnicodeString& name, TTypeContext context);
  // One range after "[" or ","; false when it is not a valid range.
  // Bounds are only checked while `checkBounds` is set.
  bool ParseArrayRange(TArrayRange& range, bool checkBounds);
  // After "(": the elements up to ")".
  TEnumerationSymbol* ParseEnumeration(const UnicodeString& name, TEnumerationSymbolStyle style);
  // After "record" (at `pos`): the members up to "end".
  TRecordSymbol* ParseRecordType(const UnicodeString& name, bool allowNonConstDefaults, const TScriptPos& pos);
  // One group of fields "a, b: type = default".
  void ParseRecordFields(TRecordSymbol* record, TzymVisibility visibility, bool allowNonConstDefaults);
  // A field's constant default value as cells of `type`.
  TData EvaluateDefault(const TScriptPos& pos, TTypeSymbol* type, Ref<TTypedExpr>& value);
  // After "class of": the class name.
  TTypeSymbol* ParseClassOf(const UnicodeString& name);
  // Hands a type built by the reader to the program's root table.
  TTypeSymbol* KeepType(Ref<TTypeSymbol> type);
  // After "." on a record data node, the field named by the current
  // token; none (nothing read) when the node is no record.
  Ref<TTypedExpr> ParseRecordField(const Ref<TTypedExpr>& node);
  // After "Enum.": the element's constant.
  Ref<TTypedExpr> ParseEnumerationMember(TEnumerationSymbol* enumeration, const TScriptPos& pos);
  // After "[" on a dynamic array data node: the indexes up to "]".
  Ref<TTypedExpr> ParseDynamicArrayIndexing(Ref<TTypedExpr> node, const TScriptPos& pos);

  // ---------------------------------------------------------------- expressions (expressions.cpp)

  Ref<TTypedExpr> ParseExpression(TTypeSymbol* expected);
  Ref<TTypedExpr> ParseAdditive(TTypeSymbol* expected, Ref<TTypedExpr> left = nullptr);
  Ref<TTypedExpr> ParseMultiplicative(TTypeSymbol* expected);
  Ref<TTypedExpr> ParseOperand(TzymAccessKind access, TTypeSymbol* expected);
  Ref<TTypedExpr> ParseNegation();
  Ref<TTypedExpr> ParseInTest(Ref<TTypedExpr> left, const TScriptPos& pos);
  Ref<TTypedExpr> ParseArrayLiteral(TTokenType closing, TTypeSymbol* expected);
  Ref<TTypedExpr> ParseLiteral();
  int32_t ParseCaseConditions(TCaseConditions& list, TTypedExpr* value);
  Ref<TTypedExpr> BuildOperatorExpr(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr>& left,
                                    Ref<TTypedExpr>& right);
  TOperatorSymbol* FindOperator(TTokenType token, TTypeSymbol* left, TTypeSymbol* right);
  // The folded form of `expr` when folding is on; a failure while folding
  // becomes an ECompileException at `pos`.
  Ref<TTypedExpr> Fold(Ref<TTypedExpr> expr, const TScriptPos& pos);
  Ref<TProgramExpr> FoldStatement(Ref<TProgramExpr> stmt, const TScriptPos& pos);
  // A constant of `type` (Variant when none) holding Null, for readers
  // that go on after an error.
  Ref<TTypedExpr> NullConstant(TTypeSymbol* type);
  // The type `@` expects when the context expects nothing: any routine.
  TTypeSymbol* AnyFuncType();

  // ---------------------------------------------------------------- names (names.cpp)

  // A name and its member chain. The answer is typed for values; a string
  // element store read for writing is answered as the statement itself.
  Ref<TProgramExpr> ParseName(TzymAccessKind access, TTypeSymbol* expected);
  Ref<TProgramExpr> ParseMemberChain(Ref<TTypedExpr> node, TzymAccessKind access, TTypeSymbol* expected);
  Ref<TTypedExpr> ParseTypeCast(const TScriptPos& pos, TTypeSymbol* type);
  // A call of the routine value `value` with the arguments that follow.
  Ref<TTypedExpr> CallRoutineValue(Ref<TTypedExpr> value, const TScriptPos& pos, TTypeSymbol* expected);
  // The variable node of `sym` for the current program (one shared node
  // per variable).
  Ref<TDataExpr> VarNode(TDataSymbol* sym);

  // ---------------------------------------------------------------- calls (calls.cpp)

  // A routine name read by ParseName: its call, or the routine as a value
  // when `expected` is a routine type it fits.
  Ref<TTypedExpr> ParseRoutineName(TFuncSymbol* routine, const TScriptPos& pos, TTypeSymbol* expected);
  // The arguments of `call` when "(" follows, overload resolution over
  // `candidates` (when more than one), then CheckArguments.
  Ref<TTypedExpr> ParseCall(Ref<TFuncExprBase> call, const std::vector<TFuncSymbol*>& candidates,
                            TTypeSymbol* expected);
  void ParseArguments(TFuncExprBase& call, const std::vector<TFuncSymbol*>& candidates,
                      std::vector<TScriptPos>& positions);
  // Defaults for missing arguments, conversions and the checks of every
  // argument; initialises the node when the program has no error.
  void CheckArguments(Ref<TFuncExprBase>& call, const std::vector<TScriptPos>& positions);
  // Switches `call` to the best candidate; false (after the error) when
  // none or several score best.
  bool ResolveOverload(Ref<TFuncExprBase>& call, const std::vector<TFuncSymbol*>& candidates,
                       const std::vector<TScriptPos>& positions);
  // Every routine of that name at the routine's nesting level in scope.
  void CollectCandidates(TFuncSymbol* routine, std::vector<TFuncSymbol*>& candidates);
  void WarnDeprecated(TFuncSymbol* routine, const TScriptPos& pos);
  // ---------------------------------------------------------------- classes (classes.cpp)

  // After "class" in a type declaration (`isStatic`, `isPartial`: written
  // in front of "class"): a forward declaration or the whole class.
  TTypeSymbol* ParseClassDecl(const UnicodeString& name, const TScriptPos& pos, bool isStatic, bool isPartial);
  // After "interface" (at `pos`) in a type declaration.
  TTypeSymbol* ParseInterfaceDecl(const UnicodeString& name, const TScriptPos& pos);
  // A method header inside a class (the keyword consumed).
  TMethodSymbol* ParseMethodDecl(const TScriptPos& pos, TCompositeTypeSymbol* owner, bool classMethod,
                                 TzymVisibility visibility, TRoutineKind kind);
  // After "helper" (`kind` the token before it: none, record, class or
  // interface): the helped type and the members.
  TTypeSymbol* ParseHelperDecl(const UnicodeString& name, TTokenType kind);
  // A member of a record that is no field, its first token `t` consumed.
  void ParseRecordMember(TRecordSymbol* record, TTokenType t, TzymVisibility visibility, const TScriptPos& at);
  // The member `name` of a helper that applies to `type`, or none.
  TSymbol* FindHelperMember(TTypeSymbol* type, std::u16string_view name);
  // The node of a field of the object or record `base`.
  Ref<TDataExpr> FieldNode(const TScriptPos& pos, Ref<TTypedExpr> base, TFieldSymbol* field);
  // After "Type" in a routine header: ".Method" and the rest of the header;
  // answers the method the body that follows implements.
  TMethodSymbol* ParseMethodImpl(TCompositeTypeSymbol* owner, TRoutineKind kind, bool classMethod);
  // `classLevel`: declared `class property`, so every accessor must be
  // reachable without an object (class variable, class constant or class
  // method).
  void ParseProperty(TCompositeTypeSymbol* owner, TzymVisibility visibility, bool classLevel = false);
  void CheckClassLevelAccessor(TSymbol* accessor, const TScriptPos& at, const char16_t* notStatic);
  void ParseClassFields(TClassSymbol* cls, TzymVisibility visibility);
  void ParseClassVar(TCompositeTypeSymbol* owner, TzymVisibility visibility);
  void ParseClassConst(TCompositeTypeSymbol* owner, TzymVisibility visibility);

  // `new` and its class (the keyword consumed): a construction through
  // the class's default constructor; `base`, when set, is the class the
  // constructed one must descend from.
  Ref<TTypedExpr> ParseNewObject(const TScriptPos& pos, TClassSymbol* base);
  // The attributes in front of a type declaration, queued; then handed to
  // the declared symbol, or reported when nothing takes them.
  void ParseAttributes();
  void AttachAttributes(TSymbol* symbol);
  void CheckDanglingAttributes();

  // ---------------------------------------------------------------- declared operators (operator_decls.cpp)

  // After "class operator" in a class.
  void ParseClassOperator(TClassSymbol* cls);
  // After "operator" at the top level: a global operator overload.
  void ParseOperatorDecl();
  // The call of a script operator's routine with both operands.
  Ref<TTypedExpr> BuildOperatorCall(TOperatorSymbol* op, const TScriptPos& pos, Ref<TTypedExpr>& left,
                                    Ref<TTypedExpr>& right);
  // `target op= value` (or `value in target`) through a class operator of
  // the target's class; none when the class has no such operator.
  Ref<TProgramExpr> BuildClassOperatorCall(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr> target,
                                           Ref<TTypedExpr> value);

  // ---------------------------------------------------------------- members of objects (members.cpp)

  // The class, meta-class or interface a node's type names, for member
  // access; none for other types.
  static TClassSymbol* ClassOfType(TTypeSymbol* t);
  // After "." on a node of a class, meta-class or interface type: the
  // member named by the current token. A property written with ":=" is
  // answered as the assignment statement.
  Ref<TProgramExpr> ParseObjectMember(Ref<TTypedExpr> node, TzymAccessKind access, TTypeSymbol* expected);
  // A member found by name inside a method: field, method or property of
  // Self (or of the class in a class method).
  Ref<TProgramExpr> ParseSelfMember(TSymbol* member, const TScriptPos& pos, TzymAccessKind access,
                                    TTypeSymbol* expected);
  // The Self argument of a helper's class method called on `base` (none
  // when the method takes no Self).
  Ref<TTypedExpr> HelperClassSelf(Ref<TTypedExpr> base, TMethodSymbol* method);
  // A method call on `base` with its arguments; `baseIsClassRef` when the
  // base is a class reference; `forceStatic` for inherited calls.
  Ref<TTypedExpr> ParseMethodCall(TMethodSymbol* method, Ref<TTypedExpr> base, const TScriptPos& pos,
                                  bool baseIsClassRef, bool forceStatic, TTypeSymbol* expected,
                                  TClassSymbol* constructed = nullptr);
  Ref<TProgramExpr> ParsePropertyAccess(TPropertySymbol* prop, Ref<TTypedExpr> base, const TScriptPos& pos,
                                        TzymAccessKind access, bool baseIsClassRef);
  Ref<TProgramExpr> ParseInherited(const TScriptPos& pos, TzymAccessKind access, TTypeSymbol* expected);
  // The Self of the method being compiled as a node; none outside methods.
  Ref<TTypedExpr> SelfNode();
  // The constant class reference of `cls`.
  Ref<TTypedExpr> ClassRefConstant(TClassSymbol* cls);
  // `TFoo(x)` on an object or class reference.
  Ref<TTypedExpr> ParseClassCast(const TScriptPos& pos, TClassSymbol* cls);
  // is, as, implements and the comparisons of objects, class references and
  // interfaces; none when neither operand is one.
  Ref<TTypedExpr> BuildObjectOperator(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr>& left,
                                      Ref<TTypedExpr>& right);

  // ---------------------------------------------------------------- special functions (intrinsics.cpp)

  // A call of a special function; its name, at `pos`, is consumed. A
  // typed node for functions with a result, else the statement.
  Ref<TProgramExpr> ParseSpecialFunction(const TScriptPos& pos, TSpecialFunction kind);
  // The compiler's any-type symbol: as the expected type it lets a bare
  // type name stand as an operand (a TTypeReferenceExpr).
  TTypeSymbol* AnyType();
  // Set while the expression of a conditional directive is read: Defined
  // and Declared then fold to constants.
  bool ReadingConditional = false;

  // ---------------------------------------------------------------- array methods (array_methods.cpp)

  // The pseudo-method `name` (at `pos`, consumed) of the array value
  // `array`, with its optional argument list.
  Ref<TProgramExpr> ParseArrayMethod(const UnicodeString& name, const TScriptPos& pos, Ref<TTypedExpr> array);
  // new_array.cpp: after "new", "T[len, ...]" (none, nothing consumed,
  // when no "[" follows the name).
  Ref<TTypedExpr> ParseNewArray(const TScriptPos& pos);
  // `left in array` for a dynamic array: whether IndexOf finds the value.
  Ref<TTypedExpr> ArrayMembership(Ref<TTypedExpr> left, Ref<TTypedExpr> array, const TScriptPos& pos);

  // ---------------------------------------------------------------- routines (routines.cpp)

  // A procedure or function declaration at the top level or among a
  // body's local declarations; false when none starts here.
  bool ParseRoutineDeclaration(const TScriptPos& pos);
  static TRoutineKind RoutineKindOf(TTokenType token);
  // The header; answers the routine symbol (the earlier declaration when
  // this one implements it). In type mode and for anonymous routines the
  // symbol is kept by the root table and added to no scope.
  TFuncSymbol* ParseProcDecl(TRoutineKind kind, const TScriptPos& pos, TParamsSymbolTable* known, uint8_t flags);
  // A routine type after "= procedure" or "= function": the parameters, the
  // result and "of object"; answers the type named `name`, kept by the root
  // table (the type declaration adds it to its table).
  TFuncSymbol* ParseRoutineType(const UnicodeString& name, TRoutineKind kind);
  void ParseParams(TFuncSymbol& routine, TParamsSymbolTable* known);
  void ParseResultType(TFuncSymbol& routine, TRoutineKind kind);
  void ParseExternalName(TFuncSymbol& routine);
  void ParseDeprecated(TFuncSymbol& routine);
  void CheckForwardKind(TRoutineKind earlier, TRoutineKind now);
  // The parameters are compared only when the implementation lists them.
  void CheckForwardSignature(TFuncSymbol& earlier, TFuncSymbol& now, bool compareParams);
  // Whether `routine`, found under `name`, was declared where an
  // implementation read now may implement it.
  bool DeclaredForwardHere(const UnicodeString& name, TFuncSymbol* routine);
  // Reading the top level of a unit's implementation, whose interface
  // routines it implements.
  bool InUnitImplementation() const;
  // Inside the body of the function `name` (or of a routine nested in it),
  // its Result: assigning to the function's name sets the result.
  TDataSymbol* FunctionNameResult(const UnicodeString& name);
  // The body, unless the routine is forward or external.
  void ParseProcBody(TFuncSymbol* routine);
  void ParseConditions(TFuncSymbol& routine, TSourceConditions& list, bool post);
  // "old" and an operand in a postcondition: the operand's value when the
  // routine was entered.
  Ref<TTypedExpr> ParseOldValue();
  Ref<TParamSymbol> CopyParam(TParamSymbol& p, const UnicodeString& name);
  // The cells of a constant value of `type`, evaluated now.
  TData ConstantData(Ref<TTypedExpr> value, TTypeSymbol* type, const TScriptPos& pos);

  // anonymous_routines.cpp: after "procedure" or "function" (`keyword`,
  // at `pos`) in an expression, the routine as a value.
  Ref<TTypedExpr> ParseAnonymousRoutine(TTokenType keyword, const TScriptPos& pos);
  // After "lambda": a head that may leave out what `expected` (a routine
  // type) gives, then "=> expression" or a body.
  Ref<TTypedExpr> ParseLambda(const TScriptPos& pos, TTypeSymbol* expected);
  Ref<TTypedExpr> AnonymousRoutineValue(TFuncSymbol* routine, const TScriptPos& pos);

  // ---------------------------------------------------------------- statements (statements.cpp)

  Ref<TProgramExpr> ParseStatement();
  Ref<TProgramExpr> ParseStatementList(const TTokenTypes& terminators, TTokenType& terminator);
  Ref<TProgramExpr> ParseBlockOrStatement();
  Ref<TProgramExpr> ParseAssignment(TTokenType token, const TScriptPos& pos, Ref<TDataExpr> target);
  Ref<TProgramExpr> BuildAssignment(const TScriptPos& pos, TTokenType token, Ref<TDataExpr> target,
                                    Ref<TTypedExpr> value);
  void EnterLoop(TProgramExpr* loop);
  void LeaveLoop();
  void MarkLoopExit(TLoopExitable kind);
  void CheckLoopVariable(TDataExpr* variable, const TScriptPos& pos);

  // ---------------------------------------------------------------- assignment conversion (assign_convert.cpp)

  // The value as a target of `targetType` takes it: Variant values get a
  // conversion node, Integer values for a Float target a Float constant or
  // conversion; an incompatible value is reported when `report` is set and
  // answered unchanged.
  Ref<TTypedExpr> ConvertForAssign(const TScriptPos& pos, TTypeSymbol* targetType, Ref<TTypedExpr> value,
                                   bool report);

  // ---------------------------------------------------------------- switches (switches.cpp, include_files.cpp)

  // Installs OnSwitchName and OnSwitchBody on a tokenizer of this compile.
  void InstallSwitchHooks(TTokenizer& tok);
  // True for a known switch name; an unknown one is reported and its text
  // up to the closing brace dropped.
  bool OnSwitchName(const UnicodeString& name);
  // Reads the parameters of a known switch and acts on them: true when
  // scanning goes on after the switch, false when the current token (an
  // injected literal or a ";") takes the switch's place.
  bool OnSwitchBody(const UnicodeString& name);
  // Skips source text to the end of a false conditional branch; true when
  // it stopped at an ELSE switch. `opening` is the branch's directive.
  bool SkipConditional(bool elseAllowed, const TScriptPos& opening);
  // The include directives; `index` is the switch's, `pos` its position.
  bool ReadIncludeSwitch(int32_t index, const TScriptPos& pos);
  bool ReadIncludeItem(const TScriptPos& pos);
  // The text of an include file: the host's OnInclude first, then the
  // script paths; a file found nowhere stops the compile.
  UnicodeString IncludeText(const UnicodeString& name);
  // The configured compile-time file system, or the operating system's.
  IzymFileSystem& CompileFileSystem();

  // ---------------------------------------------------------------- per-compile state

  Ref<TPascalTokenizerStateRules> Rules;
  TTokenizer* Tok = nullptr;
  TzymMainProgram* MainProgram = nullptr;
  TzymProgram* Program = nullptr;
  TzymCompileMessageList* Msgs = nullptr;
  // The program's dictionary and context map while the compile fills
  // them; none when it does not.
  TzymSymbolDictionary* Dict = nullptr;
  TzymSourceContextMap* ContextMap = nullptr;
  TzymCompileOptions Options;
  TzymHintsLevel HintsLevel = hlNormal;
  std::vector<Ref<IzymUnit>> HostUnits;
  TSystemSymbolTable* SystemScope = nullptr;
  TOperators* SystemOperators = nullptr;
  TzymSourceSection SourceSection = ssScript;
  Ref<TzymCompilerExecution> CompileExecution;
  int32_t LinesRead = 0;
  TUnitMainSymbol* CurrentUnit = nullptr;
  // Units whose uses clauses are being resolved, to detect cycles.
  std::vector<UnicodeString> UnitsBeingRead;
  // Units whose interface was read and whose implementation waits, with
  // the tokenizer standing after "implementation".
  struct TUnitContext {
    std::unique_ptr<TTokenizer> Tokenizer;
    TUnitMainSymbol* Unit;
    // The unit's region of the context map, and the region that was
    // current when its reading stopped; both none without a map.
    TzymSourceContext* FileRegion = nullptr;
    TzymSourceContext* Parked = nullptr;
  };
  std::vector<TUnitContext> UnitContexts;
  // Where unit sources are found.
  IzymFileSystem* FileSystem = nullptr;
  std::vector<UnicodeString> ScriptPaths;
  int32_t MaxSourceSize = 0;  // characters of one source; 0 or less: no limit
  bool RegisterCode = true;   // lower routine bodies to register code
  // The compile's time-out: its length and when it ends (0: none).
  int32_t CompileTimeoutMs = 0;
  std::chrono::steady_clock::time_point CompileDeadline;
  // Another thread's request to stop; none: the compile is not cancelled.
  const std::atomic<bool>* CompileCancel = nullptr;
  std::function<Ref<IzymUnit>(const UnicodeString& name, UnicodeString& text)> OnNeedUnit;
  // The configuration's hooks the switches call.
  std::function<bool(const UnicodeString& name, UnicodeString& text)> OnInclude;
  std::function<void(TzymCompiler& compiler, const UnicodeString& name)> OnResource;
  std::function<UnicodeString(const UnicodeString&)> Filter;
  // Abs of the types without a built-in node (the setup's).
  std::function<Ref<TTypedExpr>(Ref<TTypedExpr> argument)> CompileAbs;

 private:
  // Messages at a position.
  [[noreturn]] void Stop(const TScriptPos& pos, const UnicodeString& text);
  [[noreturn]] void StopFmt(const TScriptPos& pos, std::u16string_view fmt, std::initializer_list<FormatArg> args);
  void Error(const TScriptPos& pos, const UnicodeString& text);
  void ErrorFmt(const TScriptPos& pos, std::u16string_view fmt, std::initializer_list<FormatArg> args);
  void Warning(const TScriptPos& pos, const UnicodeString& text);
  void WarningFmt(const TScriptPos& pos, std::u16string_view fmt, std::initializer_list<FormatArg> args);
  void Hint(const TScriptPos& pos, const UnicodeString& text, TzymHintsLevel level = hlNormal);
  // The position of the current token (the last one when none is left).
  TScriptPos CurPos();
  // Consumes `kind` or stops with `text` at the current token.
  void Require(TTokenType kind, const char16_t* text);

  // Records that `sym` occurs at `pos` in the roles `kinds` when the
  // dictionary is kept; a single test otherwise.
  void NoteSymbol(TSymbol* sym, const TScriptPos& pos, TSymbolUseKinds kinds) {
    if (Dict) [[unlikely]]
      Dict->AddPosition(sym, pos, kinds);
  }
  // Opens a region of the context map when the map is kept; none (and a
  // single test) otherwise.
  TzymSourceContext* BeginRegion(const TScriptPos& start, TSymbol* symbol, TTokenType token) {
    if (!ContextMap) [[likely]]
      return nullptr;
    return ContextMap->BeginContext(start, symbol, token);
  }
  // Ends a region BeginRegion opened (nothing for none).
  void EndRegion(TzymSourceContext* region, const TScriptPos& end, TTokenType token) {
    if (region) [[unlikely]]
      EndRegionNow(region, end, token);
  }
  // Ends `region`; when the scan looked ahead into an included file, whose
  // region opened inside this one, that region moves out beside it and
  // this one ends where the include directive stood.
  void EndRegionNow(TzymSourceContext* region, TScriptPos end, TTokenType token);
  // The include directives' places, by the region of the included text.
  std::vector<std::pair<TzymSourceContext*, TScriptPos>> includeRegions_;
  // The bounds of a region at the reader's place: the next token's
  // position when the scan has looked ahead to it, else the scan position
  // (right after the last token read).
  TScriptPos RegionStart() const {
    const TTokenRecord* next = Tok->CurrentToken();
    return next ? next->Pos : Tok->ScanPos();
  }
  TScriptPos RegionEnd() const { return RegionStart(); }
  // Ends the current regions up to and with `region`, at `end`.
  void EndRegionsThrough(TzymSourceContext* region, const TScriptPos& end);
  // The tokenizer's report that an included source ended.
  static void IncludeEnded(void* compiler, TSourceFile* file);
  // Ends a routine's region: after its body, or at the header's last
  // token for a routine without one here.
  void EndRoutineRegion(TzymSourceContext* region, TFuncSymbol* routine, TTokenType keyword);
  // hints.cpp: the hints read from the dictionary. The variables of
  // `table` never used or never written; a function whose result is never
  // set; class-typed parameters passed by reference.
  void HintUnusedVariables(TSymbolTable* table);
  // Out of line, so that the recursive readers keep their frames: a
  // parameter's declaration (a use of the declared one when `known` lists
  // it), and the declaration that completes an earlier one.
  [[gnu::noinline]] void NoteParam(TParamsSymbolTable* known, TFuncSymbol& routine, TParamSymbol* param,
                                   const TScriptPos& pos, bool typed);
  [[gnu::noinline]] void NoteCompletion(TSymbol* earlier, const TScriptPos& pos, TSymbolUseKinds kinds);
  // A default property reached by indexing, at the "[": read or written
  // as `access` (a value or a statement) shows.
  [[gnu::noinline]] void NoteDefaultProperty(TSymbol* property, const TScriptPos& pos, const TProgramExpr& access);
  void HintRoutineBody(TFuncSymbol* routine);
  // After the compile: private fields and methods of the program's and the
  // source units' types that nothing references.
  void HintUnusedPrivateMembers();
  void HintUnusedPrivateMembersOf(TSymbolTable* table);

  // A symbol under construction whose declaration a stop error interrupts
  // leaves no entry in the dictionary, nor do its members and parameters;
  // the locals of a block so interrupted neither.
  class TForgetOnStop {
   public:
    TForgetOnStop(TzymSymbolDictionary* dict, TSymbol* symbol) noexcept
        : dict_(dict), symbol_(symbol), pending_(dict ? std::uncaught_exceptions() : 0) {}
    TForgetOnStop(TzymSymbolDictionary* dict, TSymbolTable* locals) noexcept
        : dict_(dict), locals_(locals), pending_(dict ? std::uncaught_exceptions() : 0) {}
    ~TForgetOnStop() {
      if (!dict_ || std::uncaught_exceptions() <= pending_) [[likely]]
        return;
      if (symbol_) dict_->ForgetSymbol(symbol_);
      for (int32_t i = 0; locals_ && i < locals_->SymbolTotal(); ++i) dict_->ForgetSymbol(locals_->Symbols(i));
    }
    TForgetOnStop(const TForgetOnStop&) = delete;
    TForgetOnStop& operator=(const TForgetOnStop&) = delete;

   private:
    TzymSymbolDictionary* dict_;
    TSymbol* symbol_ = nullptr;
    TSymbolTable* locals_ = nullptr;
    int pending_;
  };

  // Counts reader recursion; past kMaxNesting, or when the native stack of
  // the compiling thread runs low, the compile stops.
  class TNesting {
   public:
    explicit TNesting(TzymCompiler& c, int32_t levels = 1);
    ~TNesting() { c_.nesting_ -= levels_; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    // One level more for as long as this guard lives: each further index
    // range of an array is one more array nested in the type.
    void Deeper();

   private:
    TzymCompiler& c_;
    int32_t levels_ = 0;
  };

  // Height bookkeeping of operator nodes (see kMaxExprHeight). Only nodes
  // taller than kSmallHeight are recorded; a leaf counts 1 and any other
  // unrecorded node kSmallHeight, which over-estimates by a few levels at
  // most and keeps the record small for ordinary expressions.
  static constexpr int32_t kSmallHeight = 8;
  int32_t HeightOf(const TExprBase* node) const;
  // Records the height of a new node over `children`; stops the compile
  // when the tree grows too deep.
  void NoteHeight(const Ref<TTypedExpr>& node, std::initializer_list<const TExprBase*> children,
                  const TScriptPos& pos);

  // Runs a compile-time evaluation; a fault in it is a fault of the source
  // at `pos`.
  template <class F>
  auto AtCompileTime(const TScriptPos& pos, F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const ECompileException&) {
      throw;
    } catch (const Exception& e) {
      throw ECompileException::FromException(e, pos);
    } catch (const std::bad_alloc&) {
      throw ECompileException(UnicodeString(kOutOfMemory), pos);
    }
  }

  // Helpers of the readers.
  Ref<TTypedExpr> ParseComparisonRight(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr> left);
  Ref<TTypedExpr> ParseAt(TTypeSymbol* expected, const TScriptPos& pos);
  Ref<TTypedExpr> ParseNot(const TScriptPos& pos);
  Ref<TTypedExpr> ConstantFromSymbol(TSymbol* sym);
  Ref<TProgramExpr> ParseStringElement(Ref<TTypedExpr> str, TzymAccessKind access, const TScriptPos& pos);
  Ref<TProgramExpr> ParseIf(const TScriptPos& pos);
  Ref<TProgramExpr> ParseCase(const TScriptPos& pos);
  Ref<TProgramExpr> ParseWhile(const TScriptPos& pos);
  Ref<TProgramExpr> ParseRepeat(const TScriptPos& pos);
  Ref<TProgramExpr> ParseFor(const TScriptPos& pos);
  Ref<TProgramExpr> ParseForIn(const TScriptPos& pos, Ref<TDataExpr> var);
  Ref<TProgramExpr> ParseTry(const TScriptPos& pos);
  Ref<TProgramExpr> ParseExceptPart(Ref<TProgramExpr> tryPart, TTokenType& terminator);
  Ref<TProgramExpr> ParseFinallyPart(Ref<TProgramExpr> tryPart);
  Ref<TProgramExpr> ParseRaise(const TScriptPos& pos);
  Ref<TProgramExpr> ParseExit(const TScriptPos& pos);
  Ref<TProgramExpr> ParseNameStatement(const TScriptPos& pos);
  Ref<TProgramExpr> ParseConstValue(TTypeSymbol* declared, const TScriptPos& pos, TTypeSymbol*& type);
  TSymbol* LookupName(const UnicodeString& name, const TScriptPos& pos);
  TStackAllocator* CurrentAllocator() const;
  // Resets every per-compile item.
  void ClearState();
  // Compiles a unit's source text into a new unit of that name.
  TUnitMainSymbol* CompileUnitSource(const UnicodeString& name, const UnicodeString& text);
  // A new unit compiled from source, listed with the host units; its table
  // sees the system units.
  Ref<TUnitMainSymbol> NewSourceUnit(const UnicodeString& name);
  void AppendToInitBlock(Ref<TProgramExpr> block);
  // Takes the setup over for a compile into `prog`.
  void BeginCompile(TzymMainProgram& prog, const TzymCompileSetup& setup);

  // Helpers of the special functions and array methods.
  Ref<TTypedExpr> ParseSpecialArgument(TTypeSymbol* expected);
  Ref<TTypedExpr> ParseIteratorStep();
  Ref<TTypedExpr> ParseBound(const TScriptPos& pos, bool high);
  Ref<TTypedExpr> ParseLength(const TScriptPos& pos);
  Ref<TProgramExpr> ParseIterator(const TScriptPos& pos, TSpecialFunction kind);
  Ref<TProgramExpr> ParseSwap(const TScriptPos& pos);
  Ref<TTypedExpr> ParseDefinedTest(const TScriptPos& pos, TSpecialFunction kind);
  Ref<TTypedExpr> DynamicArrayLength(const TScriptPos& pos, Ref<TTypedExpr> array, int32_t delta);
  Ref<TRefCountedObject> anyType_;

  int32_t nesting_ = 0;
  // Below this address a deeper reader stops the compile (see TNesting).
  uintptr_t nativeStackLimit_ = 0;
  bool pollsSteps_ = false;  // a time-out or a cancel flag is set
  uint32_t readerSteps_ = 0;  // reader levels entered, for the time-out's clock reads
  int32_t includesRead_ = 0;  // include files opened by this compilation
  Ref<TTypeSymbol> anyFunc_;  // see AnyFuncType
  Ref<IzymFileSystem> osFileSystem_;  // when the setup names none

  // One shared variable node per (program, variable), in an open-addressing
  // table (a power of two in size, at most half full); the entry keeps the
  // symbol alive so that its address is never reused for another one.
  struct TVarEntry {
    const TzymProgram* Prog = nullptr;  // null: an empty slot
    Ref<TDataSymbol> Sym;
    Ref<TDataExpr> Node;
  };
  static size_t VarSlot(const TzymProgram* prog, const TDataSymbol* sym) noexcept {
    uint64_t h = reinterpret_cast<uintptr_t>(prog) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(sym);
    h *= 0xFF51AFD7ED558CCDull;
    return size_t(h >> 32);
  }
  std::vector<TVarEntry> varNodes_;
  int32_t varNodeCount_ = 0;

  // The routines of a name in a table, for the overload checks (see
  // OverloadsOf); keyed by the table and the case-folded name.
  struct TOverloadKey {
    const TSymbolTable* Table;
    std::u16string Name;
    bool operator==(const TOverloadKey&) const = default;
  };
  struct TOverloadKeyHash {
    size_t operator()(const TOverloadKey& k) const noexcept {
      return std::hash<const void*>()(k.Table) * 31 + std::hash<std::u16string>()(k.Name);
    }
  };
  std::unordered_map<TOverloadKey, TOverloadIndex, TOverloadKeyHash> overloads_;
  // The index of the routines named `name` in `table`, brought up to date
  // (rebuilt when the table changed since it was last kept).
  TOverloadIndex& OverloadsOf(TSymbolTable* table, const UnicodeString& name);
  TFuncSymbol* CheckOverloads(TFuncSymbol& routine, const UnicodeString& name, const TScriptPos& namePos,
                              TFuncSymbol* overloadBase, TOverloadIndex*& overloads);

  // Statement state: the loops being read with whether each can end, the
  // finally parts (true) and loops inside them (false), and whether an
  // except part is being read.
  std::vector<TProgramExpr*> loops_;
  std::vector<TLoopExitable> loopExits_;
  std::vector<bool> finallies_;
  bool inHandler_ = false;
  // Attributes read and not yet attached (position, constructor call).
  std::vector<std::pair<TScriptPos, Ref<TTypedExpr>>> pendingAttributes_;
  // Elements of typed constants found not to fit their type: a constant
  // with such an element is not evaluated.
  int32_t constantFaults_ = 0;
  // Old-value references are allowed while postconditions are read.
  bool readingPostconditions_ = false;
};

}  // namespace zym
