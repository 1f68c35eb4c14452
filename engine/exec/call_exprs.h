// Call nodes: calls of script, internal and host routines through a frame
// on the data stack, method calls with their Self binding and dispatch,
// and the reading of lazy parameters inside the callee.
//
// A call through a frame:
//   1. reserves its temporary cells and the routine's parameter area (P
//      cells, the running total of the routine's ParamAllocator) on top of
//      the stack; the new top becomes the callee's frame base, so the
//      parameters sit at their negative offsets from it;
//   2. binds the routine to run (methods store Self and resolve virtual
//      entries here);
//   3. runs the push plan: one typed step per argument, then the result
//      step, each writing at new top + offset;
//   4. switches the frame, enters the call stack and invokes the routine;
//   5. leaves the call and the frame, reads the result from its cell and
//      drops the reserved cells.
// TCallFrame does steps 1, 4 and 5 and undoes whatever was done when an
// exception passes; the normal path costs nothing beyond the cleanup the
// call needs anyway.
//
// The push plan is built once, in Initialize, from the parameter symbols:
// a flat array of steps dispatched by a switch, with no type test at call
// time. A by-reference argument is a reference cell: vkRefStack (a raw
// pointer to a stack cell; the stack never moves) or vkRefBlock (a counted
// heap block and a cell index). An argument that has no cells of its own
// (an expression, a call result) gets temporary stack cells below the
// parameter area, so no call allocates.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "zym/exec/expr_base.h"
#include "zym/exec/execution.h"
#include "zym/symbols/func_symbols.h"

namespace zym {

class TMethodSymbol;
class TClassSymbol;
class TParamSymbol;
class TzymProcedure;
class TzymProcedureExecutable;
struct TScriptObjList;

// ---------------------------------------------------------------- the push plan

enum TPushKind : uint8_t {
  pkVarRef = 1,        // by-reference parameter over a data node: a reference to its cells
  pkVarForward = 2,    // by-reference parameter over a by-reference parameter: the same reference
  pkTempRef = 3,       // by-reference parameter over an expression: a reference to a temporary copy
  pkOpenConst = 4,     // open array over an array constant: a fresh block of the elements
  pkOpenForward = 5,   // open array over an open array: the same block
  pkVariant = 6,       // by value, one cell of any other type
  pkInteger = 7,       // by value, written in place
  pkFloat = 8,
  pkBoolean = 9,
  pkString = 10,
  pkConstString = 11,  // by value, the text of a string constant
  pkLazy = 13,         // the argument node and the caller's frame base
  pkResult = 14,       // the result's default (FillDefault of its type)
  pkBlock = 15,        // by value, several cells copied from the argument's data node
  pkOpenCopy = 16,     // open array over a static array or other cells: a fresh block copy
  pkOpenDynamic = 17,  // open array over a dynamic array: the array's block
  pkDefault = 18,      // a missing argument: the parameter's default cells
  pkUnmanagedBlock = 19,  // pkBlock of cells that hold no counted value: one block copy
  // The result step specialised by the result's cell kind.
  pkResultInteger = 20,
  pkResultFloat = 21,
  pkResultString = 22,
  pkResultBoolean = 23,
  pkResultEmpty = 24,  // one-cell references and variants: an empty cell is the default
};

struct TPushStep {
  const TTypedExpr* Arg = nullptr;  // the argument (owned by the call node); none for result steps
  TTypeSymbol* Type = nullptr;      // result or parameter type (FillDefault, block copies)
  const TParamSymbol* Param = nullptr;  // for defaults and late-bound offsets
  int32_t Offset = 0;      // target cell, from the new frame base
  int32_t Size = 1;        // cells copied (blocks, temporaries)
  int32_t TempOffset = 0;  // first temporary cell, from the start of the reserved area
  int16_t ParamIndex = -1; // -1 for the result step
  uint8_t Kind = 0;
  uint8_t ValueKind = 0;   // pkTempRef: how the temporary is written (a by-value kind)
};

// The steps of one call site, plus the temporary cells they use.
struct TPushPlan {
  std::vector<TPushStep> Steps;
  int32_t TempCells = 0;
};

// ---------------------------------------------------------------- call nodes

class TFuncExprBase : public TPosDataExpr {
  ZYM_CLASS(TFuncExprBase, TPosDataExpr)
 public:
  // `callerLevel`: the nest level of the program that contains the call.
  TFuncExprBase(int16_t callerLevel, const TScriptPos& pos, TFuncSymbol* routine);
  ~TFuncExprBase() override;

