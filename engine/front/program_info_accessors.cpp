// The IInfo accessor family, one class per kind of value.
#include <algorithm>

#include "zym/exec/dynarray.h"
#include "zym/exec/script_obj.h"
#include "zym/front/program_info.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// How messages name a type: its name, or its text when it has none.
UnicodeString Caption(TTypeSymbol* type) { return type ? TypeNameText(type) : UnicodeString(); }

// The result is a block of its own, so a caller can keep or change it without touching the
// variable it was read from, and later writes to the variable don't show up in it.
TData CopyOf(const Variant* cells, int32_t count) {
  TData data(count);
  CopyCellRun(cells, data.Cells(), count);
  return data;
}

// Wraps a single value as a cell block, for callers that need a TData or a block that an accessor
// can hold on to.
TData OneCell(const Variant& v) {
  TData data(1);
  data[0] = v;
  return data;
}

// ---------------------------------------------------------------- TInfo

// The common state and the "not possible" defaults.
class TInfo : public IInfo {
  // A derived accessor overrides just the operations its kind of value supports. The conversions
  // below all go through the virtual Value, so overriding Value alone is enough to make them work;
  // where Value is refused, they fail with "Value" as the operation name.
  ZYM_CLASS(TInfo, IInfo)
 public:
  TInfo(TProgramInfo& info, TTypeSymbol* type, TInfoCells cells, TDataMaster* master)
      : info_(&info), exec_(info.Execution), master_(master), cells_(std::move(cells)), type_(type) {}

  TData Data() override { Refuse(u"Data"); }
  void* ExternalObject() override { Refuse(u"ExternalObject"); }
  Ref<IInfo> Member(std::u16string_view) override { Refuse(u"Member"); }
  // Unlike the other defaults this one doesn't raise: a value without members answers an empty
  // list.
  std::vector<UnicodeString> MemberNames() override { return {}; }
  Ref<IInfo> Method(std::u16string_view) override { Refuse(u"Method"); }
  Ref<TScriptObj> Obj() override { Refuse(u"Obj"); }
  Ref<IInfo> Parameter(std::u16string_view) override { Refuse(u"Parameter"); }
  Variant Value() override { Refuse(u"Value"); }
  UnicodeString ValueAsString() override { return Value().ToString(); }
  std::string ValueAsDataString() override {
    UnicodeString s = ValueAsString();
    std::string bytes(size_t(s.Length()), '\0');
    // Higher bits are dropped without an error, so character U+0141 comes out as byte 0x41.
    for (int32_t i = 0; i < s.Length(); ++i) bytes[size_t(i)] = char(uint8_t(s[i] & 0xFF));
    return bytes;
  }
  int64_t ValueAsInteger() override { return Value().ToInt64(); }
  bool ValueAsBoolean() override { return Value().ToBoolean(); }
  double ValueAsFloat() override { return Value().ToDouble(); }
  Ref<IInfo> GetInherited() override { Refuse(u"GetInherited"); }
  void SetData(const TData&) override { Refuse(u"SetData"); }
  void SetExternalObject(void*) override { Refuse(u"SetExternalObject"); }
  void SetValue(const Variant&) override { Refuse(u"SetValue"); }
  Ref<IInfo> Call() override { Refuse(u"Call"); }
  Ref<IInfo> Call(std::span<const Variant>) override { Refuse(u"Call"); }
  Ref<IInfo> Element(std::span<const int64_t>) override { Refuse(u"Element"); }
  Ref<IInfo> GetConstructor(std::u16string_view) override { Refuse(u"GetConstructor"); }

 protected:
  // Doesn't return, which is why the overrides above need no return statement after calling it.
  // Without a type the caption in the message is empty.
  [[noreturn]] void Refuse(const char16_t* operation) const {
    throw Exception(Format(kInfoOpNotPossible, {UnicodeString(operation), Caption(type_)}));
  }
  void ReadMaster() {
    if (master_) master_->Read(*exec_);
  }
  void WriteMaster() {
    if (master_) master_->Write(*exec_);
  }
  Variant* Cells() const noexcept { return cells_.Cells(); }
  // An accessor without a type counts as a single cell.
  int32_t Size() const noexcept { return type_ ? type_->Size() : 1; }
  // The part gets the same master as the whole, so reading or writing a record member or array
  // element of a mastered value still runs the external code.
  Ref<IInfo> Sub(TTypeSymbol* type, const TInfoCells& cells) { return CreateInfoFor(*info_, type, cells, master_.get()); }

  TProgramInfo* info_;
  TzymExecution* exec_;
  Ref<TDataMaster> master_;
  TInfoCells cells_;
  TTypeSymbol* type_;
};

// ---------------------------------------------------------------- plain values

class TInfoData : public TInfo {
  ZYM_CLASS(TInfoData, TInfo)
 public:
  using TInfo::TInfo;

