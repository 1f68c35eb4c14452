#include "core/custom_functions.h"

// The handlers read the call's values through the info layer's program
// info; without its declaration they cannot be bound.
#if __has_include("front/program_info.h")
#include "front/program_info.h"
#define LUMARC_HANDLERS_BOUND 1
#else
#define LUMARC_HANDLERS_BOUND 0
#endif

namespace lumarc {

namespace {

constexpr const char16_t* kPixelParams[] = {u"x", u"y", u"r", u"g", u"b"};
constexpr const char16_t* kLineParams[] = {u"x1", u"y1", u"x2", u"y2", u"r", u"g", u"b"};
constexpr const char16_t* kBoxParams[] = {u"x", u"y", u"width", u"height", u"r", u"g", u"b"};
constexpr const char16_t* kWritelnParams[] = {u"message"};

constexpr TCustomRoutine kRoutines[] = {
    {u"PutPixel", kPixelParams, u"Integer"},   {u"Line", kLineParams, u"Integer"},
    {u"Ellipse", kBoxParams, u"Integer"},      {u"Rectangle", kBoxParams, u"Integer"},
    {u"writeln", kWritelnParams, u"String"},   {u"Pump", {}, u"Integer"},
};

}  // namespace

std::span<const TCustomRoutine> CustomRoutines() noexcept { return kRoutines; }

bool TCustomFunctions::HandlersBound() noexcept { return LUMARC_HANDLERS_BOUND != 0; }

void TCustomFunctions::Declare(zym::TzymUnit& unit) {
#if LUMARC_HANDLERS_BOUND
  using zym::TProgramInfo;
  const zym::TzymEvalHandler handlers[] = {
      [this](TProgramInfo& info) { PutPixel(info); },  [this](TProgramInfo& info) { Line(info); },
      [this](TProgramInfo& info) { Ellipse(info); },   [this](TProgramInfo& info) { Rectangle(info); },
      [this](TProgramInfo& info) { Writeln(info); },   [this](TProgramInfo&) { Pump(); },
  };
#endif
  for (size_t i = 0; i < std::size(kRoutines); ++i) {
    const TCustomRoutine& routine = kRoutines[i];
    zym::TzymFunction& f = unit.Functions().Add();
    f.SetName(zym::UnicodeString(routine.Name));
#if LUMARC_HANDLERS_BOUND
    f.SetOnEval(handlers[i]);
#endif
    for (const char16_t* name : routine.ParamNames) {
      zym::TzymParameter& p = f.Parameters().Add();
      p.SetName(zym::UnicodeString(name));
      p.SetDataType(zym::UnicodeString(routine.ParamType));
    }
  }
}

}  // namespace lumarc