  // Arguments, in parameter order.
  void AddArg(Ref<TTypedExpr> arg);
  void ClearArgs();
  int32_t ArgCount() const noexcept { return int32_t(args_.size()); }
  TTypedExpr* Arg(int32_t i) const { return args_[size_t(i)].get(); }
  const Ref<TTypedExpr>* Args() const noexcept { return args_.data(); }
  TTypeSymbol* ArgType(int32_t i) const { return Arg(i)->ExprType(); }
  // Takes the arguments of `other` (which is left without any).
  void TakeArgs(TFuncExprBase& other);

  TFuncSymbol* TargetRoutine() const noexcept { return routine_; }
  int32_t ResultIndex() const noexcept { return resultIndex_; }
  int16_t CallerLevel() const noexcept { return callerLevel_; }
  // With `automatic`, a result of more than one cell gets that many
  // temporary cells of `prog`'s frame; otherwise `index` is taken as is.
  void SetResultIndex(TzymProgram& prog, bool automatic, int32_t index = -1);
  // The parameter at the current argument count, none beyond the last.
  virtual TParamSymbol* NextExpectedParam() const;
  // Called once the arguments are complete.
  virtual void Initialize(TzymProgram& prog);
  // Overload resolution settled on another routine. Magic routines need a
  // node of their own, built by CreateCallNode.
  virtual void ReplaceRoutine(TzymProgram& prog, TFuncSymbol* routine);

  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return ArgCount(); }
  // A call's cells are its result's, never a target of assignment.
  bool CanWrite() const override { return false; }
  // A call of a Stateless function whose arguments are all constant
  // becomes the constant of its result (several cells: a data constant).
  // A failure is recorded as "Evaluation of \"%s\" failed: %s %s" and the
  // call is kept.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;

  static constexpr const char16_t* kEvaluationFailed = u"Evaluation of \"%s\" failed: %s %s";

 protected:
  // The result's cells into `out` (sized by the caller); false for nodes
  // that have no result of several cells.
  virtual bool EvaluateCells(TzymExecution& exec, Variant* out) const;

  std::vector<Ref<TTypedExpr>> args_;
  TFuncSymbol* routine_;  // owned by a symbol table
  int32_t resultIndex_ = -1;
  int16_t callerLevel_;
};

// The cells a call reserves and the frame it switches to; restores the
// stack, the frame, the saved base and the call stack when an exception
// passes, and marks the call as the failure point.
class TCallFrame {
 public:
  TCallFrame(TzymExecution& exec, const TExprBase* callNode, int16_t callerLevel) noexcept
      : exec_(exec), node_(callNode), level_(callerLevel) {}
  TCallFrame(const TCallFrame&) = delete;
  TCallFrame& operator=(const TCallFrame&) = delete;
  ~TCallFrame() {
    if (stage_ != kIdle) [[unlikely]]
      Unwind();
    else if (cells_)
      exec_.Stack.Drop(cells_);
  }