  TData Data() override {
    // Cells of a mastered value are just a private copy, so they have to be refreshed before they
    // are looked at. Without a master this does nothing.
    ReadMaster();
    return CopyOf(Cells(), Size());
  }
  // The type's name stands for a value of several cells.
  Variant Value() override {
    ReadMaster();
    if (Size() == 1) return *Cells();
    return Variant::Str(type_ ? type_->Name() : UnicodeString());
  }
  UnicodeString ValueAsString() override {
    ReadMaster();
    // A cell already of the wanted kind is answered directly; anything else goes through Value and
    // the variant's own conversion. The integer and float versions below follow the same pattern.
    if (Size() == 1 && Cells()->vt == varString) return Cells()->AsString();
    return Value().ToString();
  }
  int64_t ValueAsInteger() override {
    ReadMaster();
    if (Size() == 1 && Cells()->vt == varInt64) return Cells()->AsInt();
    return Value().ToInt64();
  }
  double ValueAsFloat() override {
    ReadMaster();
    if (Size() == 1 && Cells()->vt == varDouble) return Cells()->AsFloat();
    return Value().ToDouble();
  }
  Ref<TScriptObj> Obj() override {
    // Only a single cell can hold an object, and it must be of kind varUnknown. Anything else is
    // refused as "Obj"; an object cell holding no object gives an empty reference instead.
    if (Size() != 1) return TInfo::Obj();
    ReadMaster();
    const Variant& cell = *Cells();
    if (cell.vt != varUnknown) return TInfo::Obj();
    return Ref<TScriptObj>(static_cast<TScriptObj*>(cell.u.obj));
  }
  // The value is stored in the kind the type's cells hold, so a typed cell
  // never receives another kind.
  void SetValue(const Variant& v) override {
    if (Size() != 1) throw Exception(Format(kUseDataToWrite, {Caption(type_)}));
    *Cells() = ValueInKind(v, type_);
    // The new value must be in the cells before this call, because the master hands on what its
    // cells hold.
    WriteMaster();
  }
  void SetData(const TData& cells) override {
    // Both checks come before the first cell is copied, so a rejected block leaves the value as it
    // was.
    if (cells.Length() != Size())
      throw Exception(Format(kInvalidDataSize, {int64_t(cells.Length()), int64_t(Size())}));
    // A master deals in whole values, so a cell block is accepted only for a value as large as the
    // master's. For an external record of 3 cells, setting Data on a 1-cell member raises and
    // names the record's type as the one to use.
    if (master_) {
      TTypeSymbol* whole = master_->Type();
      if (!whole || whole->Size() != Size()) throw Exception(Format(kUseDataOfType, {Caption(whole), Caption(type_)}));
    }
    CopyCellRun(cells.Cells(), Cells(), Size());
    WriteMaster();
  }
};

// Has no SetValue or SetData of its own, so the refusing defaults of TInfo keep it read-only.
class TInfoConst final : public TInfo {
  ZYM_CLASS(TInfoConst, TInfo)
 public:
  // The length comes from the data and not from the type, because the type may be null, as it is
  // for array bounds. The accessor retains the block, so `data` may be a temporary.
  TInfoConst(TProgramInfo& info, TTypeSymbol* type, const TData& data)
      : TInfo(info, type, TInfoCells(data, 0), nullptr), length_(data.Length()) {}
  TData Data() override { return CopyOf(Cells(), length_); }
  // A constant without cells reads as an empty variant instead of reading past the block.
  Variant Value() override { return length_ > 0 ? *Cells() : Variant(); }

 private:
  int32_t length_;
};

// ---------------------------------------------------------------- records

class TInfoRecord final : public TInfoData {
  ZYM_CLASS(TInfoRecord, TInfoData)
 public:
  using TInfoData::TInfoData;

  Ref<IInfo> Member(std::u16string_view name) override {
    TFieldSymbol* field = Field(name);
    if (!field) throw Exception(Format(kNoRecordMember, {UnicodeString(name), Caption(type_)}));
    // The member's cells lie inside the record's own run, so nothing is copied and a write through
    // the member accessor changes the record itself. A field at offset 2 starts at the record's
    // third cell.
    return Sub(field->SymType(), cells_.Offset(field->Offset()));
  }
  std::vector<UnicodeString> MemberNames() override {
    std::vector<UnicodeString> names;
    // The member table may hold symbols other than fields; those are left out, in line with
    // Member, which finds fields only.
    for (TSymbol* sym : *Record()->Members())
      if (sym->IsOfClass(TFieldSymbol::StaticClass())) names.push_back(sym->Name());
    return names;
  }

 private:
  TRecordSymbol* Record() const { return static_cast<TRecordSymbol*>(type_->BaseTypeOf()); }
  TFieldSymbol* Field(std::u16string_view name) const {
    // The class filter is what makes the cast below valid. An unknown name gives null, which
    // Member turns into the error.
    TSymbol* sym = Record()->Members()->Lookup(name, cvPrivate, &TFieldSymbol::StaticClass());
    return static_cast<TFieldSymbol*>(sym);
  }
};

// ---------------------------------------------------------------- arrays

// "length", "low" and "high" of an array, as constants.
Ref<IInfo> BoundsMember(TProgramInfo& info, std::u16string_view name, int64_t low, int64_t count, TTypeSymbol* arrayType) {
  // With low 2 and 4 elements, "high" is 2 + 4 - 1 = 5. An empty array starting at 0 has "high"
  // -1, so a loop from low to high runs zero times. Any other name is refused like an unsupported
  // Member.
  int64_t value;
  if (SameTextFast(name, u"length"))
    value = count;
  else if (SameTextFast(name, u"low"))
    value = low;
  else if (SameTextFast(name, u"high"))
    value = low + count - 1;
  else
    throw Exception(Format(kInfoOpNotPossible, {UnicodeString(u"Member"), Caption(arrayType)}));
  // The bound is a computed number with no cell in the script, so it gets a block of its own and
  // no type.
  return NewConstInfo(info, nullptr, OneCell(Variant::Int(value)));
}

