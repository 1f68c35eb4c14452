// TIzymUnitList: the ordered units a configuration offers every
// compilation. It does not own its units: a unit that is a component
// leaves the list when it is destroyed (the engine is told), the internal
// unit lives for the whole process.
#pragma once

#include <cstdint>

#include "zym/compiler/unit.h"
#include "zym/util/containers.h"

namespace zym {

class TIzymUnitList {
 public:
  TIzymUnitList() = default;
  TIzymUnitList(const TIzymUnitList&) = delete;
  TIzymUnitList& operator=(const TIzymUnitList&) = delete;

  int32_t Count() const noexcept { return items_.Count(); }
  IzymUnit* operator[](int32_t index) const { return items_[index]; }
  IzymUnit* Items(int32_t index) const { return items_[index]; }

  int32_t Add(IzymUnit* unit) { return items_.Add(unit); }
  // Index of `unit` (by identity), or -1.
  int32_t IndexOf(const IzymUnit* unit) const noexcept;
  // Removes `unit` when listed; answers whether it was.
  bool Remove(const IzymUnit* unit) noexcept;
  // The first unit with that name (case-insensitive), or null.
  IzymUnit* FindByName(std::u16string_view name) const;
  void Clear() noexcept { items_.Clear(); }

  IzymUnit* const* begin() const noexcept { return items_.begin(); }
  IzymUnit* const* end() const noexcept { return items_.end(); }

 private:
  TSimpleList<IzymUnit*> items_;
};

}  // namespace zym
