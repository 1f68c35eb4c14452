// Typed register code: a routine body lowered from its simplified tree into
// a flat list of three-address instructions that the register interpreter
// (exec/reg_interp.cpp) runs.
//
// Slots are cells of the routine's own frame, named by their offset from the
// frame base: parameters (negative offsets), the result, locals, and the
// temporaries the lowering adds after the locals. An instruction reads and
// writes a slot's 8-byte payload only; the tree's invariant that an Integer,
// Float or Boolean variable's cell always holds its own kind makes the tag
// word known, so the data stack stays what the tree, the program info and
// the debugger read. Globals are reached by their absolute cell.
//
// Whatever the lowering does not cover stays a tree node that an
// instruction evaluates or executes in place (the frame is the tree's), so
// a body is lowered whole; a call between two lowered bodies runs in the
// interpreter's own loop, without native recursion.
//
// Positions: each instruction records the statement the tree would name as
// the failure point of an exception raised there (the innermost statement
// of a statement list, none outside of any list) and the node it came from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zym {

class TExprBase;
class TFuncExpr;
class TStaticArrayExpr;
class TFuncSymbol;
class IExecutable;
class TzymProcedure;
class TzymExecution;

enum TRegOp : uint16_t {
  // Copies write the payload and the tag word of kind C (their cells are
  // scalars of that kind): a copy of a whole cell would reload the two
  // halves just stored as one, which the processor cannot forward.
  roMov,       // A := B
  roLoadK,     // A := K, with the tag word of kind C
  roLoadG,     // A := global cell B
  roStoreGI,   // global Integer cell A := B
  roStoreGF,   // global Float cell A := B
  roStoreGB,   // global Boolean cell A := B
  roAddI, roSubI, roMulI, roDivI, roModI,  // A := B op C (wrapping; div and mod checked)
  roAddIK, roSubIK, roMulIK,               // A := B op K
  roKSubI,                                 // A := K - B
  roNegI,
  roAddF, roSubF, roMulF, roDivF,          // A := B op C with the float checks
  roAddFK, roSubFK, roMulFK, roDivFK,      // A := B op K
  roKSubF, roKDivF,                        // A := K op B
  roNegF,
  roSqrt,       // A := Sqrt(B) for B >= 0; otherwise the call node K runs (and raises)
  roIntToFloat,                            // A := Float(B)
  // Cells on a direct path (path B, its element index in slot C): A := the
  // cell's payload (under the tag word of kind K), or the cell := slot A as
  // an Integer or a Float.
  roLoadPath, roStorePathI, roStorePathF,
  // The same through the reference in the frame's cell B, at offset C.
  roLoadRef, roStoreRefI, roStoreRefF,
  roAddrPath,   // A := the address of the data-stack cell of path B (index slot C)
  // An element (or a field of one) of an array in the frame or among the
  // globals: cell B + (index C - low) * Aux, with low and the element count
  // in K's halves; the node of the instruction (the element node) raises
  // the bound error. Loads copy payload and tag word; stores are typed.
  roLoadElemFrame, roLoadElemGlobal,
  roStoreElemFrameI, roStoreElemFrameF, roStoreElemGlobalI, roStoreElemGlobalF,
  // The same for an array a by-reference parameter (cell B) refers to: the
  // element size in Aux's low byte, the offset in the element in its high.
  roLoadElemRef, roStoreElemRefI, roStoreElemRefF,
  // A := B cmp C as a Boolean (0 or 1); K forms compare with K.
  roEqI, roNeI, roLtI, roLeI, roGtI, roGeI,
  roEqIK, roNeIK, roLtIK, roLeIK, roGtIK, roGeIK,
  roEqF, roNeF, roLtF, roLeF, roGtF, roGeF,
  roNotB,
  // Jump to A when B cmp C (K forms: B cmp K).
  roJEqI, roJNeI, roJLtI, roJLeI, roJGtI, roJGeI,
  roJEqIK, roJNeIK, roJLtIK, roJLeIK, roJGtIK, roJGeIK,
  roJmp,        // to A
  roJTrue,      // to A when B
  roJFalse,     // to A when not B
  // Counting loop step: B := B + 1 (roIncJLe) or B - 1 (roDecJGe) and
  // jump to A while it stays within C; a step that would leave the Integer
  // range ends the loop with B unchanged.
  roIncJLe, roDecJGe,
  // Tree nodes (K.P) run in place on the current frame.
  roTreeI, roTreeF, roTreeB,  // A := the node's typed evaluation
  roTreeExec,                 // runs the statement; a flow status it leaves
                              // jumps: exit to the end, break to B, continue to C
  // A leaf routine's code copied into its caller (its frame a run of the
  // caller's temporaries), for call site K: the step hook and the call's
  // limits; the call stack gets the call's entry only when an exception
  // leaves the copy (nothing in a leaf reads it before).
  roInlineEnter,
  roRefCell,    // A := a reference to cell B of the frame (C 0), a global (1) or the address in slot B (2)
  roCopyCells,  // C cells from cell B of the frame (K 0), a global (1) or the address in slot B (2) to slot A on
  roCallCheck,  // call site K: to A unless its target runs as register code here
  roCall,       // call site K; the result into A when C is 1; to B (when not
                // negative) unless its target runs as register code here
  roRet,
  // A field of the object in the frame's cell B, at offset C of its field
  // cells; the node K (the field node) raises for nil or a destroyed
  // object. A := the payload under the tag word Aux, or the field := slot A
  // as an Integer or a Float.
  roLoadField, roStoreFieldI, roStoreFieldF,
  roCount
};