// Moves into static-array elements for each index from `from` on; the
// positions in the messages count from 0 across the whole list.
Ref<IInfo> StaticElements(TProgramInfo& info, TTypeSymbol* type, TInfoCells cells, std::span<const int64_t> indices,
                          size_t from, TDataMaster* master) {
  // Each round uses one index and narrows `cells` and `type` to the chosen element. For
  // array[1..3] of array[0..4] of one-cell values, the indices {2, 3} move (2 - 1) * 5 = 5 cells,
  // then 3 * 1 more, ending at cell 8.
  for (size_t i = from; i < indices.size(); ++i) {
    TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
    // An open array is ruled out explicitly because its extent comes from its block, not from
    // bounds stored in the type. An index applied to anything that isn't an array ends up here too
    // and is reported as one too many.
    if (!base || !base->IsOfClass(TStaticArraySymbol::StaticClass()) || base->IsOfClass(TOpenArraySymbol::StaticClass())) {
      // The elements of a dynamic array live in a separate block, so address arithmetic can't go
      // on from here. An accessor for the array at this position takes over with the indices not
      // yet used.
      if (base && base->IsOfClass(TDynamicArraySymbol::StaticClass()))
        return CreateInfoFor(info, type, cells, master)->Element(indices.subspan(i));
      throw Exception(UnicodeString(kTooManyIndices));
    }
    auto* array = static_cast<TStaticArraySymbol*>(base);
    const int64_t index = indices[i];
    // The message carries the position of the index in the list, not its value: for two dimensions
    // of 0..4, the indices {1, 9} report 1.
    if (index > array->HighBound()) throw Exception(Format(kUpperBoundExceeded, {int64_t(i)}));
    if (index < array->LowBound()) throw Exception(Format(kLowerBoundExceeded, {int64_t(i)}));
    TTypeSymbol* element = array->ElementType();
    // Subtracting the low bound makes the index count from 0, since the first element sits at the
    // start of the run whatever its index is.
    cells = cells.Offset(int32_t((index - array->LowBound()) * element->Size()));
    type = element;
  }
  // Fewer indices than dimensions are allowed: the result is then an accessor for the remaining
  // sub-array. An empty list answers an accessor for the starting value itself.
  return CreateInfoFor(info, type, cells, master);
}

class TInfoStaticArray : public TInfoData {
  ZYM_CLASS(TInfoStaticArray, TInfoData)
 public:
  using TInfoData::TInfoData;

  Ref<IInfo> Element(std::span<const int64_t> indices) override {
    return StaticElements(*info_, type_, cells_, indices, 0, master_.get());
  }
  Ref<IInfo> Member(std::u16string_view name) override {
    auto* array = static_cast<TStaticArraySymbol*>(type_->BaseTypeOf());
    return BoundsMember(*info_, name, array->LowBound(), array->ElementCount(), type_);
  }
};

// The parameter refers to a block whose cells from the referenced one on
// are the elements.
class TInfoOpenArray final : public TInfoStaticArray {
  ZYM_CLASS(TInfoOpenArray, TInfoStaticArray)
 public:
  using TInfoStaticArray::TInfoStaticArray;

  Ref<IInfo> Element(std::span<const int64_t> indices) override {
    // At least one index is required here, because the first one is resolved in this method and
    // not in StaticElements.
    if (indices.empty()) throw Exception(UnicodeString(kTooFewIndices));
    const int64_t index = indices[0];
    // With a count of 0 even index 0 fails here, so no element address is computed for an empty
    // array.
    if (index >= Count()) throw Exception(Format(kUpperBoundExceeded, {int64_t(0)}));
    if (index < 0) throw Exception(Format(kLowerBoundExceeded, {int64_t(0)}));
    TTypeSymbol* element = ElementType();
    // The first index is already used up, so the walk starts at position 1 with the element type.
    // Passing the whole list keeps the positions in its messages right.
    return StaticElements(*info_, element, cells_.Offset(int32_t(index * element->Size())), indices, 1,
                          master_.get());
  }
  Ref<IInfo> Member(std::u16string_view name) override { return BoundsMember(*info_, name, 0, Count(), type_); }
  // The size has to come from the element count, because the number of elements depends on the
  // block passed and not on the type.
  TData Data() override { return CopyOf(Cells(), int32_t(Count() * ElementType()->Size())); }

 private:
  TTypeSymbol* ElementType() const { return static_cast<TArraySymbol*>(type_->BaseTypeOf())->ElementType(); }
  int64_t Count() const {
    // The elements run from the referenced cell to the end of its block: a block of 12 cells,
    // referenced from cell 4 with elements of 2 cells, gives (12 - 4) / 2 = 4. Cells without an
    // owning block answer -1 and are treated as an empty array.
    const int64_t cells = cells_.CellsToBlockEnd();
    // The minimum of 1 keeps the division below valid for an element type of size 0.
    const int32_t size = std::max<int32_t>(1, ElementType()->Size());
    return cells < 0 ? 0 : cells / size;
  }
};

class TInfoDynamicArrayBase : public TInfoData {
  ZYM_CLASS(TInfoDynamicArrayBase, TInfoData)
 public:
  using TInfoData::TInfoData;

 protected:
  // Answers null both for a cell that isn't an object and for one that holds none, so callers must
  // check before using the result. Reads treat null as an empty array; writes use EnsureArray
  // instead.
  TScriptDynamicArray* Array() const {
    const Variant& cell = *Cells();
    if (cell.vt != varUnknown || !cell.u.obj) return nullptr;
    return static_cast<TScriptDynamicArray*>(static_cast<TScriptObj*>(cell.u.obj)->Implementor());
  }
  // The array, made empty first when the cell holds none.
  TScriptDynamicArray& EnsureArray() {
    if (TScriptDynamicArray* a = Array()) return *a;
    Ref<TScriptDynamicArray> made = TScriptDynamicArray::Create(ElementType());
    // The array has to be stored in the cell before returning: the local reference ends with this
    // method, and the reference handed out relies on the cell keeping the array alive.
    Cells()->SetObject(made.get());
    return *made;
  }
  TTypeSymbol* ElementType() const { return static_cast<TArraySymbol*>(type_->BaseTypeOf())->ElementType(); }
};

// A separate accessor over the cell of the array, so that a host can change the length by setting
// a value. It looks the array up anew on each access and so follows a later assignment to the
// variable.
class TInfoDynamicArrayLength final : public TInfoDynamicArrayBase {
  ZYM_CLASS(TInfoDynamicArrayLength, TInfoDynamicArrayBase)
 public:
  using TInfoDynamicArrayBase::TInfoDynamicArrayBase;
  // Overridden so that the inherited conversions work on the length and not on the array reference
  // in the cell.
  Variant Value() override { return Variant::Int(ValueAsInteger()); }
  int64_t ValueAsInteger() override {
    TScriptDynamicArray* a = Array();
    return a ? a->ArrayLength() : 0;
  }
  void SetValue(const Variant& v) override {
    const int64_t length = v.ToInt64();
    // The check comes before EnsureArray, so a bad length leaves an empty cell empty. The upper
    // limit keeps the narrowing to 32 bits exact.
    if (length < 0 || length > INT32_MAX) throw Exception(Format(u"Array length is incorrect (%d)", {length}));
    // Setting any valid length, even 0, on a cell without an array creates one.
    EnsureArray().SetArrayLength(int32_t(length));
  }
};

