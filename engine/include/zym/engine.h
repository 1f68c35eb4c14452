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

#include "compiler/unit.h"
#include "front/compiler_options.h"
#include "front/component.h"
#include "front/configuration.h"
#include "front/empty_unit.h"
#include "front/engine.h"
#include "front/filter.h"
#include "front/host_components.h"
#include "front/host_unit.h"
#include "front/result_types.h"
#include "zym/program.h"
