/*
 * Describes the host routines in one table and registers them with an engine unit. Declare walks
 * the table for names and parameter types and takes each handler from a second array by index, so
 * the two must stay in step.
 */
#include "core/custom_functions.h"

// The handlers read the call's values through the program info.
#include <zym/zym.h>

namespace lumarc {

namespace {

constexpr const char16_t* kPixelParams[] = {u"x", u"y", u"r", u"g", u"b"};
constexpr const char16_t* kLineParams[] = {u"x1", u"y1", u"x2", u"y2", u"r", u"g", u"b"};
constexpr const char16_t* kBoxParams[] = {u"x", u"y", u"width", u"height", u"r", u"g", u"b"};
constexpr const char16_t* kWritelnParams[] = {u"message"};

// The parameter names must be the ones the handlers ask for, since values are read by name.
constexpr TCustomRoutine kRoutines[] = {
    {u"PutPixel", kPixelParams, u"Integer"},   {u"Line", kLineParams, u"Integer"},
    {u"Ellipse", kBoxParams, u"Integer"},      {u"Rectangle", kBoxParams, u"Integer"},
    {u"writeln", kWritelnParams, u"String"},   {u"Pump", {}, u"Integer"},
};

}  // namespace

std::span<const TCustomRoutine> CustomRoutines() noexcept { return kRoutines; }

void TCustomFunctions::Declare(zym::TzymUnit& unit) {
  using zym::TProgramInfo;
  const zym::TzymEvalHandler handlers[] = {
      [this](TProgramInfo& info) { PutPixel(info); },  [this](TProgramInfo& info) { Line(info); },
      [this](TProgramInfo& info) { Ellipse(info); },   [this](TProgramInfo& info) { Rectangle(info); },
      [this](TProgramInfo& info) { Writeln(info); },   [this](TProgramInfo&) { Pump(); },
  };
  // Entry i gets handler i: index 4 pairs writeln with Writeln. The table sets the loop's length,
  // so a new routine needs a handler at the same position.
  for (size_t i = 0; i < std::size(kRoutines); ++i) {
    const TCustomRoutine& routine = kRoutines[i];
    zym::TzymFunction& f = unit.Functions().Add();
    f.SetName(zym::UnicodeString(routine.Name));
    f.SetOnEval(handlers[i]);
    // Pump's list is empty, so it is declared without parameters.
    for (const char16_t* name : routine.ParamNames) {
      zym::TzymParameter& p = f.Parameters().Add();
      p.SetName(zym::UnicodeString(name));
      p.SetDataType(zym::UnicodeString(routine.ParamType));
    }
  }
}

}  // namespace lumarc