class TInfoDynamicArray final : public TInfoDynamicArrayBase {
  ZYM_CLASS(TInfoDynamicArray, TInfoDynamicArrayBase)
 public:
  using TInfoDynamicArrayBase::TInfoDynamicArrayBase;

  Ref<IInfo> Element(std::span<const int64_t> indices) override {
    if (indices.empty()) throw Exception(UnicodeString(kTooFewIndices));
    TScriptDynamicArray* a = Array();
    const int64_t index = indices[0];
    // Without an array the length is 0, so an index of 0 or more fails the upper test and a
    // negative one the lower test. That is why `a` can be used below without another check.
    const int64_t length = a ? a->ArrayLength() : 0;
    if (index >= length) throw Exception(Format(kUpperBoundExceeded, {int64_t(0)}));
    if (index < 0) throw Exception(Format(kLowerBoundExceeded, {int64_t(0)}));
    TTypeSymbol* element = ElementType();
    // The accessor covers the array's data block and retains it, so its cells stay allocated even
    // if the array lets go of that block later. Index 3 with elements of 2 cells starts at cell 6.
    TInfoCells cells(a->Data, int32_t(index * a->ElementSize()));
    return StaticElements(*info_, element, cells, indices, 1, master_.get());
  }
  Ref<IInfo> Member(std::u16string_view name) override {
    // "length" is taken out before BoundsMember, which would answer a constant; here it has to be
    // writable. "low" and "high" remain constants, fixed when the accessor is made.
    if (SameTextFast(name, u"length")) return MakeRef<TInfoDynamicArrayLength>(*info_, type_, cells_, master_.get());
    TScriptDynamicArray* a = Array();
    return BoundsMember(*info_, name, 0, a ? a->ArrayLength() : 0, type_);
  }
  // Answers the cells of the elements, not the single reference cell that the inherited version
  // would copy. No array gives an empty block.
  TData Data() override {
    TScriptDynamicArray* a = Array();
    return a ? CopyOf(a->Data.Cells(), a->Data.Length()) : TData();
  }
  // The whole content is replaced, so the new length follows from the number of cells: 6 cells
  // with elements of 3 make 2 elements. An incomplete last element is rejected, and 7 cells report
  // 6 as the size expected. An empty block passes and leaves an array without elements.
  void SetData(const TData& cells) override {
    const int32_t size = std::max<int32_t>(1, ElementType()->Size());
    if (cells.Length() % size != 0)
      throw Exception(Format(kInvalidDataSize, {int64_t(cells.Length()), int64_t(cells.Length() / size * size)}));
    // The copy keeps the array from sharing a block with the caller, who may go on changing it.
    EnsureArray().ReplaceData(CopyOf(cells.Cells(), cells.Length()));
  }
  // A cell without an array gives an empty reference here, not a refusal.
  Ref<TScriptObj> Obj() override { return Ref<TScriptObj>(Array()); }
};

// ---------------------------------------------------------------- classes

// Accessors whose cell holds an object (class types) or a class reference
// (class-of types).
class TInfoClass : public TInfoData {
  ZYM_CLASS(TInfoClass, TInfoData)
 public:
  using TInfoData::TInfoData;

  // Only class types have methods here; a class reference reaches its
  // class's constructors through GetConstructor.
  Ref<IInfo> Method(std::u16string_view name) override {
    // The lookup starts from the object's own class, so a method declared in a descendant is found
    // through a variable of the parent type. After GetInherited it starts from the static type.
    TClassSymbol* cls = IsClassOf() ? nullptr : ClassOfValue();
    if (!cls) throw Exception(Format(kNotAClassNoMethod, {Caption(type_), UnicodeString(name)}));
    // Restricting the lookup to methods makes the casts below valid and reports a field or
    // property of that name as a missing method.
    TSymbol* sym = cls->Members()->Lookup(name, cvMagic, &TMethodSymbol::StaticClass());
    if (!sym) throw Exception(Format(kMethodNotFoundInClass, {UnicodeString(name), cls->Name()}));
    return NewFuncInfo(*info_, static_cast<TMethodSymbol*>(sym), SelfValue(static_cast<TMethodSymbol*>(sym)),
                       forceStatic_);
  }
  Ref<IInfo> GetConstructor(std::u16string_view name) override {
    // Works for both kinds of cell. An object gives its own class, and a nil class reference falls
    // back to the class named by the type.
    TClassSymbol* cls = ClassOfValue();
    if (!cls) throw Exception(Format(kNotAClassNoMethod, {Caption(type_), UnicodeString(name)}));
    TSymbol* sym = cls->Members()->Lookup(name, cvMagic, &TMethodSymbol::StaticClass());
    if (!sym || static_cast<TMethodSymbol*>(sym)->Kind() != rkConstructor)
      throw Exception(Format(kMethodNotFoundInClass, {UnicodeString(name), cls->Name()}));
    // Passing a class reference as Self is what makes the routine accessor create a new object.
    // The class has been resolved already, so the constructor found is run as it is, without
    // virtual dispatch.
    return NewFuncInfo(*info_, static_cast<TMethodSymbol*>(sym), Variant::Int(ClassRefOf(cls)), true);
  }
  // The same value seen as an instance of the parent class: its methods
  // run statically.
  Ref<IInfo> GetInherited() override {
    // The climb starts from the static type and not from the object's class, so repeated calls go
    // up one level each: from C to its parent B, then to B's parent A.
    TClassSymbol* cls = StaticClassType();
    TClassSymbol* parent = cls ? cls->ParentClass() : nullptr;
    if (!parent) Refuse(u"GetInherited");
    // The same cells are passed on, so the new accessor still refers to the same object; only the
    // type it is seen as changes.
    Ref<IInfo> inherited = CreateInfoFor(*info_, IsClassOf() ? static_cast<TTypeSymbol*>(parent->MetaSymbol()) : parent,
                                         cells_, master_.get());
    // The cast holds because CreateInfoFor makes a TInfoClassObj or TInfoClassOf for these two
    // types, and both derive from TInfoClass.
    static_cast<TInfoClass*>(inherited.get())->forceStatic_ = true;
    return inherited;
  }
  Ref<TScriptObj> Obj() override {
    // The cell of a class-of type holds a number, not an object, so there is no object to answer.
    if (IsClassOf()) return {};
    return Ref<TScriptObj>(Object());
  }
  // "(nil)" for no object; a destroyed one is marked. Value itself stays
  // the reference, which hosts pass on.
  UnicodeString ValueAsString() override {
    if (IsClassOf()) {
      TClassSymbol* cls = ClassOfRef(Cells()->ToInt64());
      return cls ? cls->Name() : UnicodeString(u"(nil)");
    }
    TScriptObj* obj = Object();
    if (!obj) return UnicodeString(u"(nil)");
    TClassSymbol* cls = obj->ClassSymbol();
    if (obj->Destroyed()) return cls ? u"destroyed " + cls->Name() : UnicodeString(u"destroyed object");
    return cls ? cls->Name() : UnicodeString(u"(nil)");
  }