  // Reserves `temps` + `params` cells; answers the new frame base.
  Variant* Reserve(int32_t temps, int32_t params) {
    Variant* area = exec_.Stack.Reserve(temps + params);
    cells_ = temps + params;
    stage_ = kReserved;
    area_ = area;
    return area + cells_;
  }
  // Reserves the parameter area and the callee's `locals` cells in one go
  // (a call without temporaries whose body runs on this frame); answers the
  // new frame base, between the two.
  [[gnu::always_inline]] Variant* ReserveFrame(int32_t params, int32_t locals) {
    Variant* area = exec_.Stack.Reserve(params + locals);
    cells_ = params + locals;
    stage_ = kReserved;
    area_ = area;
    return area + params;
  }
  Variant* Area() const noexcept { return area_; }
  // Enter for a frame from ReserveFrame: the base is below the top.
  [[gnu::always_inline]] void EnterAt(Variant* base) {
    oldBase_ = exec_.Stack.EnterFrameAt(level_, int32_t(base - exec_.Stack.Cells));
    stage_ = kFramed;
    exec_.EnterCall(node_);
    stage_ = kCalled;
  }
  // Switches the frame and enters the call stack (which may refuse the
  // call beyond the recursion limit).
  [[gnu::always_inline]] void Enter() {
    oldBase_ = exec_.Stack.EnterFrame(level_);
    stage_ = kFramed;
    exec_.EnterCall(node_);
    stage_ = kCalled;
  }
  // Leaves the call stack and the frame; the reserved cells stay until
  // the frame object goes.
  [[gnu::always_inline]] void Leave() {
    stage_ = kFramed;
    exec_.LeaveCall();
    stage_ = kReserved;
    exec_.Stack.LeaveFrame(level_, oldBase_);
    stage_ = kIdle;
  }
  // Enter, then reserve the callee's `locals` cells on the new frame: they
  // go with the frame's other cells, after LeaveWithLocals.
  [[gnu::always_inline]] void EnterWithLocals(int32_t locals) {
    Enter();
    exec_.Stack.Reserve(locals);
    cells_ += locals;
  }
  [[gnu::always_inline]] void LeaveWithLocals() {
    stage_ = kFramed;
    exec_.LeaveCall();
    stage_ = kReserved;
    exec_.Stack.LeaveFrameKeepingTop(level_, oldBase_);
    stage_ = kIdle;
  }
  // After the Leave, for a frame whose cells hold no counted value: they
  // are popped now, without clears, and stay as they are until the next
  // reserve (the result is read from them right after).
  [[gnu::always_inline]] void DropUnmanaged() noexcept {
    exec_.Stack.DropUnmanaged(cells_);
    cells_ = 0;
  }

  // How far a call had come when an exception passed.
  enum : uint8_t { kIdle, kReserved, kFramed, kCalled };
  // The unwinding of a call made without a frame object: the cells from
  // `area` up go, the frame switched at stage kFramed and later is left
  // (back to `oldBase`), the call-stack entry of stage kCalled is left, and
  // the call is marked as the failure point.
  [[gnu::cold, gnu::noinline]] static void UnwindAt(TzymExecution& exec, const TExprBase* node, int16_t level,
                                                    Variant* area, int32_t oldBase, uint8_t stage) noexcept;

 private:
  [[gnu::cold, gnu::noinline]] void Unwind() noexcept;

  TzymExecution& exec_;
  const TExprBase* node_;
  Variant* area_ = nullptr;
  int32_t cells_ = 0;
  int32_t oldBase_ = 0;
  int16_t level_;
  uint8_t stage_ = kIdle;
};

// A call of a script, internal or host routine through a frame.
class TFuncExpr : public TFuncExprBase {
  ZYM_CLASS(TFuncExpr, TFuncExprBase)
 public:
  TFuncExpr(TzymProgram& prog, const TScriptPos& pos, TFuncSymbol* routine);
  TFuncExpr(int16_t callerLevel, const TScriptPos& pos, TFuncSymbol* routine);

  // The executable's PrepareCall, then Prepare.
  void Initialize(TzymProgram& prog) override;
  void ReplaceRoutine(TzymProgram& prog, TFuncSymbol* routine) override;
  // Builds the push plan from the arguments, then PrepareTarget; a node
  // made at run time calls it in place of Initialize.
  void Prepare();
  // The frame size, the result's layout and a script routine's body, for a
  // node that is only the target of calls through routine values (it has
  // no arguments, and its plan is never run).
  void PrepareTarget();

