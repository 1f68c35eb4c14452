/*
 * Searches run linearly in list order, by pointer identity for IndexOf and Remove and by
 * case-insensitive name for FindByName, so the earlier of two units with equal names wins.
 */
#include "zym/front/unit_list.h"

#include "zym/util/textcompare.h"

namespace zym {

int32_t TIzymUnitList::IndexOf(const IzymUnit* unit) const noexcept {
  for (int32_t i = 0; i < items_.Count(); ++i)
    if (items_[i] == unit) return i;
  return -1;
}

bool TIzymUnitList::Remove(const IzymUnit* unit) noexcept {
  int32_t i = IndexOf(unit);
  if (i < 0) return false;
  (void)items_.Extract(i);
  return true;
}

IzymUnit* TIzymUnitList::FindByName(std::u16string_view name) const {
  for (IzymUnit* u : items_)
    if (SameTextFast(u->NameOfUnit().view(), name)) return u;
  return nullptr;
}

}  // namespace zym