 protected:
  // The test is made on the base type, so a type that merely stands for another is judged by what
  // it stands for.
  bool IsClassOf() const { return type_->BaseTypeOf()->IsOfClass(TClassOfSymbol::StaticClass()); }
  TClassSymbol* StaticClassType() const {
    TTypeSymbol* base = type_->BaseTypeOf();
    if (base->IsOfClass(TClassOfSymbol::StaticClass())) return static_cast<TClassOfSymbol*>(base)->ClassSymbol();
    return base->IsOfClass(TClassSymbol::StaticClass()) ? static_cast<TClassSymbol*>(base) : nullptr;
  }
  TScriptObj* Object() const {
    const Variant& cell = *Cells();
    return cell.vt == varUnknown ? static_cast<TScriptObj*>(cell.u.obj) : nullptr;
  }
  // The class of the value (the object's own class), else the static type.
  TClassSymbol* ClassOfValue() const {
    if (IsClassOf()) {
      TClassSymbol* cls = ClassOfRef(Cells()->ToInt64());
      return cls ? cls : StaticClassType();
    }
    TScriptObj* obj = Object();
    // Ignoring the object's class under forceStatic_ is what makes Method on an inherited view
    // find the parent's version and not the override.
    if (obj && obj->ClassSymbol() && !forceStatic_) return obj->ClassSymbol();
    return StaticClassType();
  }
  // Self of a call of `method`: the object, or a class reference for class
  // methods and for calls without an object.
  Variant SelfValue(TMethodSymbol* method) const {
    TScriptObj* obj = IsClassOf() ? nullptr : Object();
    // Constructors are excluded so that calling one through an object's accessor makes a new
    // object and doesn't run again on the existing one.
    if (obj && !method->IsClassMethod() && method->Kind() != rkConstructor) return Variant::Obj(obj);
    // The object's own class comes first, even on an inherited view: a class method run statically
    // from the parent still receives the actual class as Self.
    TClassSymbol* cls = obj && obj->ClassSymbol() ? obj->ClassSymbol() : ClassOfValue();
    return Variant::Int(ClassRefOf(cls));
  }

  // Set by GetInherited. It makes method lookup use the static type and is passed on to the
  // routine accessors, where it turns off virtual dispatch.
  bool forceStatic_ = false;
};

class TInfoProperty;

class TInfoClassObj final : public TInfoClass {
  ZYM_CLASS(TInfoClassObj, TInfoClass)
 public:
  using TInfoClass::TInfoClass;

  // Defined further down, because it creates a TInfoProperty and that class must be complete
  // first.
  Ref<IInfo> Member(std::u16string_view name) override;
  std::vector<UnicodeString> MemberNames() override {
    std::vector<UnicodeString> names;
    // Names come from the static type first and then from each ancestor, so a name declared again
    // in a descendant appears twice. Member looks in the object's own class instead and can
    // therefore find names that aren't listed here.
    for (TClassSymbol* c = StaticClassType(); c; c = c->ParentClass())
      for (TSymbol* sym : *c->Members())
        if (sym->IsOfClass(TFieldSymbol::StaticClass()) || sym->IsOfClass(TPropertySymbol::StaticClass()))
          names.push_back(sym->Name());
    return names;
  }
  void* ExternalObject() override {
    TScriptObj* obj = Object();
    return obj ? obj->ExternalObject() : nullptr;
  }
  void SetExternalObject(void* host) override {
    // Without an object the call has no effect and raises nothing.
    if (TScriptObj* obj = Object()) obj->SetExternalObject(host);
  }
};

class TInfoClassOf final : public TInfoClass {
  ZYM_CLASS(TInfoClassOf, TInfoClass)
 public:
  using TInfoClass::TInfoClass;
};

// ---------------------------------------------------------------- routines

class TInfoFunc final : public TInfo {
  ZYM_CLASS(TInfoFunc, TInfo)
 public:
  // The routine symbol doubles as the accessor's type, so refusal messages name the routine. There
  // are no cells, since a routine has no stored value to read.
  TInfoFunc(TProgramInfo& info, TFuncSymbol* func, const Variant& self, bool forceStatic)
      : TInfo(info, func, TInfoCells(), nullptr), func_(func), self_(self), forceStatic_(forceStatic) {}