  // The routine actually run; method nodes store Self at frame base +
  // SelfOffset and resolve virtual entries here.
  virtual TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const;
  // The result's first cell as a variant, from the frame base a Call answered.
  virtual void FetchResult(TzymExecution& exec, Variant* base, Variant& out) const;

  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  double EvaluateFloat(TzymExecution& exec) const override;
  bool EvaluateBoolean(TzymExecution& exec) const override;
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
  void Execute(TzymExecution& exec) const override;
  // Runs the call and answers its result cells in the caller's temporary
  // cells (a result of more than one cell needs a ResultIndex).
  TDataPtr DataPointer(TzymExecution& exec) const override;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;

  const TPushPlan& Plan() const noexcept { return plan_; }
  int32_t ParamCells() const noexcept { return paramCells_; }
  int32_t ResultOffset() const noexcept { return resultOffset_; }
  int32_t ResultSize() const noexcept { return resultSize_; }

  // Binds the routine, runs `plan` (offsets from the parameters of `late`
  // when set), switches the frame and invokes the routine. A routine-value
  // call runs its target's binding with its own plan through it; method
  // nodes bind Self in FindRoutine.
  virtual void RunCallWith(TzymExecution& exec, TCallFrame& frame, Variant* base, const TPushPlan& plan,
                           const TFuncSymbol* late) const;

  // The plan for `args` against the parameters of `routine`.
  static TPushPlan BuildPlan(TFuncSymbol* routine, const Ref<TTypedExpr>* args, int32_t argCount);
  // Runs the routine for the frame switched to by `frame`.
  static void InvokeRoutine(TzymExecution& exec, TFuncSymbol* routine);

 protected:
  // Runs a plan: `base` is the new frame base, `area` the reserved cells'
  // start; `late` (when set) gives the parameter and result offsets.
  // Inline in the call path (call_func.cpp only).
  static void RunPlan(TzymExecution& exec, const TPushPlan& plan, Variant* area, Variant* base,
                      const TFuncSymbol* late);
  // Steps 1 to 5 of a call up to the invocation's end; answers the frame
  // base (result cells at base + result offset). The caller's TCallFrame
  // drops the cells.
  Variant* Call(TzymExecution& exec, TCallFrame& frame) const;
  // The same, in line (call_func.cpp only).
  Variant* CallInline(TzymExecution& exec, TCallFrame& frame) const;
  // Writes the cells of scalarSteps_ (call_func.cpp only).
  void RunScalarSteps(TzymExecution& exec, Variant* base) const;
  // A lean call whose frame holds only Integers, Floats, Booleans and
  // references (call_func.cpp only).
  bool UnmanagedLeanCall() const noexcept;
  // Runs such a call without a frame object and answers the frame base; the
  // frame is popped already, its cells (the result's among them) left as
  // they are above the top.
  Variant* CallUnmanagedFrame(TzymExecution& exec) const;
  // The argument and result steps of a plan without temporaries, for a
  // node that reserved the frame and bound the routine itself.
  void PushArguments(TzymExecution& exec, Variant* base) const;
  // Copies a result of several cells into the caller's temporaries.
  void StoreResultCells(TzymExecution& exec, const Variant* result) const;
  bool EvaluateCells(TzymExecution& exec, Variant* out) const override;

