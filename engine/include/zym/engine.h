// The engine as a host sees it: TZymScript with its configuration, the
// components a configuration refers to (filters, result types, file
// systems, localizers) and the units a host attaches, TzymUnit among them.
//
//   auto engine = zym::MakeRef<zym::TZymScript>();
//   zym::Ref<zym::IzymProgram> program = engine->Compile(source);
//   if (program->Msgs().Count() == 0) {
//     zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
//     ... run->Output()->ToString(), run->Msgs().Describe() ...
//   }
#pragma once

#include "zym/compiler/unit.h"
#include "zym/front/compiler_options.h"
#include "zym/front/component.h"
#include "zym/front/configuration.h"
#include "zym/front/empty_unit.h"
#include "zym/front/engine.h"
#include "zym/front/filter.h"
#include "zym/front/host_components.h"
#include "zym/front/host_unit.h"
#include "zym/front/result_types.h"
#include "zym/program.h"