  // The parameters prepared for the next Call().
  Ref<IInfo> Parameter(std::u16string_view name) override {
    int32_t at = 0;
    for (int32_t i = 0; i < func_->ParamTotal(); ++i) {
      TParamSymbol* p = func_->Param(i);
      if (SameTextFast(p->Name(), name)) {
        // The cells must exist before an accessor can point at them. All parameters share one
        // block: with sizes 1, 3 and 1 the third starts at cell 4, and what is written there is
        // what Call() passes.
        PrepareParameters();
        return CreateInfoFor(*info_, p->SymType(), TInfoCells(params_, at));
      }
      at += p->SymType() ? p->SymType()->Size() : 1;
    }
    throw Exception(Format(kNoParameterFound, {UnicodeString(name), func_->Name()}));
  }
  Ref<IInfo> Call() override {
    PrepareParameters();
    // Passes the prepared block cell by cell, so a parameter of several cells takes up several
    // entries. The block is kept afterwards, so a second Call() uses the same values unless they
    // are changed.
    return Run(std::span<const Variant>(params_.Cells(), size_t(params_.Length())));
  }
  // The arguments given here are used alone; values set through Parameter are ignored. One entry
  // stands for one parameter, so a parameter of several cells can't be passed this way and is
  // rejected before anything runs.
  Ref<IInfo> Call(std::span<const Variant> args) override {
    if (int32_t(args.size()) != func_->ParamTotal())
      throw Exception(Format(kInvalidParamCount, {int64_t(args.size()), int64_t(func_->ParamTotal()), func_->Name()}));
    for (int32_t i = 0; i < func_->ParamTotal(); ++i) {
      TParamSymbol* p = func_->Param(i);
      if (p->SymType() && p->SymType()->Size() > 1)
        throw Exception(Format(kUseParameterProperty, {p->Name(), func_->Name()}));
    }
    return Run(args);
  }
  void* ExternalObject() override { return external_; }
  void SetExternalObject(void* host) override { external_ = host; }
  Ref<IInfo> GetInherited() override {
    auto* method = func_->IsOfClass(TMethodSymbol::StaticClass()) ? static_cast<TMethodSymbol*>(func_) : nullptr;
    if (!method || !method->InheritedMethod()) Refuse(u"GetInherited");
    // Running the inherited method statically is essential: virtual dispatch on the same Self
    // would lead back to the override. Prepared parameters and the external object aren't carried
    // over.
    return NewFuncInfo(*info_, method->InheritedMethod(), self_, true);
  }

 private:
  // The prepared parameter cells, each at its type's default.
  void PrepareParameters() {
    // Preparing happens once. Replacing the block later would drop values already set and leave
    // earlier parameter accessors on cells that are no longer passed.
    if (params_.Length() > 0 || func_->ParamTotal() == 0) return;
    int32_t total = 0;
    for (int32_t i = 0; i < func_->ParamTotal(); ++i)
      total += func_->Param(i)->SymType() ? func_->Param(i)->SymType()->Size() : 1;
    params_ = TData(total);
    int32_t at = 0;
    for (int32_t i = 0; i < func_->ParamTotal(); ++i) {
      TTypeSymbol* type = func_->Param(i)->SymType();
      // An untyped parameter still takes its one cell, matching the offsets computed in Parameter,
      // but there is no default to fill in.
      if (type) type->FillDefault(TDataPtr{params_.Cells() + at, params_.Block()});
      at += type ? type->Size() : 1;
    }
  }

  // Runs the routine; a virtual method of an object runs the entry of the
  // object's class (of the class named by Self for class methods).
  Ref<IInfo> Run(std::span<const Variant> args) {
    TFuncSymbol* target = func_;
    const Variant* self = nullptr;
    if (func_->IsOfClass(TMethodSymbol::StaticClass())) {
      auto* method = static_cast<TMethodSymbol*>(func_);
      // Self is passed for methods only; a plain routine keeps the null pointer and its frame gets
      // no Self.
      self = &self_;
      if (method->IsVirtual() && !forceStatic_) {
        TClassSymbol* cls = nullptr;
        if (self_.vt == varUnknown && self_.u.obj) cls = static_cast<TScriptObj*>(self_.u.obj)->ClassSymbol();
        else if (self_.vt == varInt64) cls = ClassOfRef(self_.AsInt());
        // The slot number is the same throughout a class hierarchy, so the slot taken from the
        // declared method picks the override of the actual class. If Self names no class, the
        // declared method runs.
        if (cls) target = cls->VirtualSlotMethod(method->VirtualSlot());
      }
      // Tested after the dispatch, so a virtual constructor called on a class reference runs the
      // version of the class that is being created.
      if (method->Kind() == rkConstructor) return Construct(static_cast<TMethodSymbol*>(target), args);
    }
    // Anything raised by the routine leaves from here, so the destroyed mark below is set only
    // after the destructor has finished.
    TData result = RunRoutineFrame(*exec_, target, self, args, external_);
    // A destructor call leaves its object destroyed, as in a script.
    if (func_->Kind() == rkDestructor && self_.vt == varUnknown && self_.u.obj)
      static_cast<TScriptObj*>(self_.u.obj)->SetDestroyed(true);
    // A procedure has no value, so the caller gets an empty reference and must check it before
    // use.
    if (!func_->Result()) return {};
    // The accessor retains the block of the copied result, so it stays usable after this method
    // returns and after the frame is gone.
    return CreateInfoFor(*info_, func_->Result()->SymType(), TInfoCells(result, 0));
  }