  TPushPlan plan_;
  int32_t paramCells_ = -1;   // P; -1 until Initialize
  int32_t resultOffset_ = 0;  // from the new frame base
  int32_t resultSize_ = 0;    // 0 for procedures
  // The body of a script routine, cached at Initialize together with the
  // executable it came from: a call checks the routine still has that
  // executable and then calls the body directly.
  const IExecutable* bodyExec_ = nullptr;
  const TzymProcedure* body_ = nullptr;
  // No binding: neither FindRoutine nor RunCallWith is overridden.
  bool plain_ = false;
  // Plain, a script body, no temporaries: reserved in one go (CallInline).
  bool lean_ = false;
  // A lean call whose steps all write one scalar cell, a reference to a
  // variable or a record of scalars runs them from scalarSteps_ (the
  // arguments) and resultTagWord_ (the result's default) instead of the
  // plan; an argument that is an Integer variable plus or minus a constant,
  // a Float variable, a constant, or a variable passed by reference or as
  // a record is read in place.
  struct TScalarStep {
    const TTypedExpr* Arg;
    Variant* TStackMixIn::*Frame;  // the variable read in place, if any
    int64_t Bits;                  // constant payload, or the Integer added to the variable
    uint64_t TagWord;              // the cell's second half: its kind, aux 0, unmanaged
    int32_t Offset;                // target cell, from the new frame base
    int32_t Cell;                  // the variable's cell
    int32_t Size;                  // cells of a record copied
    uint8_t Kind;
  };
  std::vector<TScalarStep> scalarSteps_;
  // A step of scalarSteps_ that writes a reference or a record
  // (call_func.cpp only).
  static void RunWideStep(TzymExecution& exec, const TScalarStep& s, Variant& c);
  // The frame offsets of the var and const parameters: the cells cleared
  // when the rest of the frame holds no counted value.
  std::vector<int32_t> refCells_;
  // No parameter cell but the references can hold a counted value.
  bool paramsUnmanaged_ = false;
  // The result's default is a zero payload under this second half; 0 for
  // a procedure.
  uint64_t resultTagWord_ = 0;
  bool scalarPlan_ = false;
  void PrepareScalarPlan();
};

// A method of a record: argument 0 is the record value, passed as Self.
class TRecordMethodExpr : public TFuncExpr {
  ZYM_CLASS(TRecordMethodExpr, TFuncExpr)
 public:
  using TFuncExpr::TFuncExpr;
};

// A helper method: argument 0 is the helped value, passed as Self.
class THelperMethodExpr : public TFuncExpr {
  ZYM_CLASS(THelperMethodExpr, TFuncExpr)
 public:
  using TFuncExpr::TFuncExpr;
};

// ---------------------------------------------------------------- methods

// A method of a class or an interface, called on the value of BaseNode (an
// object, a class reference or an interface). Self goes into the frame's
// Self cell.
//
// An object or interface method whose base is a variable of the current
// frame or a global (or a field of an object one holds), with a script body
// and a plan without temporaries, takes the short path of a plain call: the
// object is read from its cell, the routine dispatched (through the site's
// cache of one class and its body), the parameters and the body's cells
// reserved in one go, Self and the arguments written, and the body run on
// that frame. Anything else (a nil or destroyed object, another body,
// conditions) takes the general path, which raises as before. Over any
// other base the parameters are reserved first and the base evaluated into
// Self as on the general path; the body found through the same cache runs
// with the steps in line.
class TMethodExpr : public TFuncExpr {
  ZYM_CLASS(TMethodExpr, TFuncExpr)
 public:
  TMethodExpr(TzymProgram& prog, const TScriptPos& pos, TMethodSymbol* method, Ref<TTypedExpr> base);
  TMethodExpr(int16_t callerLevel, const TScriptPos& pos, TMethodSymbol* method, Ref<TTypedExpr> base);
  // A node like `proto` over another base.
  TMethodExpr(const TMethodExpr& proto, Ref<TTypedExpr> base);

  // The same call over `base`, ready as the target of routine-value calls
  // (a routine value binds a method to the object it was taken from).
  virtual Ref<TMethodExpr> Rebind(Ref<TTypedExpr> base) const;

