// Script objects: class instances, dynamic arrays and interface values are
// counted objects that live in interface cells.
#pragma once

#include "util/refcount.h"

namespace zym {

class TScriptObj : public TRefCountedObject {
  ZYM_CLASS(TScriptObj, TRefCountedObject)
};

}  // namespace zym