  // A constructor called on a class makes the object, runs the constructor
  // on it with the pending host object attached, and answers the object.
  Ref<IInfo> Construct(TMethodSymbol* ctor, std::span<const Variant> args) {
    TClassSymbol* cls = nullptr;
    Variant self = self_;
    // An integer Self is a class reference and asks for a new object. A Self that is already an
    // object is used as it is, and the constructor simply runs on it.
    if (self_.vt == varInt64) {
      cls = ClassOfRef(self_.AsInt());
      if (!cls) throw Exception(UnicodeString(u"ClassType is nil"));
      Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(cls, nullptr);
      // Attached before the constructor runs, so its body can already reach the host object.
      if (external_) obj->SetExternalObject(external_);
      // `obj` ends with this block; from here on the object is held by `self`.
      self = Variant::Obj(obj.get());
    } else if (self_.vt == varUnknown && self_.u.obj) {
      cls = static_cast<TScriptObj*>(self_.u.obj)->ClassSymbol();
    }
    RunRoutineFrame(*exec_, ctor, &self, args, external_);
    // The result is seen as the class actually created and sits in a cell of its own, which keeps
    // the object alive as long as the accessor exists.
    return CreateInfoFor(*info_, cls, TInfoCells(OneCell(self), 0));
  }

  TFuncSymbol* func_;
  Variant self_;
  bool forceStatic_;
  // Stays set after a call, so each later call through this accessor uses the same host object
  // until another is set.
  void* external_ = nullptr;
  // Empty until the first Parameter or Call() without arguments, then one run of cells for all
  // parameters in declaration order.
  TData params_;
};

// ---------------------------------------------------------------- properties

class TInfoProperty final : public TInfo {
  ZYM_CLASS(TInfoProperty, TInfo)
 public:
  // Holds a counted reference, so the object outlives the script variable it came from while the
  // accessor is in use. A null object is accepted here and raises at the first access to the
  // value.
  TInfoProperty(TProgramInfo& info, TPropertySymbol* prop, TScriptObj* obj)
      : TInfo(info, prop->SymType(), TInfoCells(), nullptr), prop_(prop), obj_(obj) {}

  Ref<IInfo> Parameter(std::u16string_view name) override {
    TParamsSymbolTable* params = prop_->IndexParams();
    int32_t at = 0;
    for (int32_t i = 0; params && i < params->SymbolTotal(); ++i) {
      TParamSymbol* p = params->GetSymbol(i);
      if (SameTextFast(p->Name(), name)) {
        // Index values are set through the returned accessor before reading or writing the
        // property. They stay in place, so a read followed by a write addresses the same item.
        PrepareIndexes();
        return CreateInfoFor(*info_, p->SymType(), TInfoCells(indexes_, at));
      }
      at += p->SymType() ? p->SymType()->Size() : 1;
    }
    throw Exception(Format(kNoIndexParameter, {UnicodeString(name), prop_->Name()}));
  }
  Variant Value() override {
    // Goes through Data, so it runs the read method if there is one. For a value of several cells
    // the first cell is answered.
    TData cells = Data();
    return cells.Length() > 0 ? cells[0] : Variant();
  }
  TData Data() override {
    TSymbol* read = prop_->ReadAccess();
    if (!read) throw Exception(UnicodeString(kWriteOnlyProperty));
    // A property backed by a field is read straight from the object's cells without running script
    // code; otherwise the read method is called with the index values as its arguments.
    if (read->IsOfClass(TFieldSymbol::StaticClass())) {
      auto* field = static_cast<TFieldSymbol*>(read);
      return CopyOf(ObjectCells() + field->Offset(), Size());
    }
    // Indexes the host hasn't set are passed with their type's default.
    PrepareIndexes();
    Variant self = Variant::Obj(obj_.get());
    return RunRoutineFrame(*exec_, Accessor(read), &self, IndexCells());
  }
  // One cell is handed on, so a property of several cells fails the size check in SetData and has
  // to be written through Data.
  void SetValue(const Variant& v) override { SetData(OneCell(ValueInKind(v, type_))); }
  void SetData(const TData& cells) override {
    TSymbol* write = prop_->WriteAccess();
    if (!write) throw Exception(UnicodeString(kReadOnlyProperty));
    if (cells.Length() != Size()) throw Exception(Format(kInvalidDataSize, {int64_t(cells.Length()), int64_t(Size())}));
    if (write->IsOfClass(TFieldSymbol::StaticClass())) {
      auto* field = static_cast<TFieldSymbol*>(write);
      CopyCellRun(cells.Cells(), ObjectCells() + field->Offset(), Size());
      return;
    }
    PrepareIndexes();
    // The write method takes the indexes first and the new value last: with 2 index cells and a
    // value of 1 cell, 3 cells are passed and the value is in the third.
    TData args(indexes_.Length() + cells.Length());
    CopyCellRun(indexes_.Cells(), args.Cells(), indexes_.Length());
    CopyCellRun(cells.Cells(), args.Cells() + indexes_.Length(), cells.Length());
    Variant self = Variant::Obj(obj_.get());
    RunRoutineFrame(*exec_, Accessor(write), &self, std::span<const Variant>(args.Cells(), size_t(args.Length())));
  }

 private:
  Variant* ObjectCells() {
    if (!obj_) throw Exception(UnicodeString(u"Object not instantiated"));
    return obj_->Data.Cells();
  }
  TFuncSymbol* Accessor(TSymbol* sym) {
    // Fields are handled by the callers beforehand, so whatever gets here must be a method; the
    // cast below depends on it.
    ZYM_ASSERT(sym->IsOfClass(TMethodSymbol::StaticClass()), "zymInfo");
    if (!obj_) throw Exception(UnicodeString(u"Object not instantiated"));
    auto* method = static_cast<TMethodSymbol*>(sym);
    // Uses the override of the object's own class, so a descendant that replaces a virtual read or
    // write method is respected.
    if (method->IsVirtual() && obj_->ClassSymbol()) return obj_->ClassSymbol()->VirtualSlotMethod(method->VirtualSlot());
    return method;
  }
  void PrepareIndexes() {
    TParamsSymbolTable* params = prop_->IndexParams();
    // Returns early once the cells exist, so indexes already set survive, and also for a property
    // without indexes, whose index run stays empty.
    if (indexes_.Length() > 0 || !params) return;
    int32_t total = 0;
    for (int32_t i = 0; i < params->SymbolTotal(); ++i) total += params->GetSymbol(i)->SymType()->Size();
    indexes_ = TData(total);
    int32_t at = 0;
    for (int32_t i = 0; i < params->SymbolTotal(); ++i) {
      TTypeSymbol* type = params->GetSymbol(i)->SymType();
      type->FillDefault(TDataPtr{indexes_.Cells() + at, indexes_.Block()});
      at += type->Size();
    }
  }
  std::span<const Variant> IndexCells() const { return {indexes_.Cells(), size_t(indexes_.Length())}; }