  TTypedExpr* BaseNode() const noexcept { return base_.get(); }
  int32_t SelfOffset() const noexcept { return selfOffset_; }
  TMethodSymbol* Method() const noexcept;

  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return ArgCount() + 1; }

  // Chooses the short path once the plan is built; another routine drops
  // it until the node is initialised again.
  void Initialize(TzymProgram& prog) override;
  void ReplaceRoutine(TzymProgram& prog, TFuncSymbol* routine) override;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  double EvaluateFloat(TzymExecution& exec) const override;
  bool EvaluateBoolean(TzymExecution& exec) const override;
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  void Execute(TzymExecution& exec) const override;

  static constexpr const char16_t* kClassTypeIsNil = u"ClassType is nil";
  static constexpr const char16_t* kAbstractInstance = u"Trying to create an instance of an abstract class";

 protected:
  // Self cell helpers for FindRoutine.
  TScriptObj* StoreObjectSelf(TzymExecution& exec, Variant* frameBase) const;
  TScriptObj* StoreObjectSelfChecked(TzymExecution& exec, Variant* frameBase) const;
  // The entry of `cls`'s virtual-method table for the method.
  TFuncSymbol* VirtualEntry(TClassSymbol* cls) const;

  Ref<TTypedExpr> base_;
  int32_t selfOffset_;
  // When the base is an object variable of the current frame or a global
  // (Self included), its cell is read straight from the stack.
  Variant* TStackMixIn::*baseFrame_ = nullptr;
  int32_t baseOffset_ = 0;

 private:
  // spIndirect: any other base (an element, a call), evaluated into Self by
  // FindRoutine as on the general path.
  enum TShortPath : uint8_t { spNone, spStatic, spVirtual, spInterface, spIndirect };
  // The first class dispatched at this site, with its routine and body.
  // Executions of one program may run on several threads: the entry is
  // filled once, by the thread that claims it, and published by its class.
  struct TDispatchCache {
    std::atomic<const TClassSymbol*> Class{nullptr};
    std::atomic<bool> Claimed{false};
    const TFuncSymbol* Routine = nullptr;
    const IExecutable* Executable = nullptr;
    const TzymProcedure* Body = nullptr;
  };

  void NoteDirectBase() noexcept;
  // The cell holding the object the short path calls on: the base
  // variable's, or the field of the object its path starts from; null when
  // that object is nil or destroyed (the general path raises for it).
  const Variant* BaseCell(TzymExecution& exec) const noexcept;
  // The short path, or the general one where it does not apply.
  Variant* CallMethod(TzymExecution& exec, TCallFrame& frame) const;
  [[gnu::cold, gnu::noinline]] Variant* CallGeneral(TzymExecution& exec, TCallFrame& frame) const;
  [[gnu::noinline]] Variant* CallIndirect(TzymExecution& exec, TCallFrame& frame) const;
  // The body `cls` runs at this site, or null for a routine without a
  // script body (or with conditions).
  const TzymProcedure* DispatchedBody(const TClassSymbol* cls, const TFuncSymbol* routine) const;
  [[gnu::noinline]] const TzymProcedure* DispatchMiss(const TClassSymbol* cls, const TFuncSymbol* routine) const;

  uint8_t shortPath_ = spNone;
  // The base is a field of an object held by a variable (Self.FItems):
  // the holder's cell is baseOffset_ of baseHolder_, the field baseField_
  // cells into the holder's fields.
  bool baseInObject_ = false;
  // The base is the caller's own Self, whose frame holds a reference for
  // longer than the call and which cannot be assigned: the callee's Self
  // cell borrows it, without counting.
  bool selfBorrowed_ = false;
  Variant* TStackMixIn::*baseHolder_ = nullptr;
  int32_t baseField_ = 0;
  // Every parameter and the result are Integer, Float or Boolean cells:
  // Self is the only counted cell of the parameter area.
  bool scalarParams_ = false;
  mutable TDispatchCache cache_;
};

#define ZYM_METHOD_REBIND(T)                                        \
  Ref<TMethodExpr> Rebind(Ref<TTypedExpr> base) const override {    \
    auto node = MakeRef<T>(*this, std::move(base));                 \
    node->PrepareTarget();                                          \
    return node;                                                    \
  }

