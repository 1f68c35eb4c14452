// Slow paths of Variant copy and clear: the payload holds a counted pointer.
#include "zym/util/variant.h"

#include "zym/util/celldata.h"

namespace zym {

Variant Variant::BlockRef(CellBlock* block, int32_t index) noexcept {
  Variant r;
  r.vt = vkRefBlock;
  r.u.blk = block;
  r.aux = index;
  if (block) {
    block->Retain();
    r.managed = 1;
  }
  return r;
}

void Variant::RetainPayload() const noexcept {
  switch (vt) {
    case varString: u.s->Retain(); break;
    case varUnknown: u.obj->Retain(); break;
    case vkRefBlock: u.blk->Retain(); break;
    default: break;
  }
}

void Variant::ReleasePayload() noexcept {
  // Empty the cell first: releasing an object can run code that reads it.
  Payload p = u;
  uint16_t kind = vt;
  u.i = 0;
  vt = varEmpty;
  managed = 0;
  switch (kind) {
    case varString: p.s->Release(); break;
    case varUnknown: p.obj->Release(); break;
    case vkRefBlock: p.blk->Release(); break;
    default: break;
  }
}

}  // namespace zym