struct TRegInsn {
  const void* Handler = nullptr;  // the interpreter's code for Op (ThreadRegCode)
  uint16_t Op = 0;
  uint16_t Aux = 0;  // the element size of the element instructions
  int32_t A = 0, B = 0, C = 0;
  union {
    int64_t I;
    double F;
    const void* P;
  } K{0};
};

// A call between two lowered bodies: the arguments' slots and the
// parameter cells they go to.
struct TRegCallSite {
  const TFuncExpr* Node = nullptr;
  const TFuncSymbol* Routine = nullptr;
  const IExecutable* Exec = nullptr;  // the routine's executable when lowered
  const TzymProcedure* Body = nullptr;
  int32_t ParamCells = 0;
  int32_t ResultOffset = 0;
  uint16_t ResultTag = 0;  // 0: a procedure
  int16_t Level = 0;       // the caller's nesting level
  int32_t FirstArg = 0;
  int32_t ArgCount = 0;
};

// A field or element reached from a variable or a by-reference parameter
// of the frame, or from a global: the root cell, at most one bound-checked
// element step, then a fixed offset.
struct TRegPath {
  const TStaticArrayExpr* Step = nullptr;  // raises the bound error; none: no step
  int32_t Cell = 0;
  int32_t Offset = 0;
  int32_t Low = 0;
  int32_t Count = 0;
  int32_t ElementSize = 0;
  bool Global = false;  // the root is an absolute cell
  bool Ref = false;     // the root is a by-reference parameter's cell
};

enum TRegArgKind : uint8_t {
  rakScalar,      // the slot's payload under Tag
  rakFrameRef,    // a reference to the caller's cell Slot (var and const parameters)
  rakGlobalRef,   // a reference to the global cell Slot
  rakForward,     // the caller's own reference cell Slot, passed on
  rakFrameBlock,  // Size cells copied from the caller's cell Slot on (records by value)
  rakGlobalBlock, // the same from the global cell Slot on
  rakAddrRef,     // a reference to the data-stack cell whose address slot Slot holds
  rakAddrBlock,   // Size cells copied from there on
};

struct TRegArg {
  int32_t Slot;    // in the caller's frame (or a global cell)
  int32_t Offset;  // parameter cell, from the callee's frame base
  uint16_t Tag;    // the parameter cell's kind (scalars)
  uint8_t Kind = rakScalar;
  int32_t Size = 1;
};

// The instructions [Enter, Last] of the code of routine Body copied into
// its caller for the call node Node.
struct TRegInline {
  int32_t Enter = 0;
  int32_t Last = 0;
  const TFuncExpr* Node = nullptr;
  const TzymProcedure* Body = nullptr;
};

class TRegCode {
 public:
  std::vector<TRegInsn> Insns;
  std::vector<const TExprBase*> FailureStatements;  // per instruction, may be null
  std::vector<const TExprBase*> Nodes;              // per instruction
  std::vector<TRegCallSite> Calls;
  std::vector<TRegArg> Args;
  std::vector<TRegPath> Paths;
  std::vector<TRegInline> Inlines;
  std::vector<int32_t> InlineAt;  // per instruction: its entry of Inlines, or -1 (empty: none)
  // Straight code of plain instructions only (no call, no tree node, no
  // loop, no path with a bound check), short enough to copy into callers.
  bool Leaf = false;
  int32_t FirstTemp = 0;
  int32_t TempCount = 0;
  // The body's frame never holds a counted value (its cells are dropped
  // without clearing).
  bool FrameUnmanaged = false;
  // Tree nodes the code evaluates or executes in place (roTree*).
  int32_t TreeNodes = 0;
};

// The register code of `body`, or null when the body cannot be lowered (a
// body with conditions, or a frame shape the interpreter does not know).
// The temporaries are added to the body's frame.
std::unique_ptr<TRegCode> LowerRoutineBody(TzymProcedure& body);

// Gives each instruction of `code` the address of its handler.
void ThreadRegCode(TRegCode& code);

// Runs the body's register code on the current frame, whose locals the
// caller reserved; like the tree's run of a body, it starts and ends with
// the flow status fsNone.
void RunRegisterBody(TzymExecution& exec, const TzymProcedure& body);

}  // namespace zym