// The method itself runs; a nil object is passed on, a destroyed one
// raises "Object already destroyed".
class TMethodStaticExpr : public TMethodExpr {
  ZYM_CLASS(TMethodStaticExpr, TMethodExpr)
 public:
  ZYM_METHOD_REBIND(TMethodStaticExpr)
  using TMethodExpr::TMethodExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

// The object's class's virtual entry runs; nil raises "Object not
// instantiated".
class TMethodVirtualExpr : public TMethodExpr {
  ZYM_CLASS(TMethodVirtualExpr, TMethodExpr)
 public:
  ZYM_METHOD_REBIND(TMethodVirtualExpr)
  using TMethodExpr::TMethodExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

// A method through an interface value: Self is the implementing object,
// the routine the interface's implementation at the method's slot.
class TMethodInterfaceExpr : public TMethodExpr {
  ZYM_CLASS(TMethodInterfaceExpr, TMethodExpr)
 public:
  ZYM_METHOD_REBIND(TMethodInterfaceExpr)
  using TMethodExpr::TMethodExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

// Self is a class reference: the base's value when it is a meta-class
// expression, else the class of the evaluated object.
class TClassMethodStaticExpr : public TMethodExpr {
  ZYM_CLASS(TClassMethodStaticExpr, TMethodExpr)
 public:
  ZYM_METHOD_REBIND(TClassMethodStaticExpr)
  TClassMethodStaticExpr(TzymProgram& prog, const TScriptPos& pos, TMethodSymbol* method, Ref<TTypedExpr> base,
                         bool baseIsClassRef);
  TClassMethodStaticExpr(const TClassMethodStaticExpr& proto, Ref<TTypedExpr> base)
      : TMethodExpr(proto, std::move(base)), baseIsClassRef_(proto.baseIsClassRef_) {}
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;

 protected:
  // Stores the class reference in Self and answers it.
  int64_t StoreClassSelf(TzymExecution& exec, Variant* frameBase) const;
  bool baseIsClassRef_;
};

class TClassMethodVirtualExpr : public TClassMethodStaticExpr {
  ZYM_CLASS(TClassMethodVirtualExpr, TClassMethodStaticExpr)
 public:
  ZYM_METHOD_REBIND(TClassMethodVirtualExpr)
  using TClassMethodStaticExpr::TClassMethodStaticExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

// A constructor on a class reference: a new object of the class is Self
// and the result. The static form attaches the execution's pending host
// object.
class TConstructorStaticExpr : public TMethodExpr {
  ZYM_CLASS(TConstructorStaticExpr, TMethodExpr)
 public:
  ZYM_METHOD_REBIND(TConstructorStaticExpr)
  using TMethodExpr::TMethodExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
  void FetchResult(TzymExecution& exec, Variant* base, Variant& out) const override;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  void Execute(TzymExecution& exec) const override;

 protected:
  // Creates the object and stores it as Self.
  TScriptObj* CreateSelf(TzymExecution& exec, Variant* frameBase, TClassSymbol* cls, bool attachHost) const;
  TClassSymbol* EvaluateClass(TzymExecution& exec) const;
};

// Abstract classes are refused; the class's virtual entry runs.
class TConstructorVirtualExpr : public TConstructorStaticExpr {
  ZYM_CLASS(TConstructorVirtualExpr, TConstructorStaticExpr)
 public:
  ZYM_METHOD_REBIND(TConstructorVirtualExpr)
  using TConstructorStaticExpr::TConstructorStaticExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

// A constructor on an existing object (inside a constructor): the result is
// that object.
class TConstructorStaticObjExpr : public TConstructorStaticExpr {
  ZYM_CLASS(TConstructorStaticObjExpr, TConstructorStaticExpr)
 public:
  ZYM_METHOD_REBIND(TConstructorStaticObjExpr)
  using TConstructorStaticExpr::TConstructorStaticExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

class TConstructorVirtualObjExpr : public TConstructorStaticExpr {
  ZYM_CLASS(TConstructorVirtualObjExpr, TConstructorStaticExpr)
 public:
  ZYM_METHOD_REBIND(TConstructorVirtualObjExpr)
  using TConstructorStaticExpr::TConstructorStaticExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

// After the destructor body the object is marked destroyed.
class TDestructorStaticExpr : public TMethodExpr {
  ZYM_CLASS(TDestructorStaticExpr, TMethodExpr)
 public:
  ZYM_METHOD_REBIND(TDestructorStaticExpr)
  using TMethodExpr::TMethodExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;