  TPropertySymbol* prop_;
  Ref<TScriptObj> obj_;
  TData indexes_;
};

// The lookup uses the class of the object if there is one, so members of a descendant are
// reachable through a variable of the parent type.
Ref<IInfo> TInfoClassObj::Member(std::u16string_view name) {
  TClassSymbol* cls = ClassOfValue();
  TSymbol* sym = cls ? cls->Members()->Lookup(name, cvMagic) : nullptr;
  if (!sym) throw Exception(Format(kNotAClassMember, {UnicodeString(name), Caption(type_)}));
  if (sym->IsOfClass(TFieldSymbol::StaticClass())) {
    TScriptObj* obj = Object();
    if (!obj) throw Exception(UnicodeString(u"Object not instantiated"));
    auto* field = static_cast<TFieldSymbol*>(sym);
    // The field accessor covers the object's own data block, so writes take effect in the object
    // at once. No master is passed, since these cells don't belong to the master's private copy.
    return CreateInfoFor(*info_, field->SymType(), TInfoCells(obj->Data, field->Offset()));
  }
  // A property accessor is made even without an object; the error then comes on the first read or
  // write, whereas a field raises right here.
  if (sym->IsOfClass(TPropertySymbol::StaticClass()))
    return MakeRef<TInfoProperty>(*info_, static_cast<TPropertySymbol*>(sym), Object());
  throw Exception(Format(kUnsupportedClassMember, {UnicodeString(name)}));
}

}  // namespace

// ---------------------------------------------------------------- factories

Ref<IInfo> CreateInfoFor(TProgramInfo& info, TTypeSymbol* type, const TInfoCells& cells, TDataMaster* master) {
  // The base type picks the accessor class, but the declared type is what gets passed on, so
  // messages show the name used in the script.
  TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
  ZYM_ASSERT(base, "zymInfo");
  if (base->IsOfClass(TRecordSymbol::StaticClass())) return MakeRef<TInfoRecord>(info, type, cells, master);
  // Must be tested before the static array: an open array needs the accessor that counts elements
  // from the block and not from bounds in the type.
  if (base->IsOfClass(TOpenArraySymbol::StaticClass())) return MakeRef<TInfoOpenArray>(info, type, cells, master);
  if (base->IsOfClass(TStaticArraySymbol::StaticClass())) return MakeRef<TInfoStaticArray>(info, type, cells, master);
  if (base->IsOfClass(TDynamicArraySymbol::StaticClass()))
    return MakeRef<TInfoDynamicArray>(info, type, cells, master);
  if (base->IsOfClass(TClassSymbol::StaticClass())) return MakeRef<TInfoClassObj>(info, type, cells, master);
  if (base->IsOfClass(TClassOfSymbol::StaticClass())) return MakeRef<TInfoClassOf>(info, type, cells, master);
  // Routine values, interfaces and any-type parameters are one plain cell.
  if (base->IsOfClass(TBaseSymbol::StaticClass()) || base->IsOfClass(TEnumerationSymbol::StaticClass()) ||
      base->IsOfClass(TFuncSymbol::StaticClass()) || base->IsOfClass(TInterfaceSymbol::StaticClass()) ||
      base->IsOfClass(TAnyTypeSymbol::StaticClass()) || base->IsOfClass(TNilSymbol::StaticClass()))
    return MakeRef<TInfoData>(info, type, cells, master);
  AssertionFailure(u"zymInfo");
}

Ref<IInfo> NewConstInfo(TProgramInfo& info, TTypeSymbol* type, const TData& cells) {
  return MakeRef<TInfoConst>(info, type, cells);
}

Ref<IInfo> NewFuncInfo(TProgramInfo& info, TFuncSymbol* func, const Variant& self, bool forceStatic) {
  return MakeRef<TInfoFunc>(info, func, self, forceStatic);
}

// ---------------------------------------------------------------- external variables

TExternalVarDataMaster::TExternalVarDataMaster(TExternalVarSymbol* symbol) : symbol_(symbol) {
  TTypeSymbol* type = symbol->SymType();
  Cells = TData(type ? type->Size() : 1);
  // The defaults matter for a variable without a read function: it reads as the default until a
  // value is written, and then as the last value written.
  if (type) type->FillDefault(TDataPtr{Cells.Cells(), Cells.Block()});
}

TTypeSymbol* TExternalVarDataMaster::Type() const { return symbol_->SymType(); }

void TExternalVarDataMaster::Read(TzymExecution& exec) {
  if (TFuncSymbol* read = symbol_->ReadFunc()) {
    // The read function runs on each refresh, so its side effects happen with every read through
    // an accessor.
    TData value = RunRoutineFrame(exec, read, nullptr, {});
    // The value is copied into the existing cells and doesn't replace the block, because accessors
    // hold pointers into it. The smaller length keeps the copy within both blocks if the function
    // answers a different number of cells.
    CopyCellRun(value.Cells(), Cells.Cells(), std::min(value.Length(), Cells.Length()));
  }
}

void TExternalVarDataMaster::Write(TzymExecution& exec) {
  // Without a write function the new value simply stays in the master's cells.
  if (TFuncSymbol* write = symbol_->WriteFunc())
    RunRoutineFrame(exec, write, nullptr, std::span<const Variant>(Cells.Cells(), size_t(Cells.Length())));
}

}  // namespace zym
