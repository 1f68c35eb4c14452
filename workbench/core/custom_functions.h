// The workbench's host unit "CustomFunctions": the six routines scripts
// call to draw into the output picture, to write lines into the result
// pane and to keep the window responsive during a long run.
//
// Each handler reads every parameter by name, in the order of the
// declaration, before it acts. The handlers are generic over the info
// object so that only reading by name (ValueAsInteger, ValueAsString) is
// asked of it; nothing on the per-pixel path allocates.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include <zym/zym.h>

#include "core/surface.h"

namespace lumarc {

inline constexpr char16_t kCustomFunctionsUnitName[] = u"CustomFunctions";

// One host routine as declared: its name and its value parameters.
struct TCustomRoutine {
  const char16_t* Name;
  std::span<const char16_t* const> ParamNames;
  // "Integer" for every parameter, except writeln's "String".
  const char16_t* ParamType;
};

// PutPixel, Line, Ellipse, Rectangle, writeln and Pump, in that order.
std::span<const TCustomRoutine> CustomRoutines() noexcept;

// What the routines act on; all three callbacks must be set.
struct TCustomFunctionsHost {
  TPictureSurface* Surface = nullptr;
  // Appends one line to the result pane.
  std::function<void(const zym::UnicodeString& line)> AddLine;
  // The current local date and time, as the pane shows it.
  std::function<zym::UnicodeString()> Now;
  // Processes the window's pending messages (where Stop and Run arrive).
  std::function<void()> Pump;
};

class TCustomFunctions {
 public:
  explicit TCustomFunctions(TCustomFunctionsHost host) : host_(std::move(host)) {}
  TCustomFunctions(const TCustomFunctions&) = delete;
  TCustomFunctions& operator=(const TCustomFunctions&) = delete;

  // Adds the six procedures to the unit's Functions, in order: the name,
  // the handler (bound to this object, which must outlive the unit's
  // runs), then the parameters with their names and types. No result type.
  void Declare(zym::TzymUnit& unit);

  template <class Info>
  void PutPixel(Info& info) {
    const int64_t x = info.ValueAsInteger(u"x"), y = info.ValueAsInteger(u"y");
    const int64_t r = info.ValueAsInteger(u"r"), g = info.ValueAsInteger(u"g"), b = info.ValueAsInteger(u"b");
    DrawPutPixel(*host_.Surface, x, y, r, g, b);
    ++pixelsDrawn_;
  }
  template <class Info>
  void Line(Info& info) {
    const int64_t x1 = info.ValueAsInteger(u"x1"), y1 = info.ValueAsInteger(u"y1");
    const int64_t x2 = info.ValueAsInteger(u"x2"), y2 = info.ValueAsInteger(u"y2");
    const int64_t r = info.ValueAsInteger(u"r"), g = info.ValueAsInteger(u"g"), b = info.ValueAsInteger(u"b");
    DrawLine(*host_.Surface, x1, y1, x2, y2, r, g, b);
  }
  template <class Info>
  void Ellipse(Info& info) {
    int64_t v[7];
    ReadBox(info, v);
    DrawEllipse(*host_.Surface, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  }
  template <class Info>
  void Rectangle(Info& info) {
    int64_t v[7];
    ReadBox(info, v);
    DrawRectangle(*host_.Surface, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  }
  // "[" date and time "] " message.
  template <class Info>
  void Writeln(Info& info) {
    const zym::UnicodeString message = info.ValueAsString(u"message");
    host_.AddLine(u"[" + host_.Now() + u"] " + message);
  }
  void Pump() { host_.Pump(); }

  // PutPixel calls so far, for a progress display.
  uint64_t PixelsDrawn() const noexcept { return pixelsDrawn_; }

 private:
  // x, y, width, height, r, g, b.
  template <class Info>
  void ReadBox(Info& info, int64_t (&v)[7]) {
    v[0] = info.ValueAsInteger(u"x");
    v[1] = info.ValueAsInteger(u"y");
    v[2] = info.ValueAsInteger(u"width");
    v[3] = info.ValueAsInteger(u"height");
    v[4] = info.ValueAsInteger(u"r");
    v[5] = info.ValueAsInteger(u"g");
    v[6] = info.ValueAsInteger(u"b");
  }

  TCustomFunctionsHost host_;
  uint64_t pixelsDrawn_ = 0;
};

}  // namespace lumarc