 protected:
  void RunCallWith(TzymExecution& exec, TCallFrame& frame, Variant* base, const TPushPlan& plan,
                   const TFuncSymbol* late) const override;
};

class TDestructorVirtualExpr : public TDestructorStaticExpr {
  ZYM_CLASS(TDestructorVirtualExpr, TDestructorStaticExpr)
 public:
  ZYM_METHOD_REBIND(TDestructorVirtualExpr)
  using TDestructorStaticExpr::TDestructorStaticExpr;
  TFuncSymbol* FindRoutine(TzymExecution& exec, Variant* frameBase) const override;
};

#undef ZYM_METHOD_REBIND

// Picks the call node for a method call, reporting the compile-time faults
// in the program's messages (the node is still built, so reading goes on).
// A static method of a class becomes a plain TFuncExpr without Self.
inline constexpr char16_t kAbstractClassUsage[] = u"Trying to use an abstract class!";
inline constexpr char16_t kStaticClassInstantiation[] = u"Class \"%s\" is static, instantiation not allowed!";
inline constexpr char16_t kDestructorOnInstanceOnly[] = u"Destructor can only be invoked on instance";
inline constexpr char16_t kClassMethodExpected[] = u"Class method or constructor expected";
inline constexpr char16_t kConstructorOnInstance[] = u"Constructor invoked on instance outside of constructor";
Ref<TFuncExpr> CreateMethodCall(TzymProgram& prog, TMethodSymbol* method, Ref<TTypedExpr> base, bool forceStatic,
                                const TScriptPos& pos, bool baseIsClassRef);

// ---------------------------------------------------------------- lazy parameters

// Reads a lazy parameter inside the callee: the cell holds the argument
// node and the caller's frame base; the node is evaluated anew, in the
// caller's frame, at every read.
class TLazyParamExpr final : public TTypedExpr {
  ZYM_CLASS(TLazyParamExpr, TTypedExpr)
 public:
  // `currentLevel`: the nest level of the program that reads the parameter.
  TLazyParamExpr(TDataSymbol* param, int16_t currentLevel, const TScriptPos& pos);

  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  double EvaluateFloat(TzymExecution& exec) const override;
  bool EvaluateBoolean(TzymExecution& exec) const override;
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
  TScriptPos Position() const override { return pos_; }

 private:
  template <class F>
  decltype(auto) InCallerFrame(TzymExecution& exec, F&& f) const;

  int32_t offset_;
  int16_t level_;
  bool parent_;
  TScriptPos pos_;
};

// ---------------------------------------------------------------- the runtime services of calls

// Installs what the run protocol and the object runtime take from the call
// layer (the called routine of a call node, the destructor runner), once.
// It runs at start-up and again from every call node's constructor, so it
// has run before any call exists whatever the order of static
// initialisation; calling it again is cheap.
void InstallCallRuntime() noexcept;
// The routine a call node calls; null for any other node.
TSymbol* CalledRoutineOf(const TExprBase* expr);
// A call reached a routine without a body: an abstract method (an object
// of an abstract class made through a class reference) is a run-time
// error at the call; anything else an internal one.
[[noreturn, gnu::cold]] void RaiseBodilessCall(TzymExecution& exec, TFuncSymbol* routine);

// The script objects of an execution, for constructors: the runtime hook
// when the object layer installed one, else none (objects made then are
// not listed).
TScriptObjList* ObjectListOf(TzymExecution& exec);

}  // namespace zym
