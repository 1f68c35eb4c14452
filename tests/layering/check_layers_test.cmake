# The layer check itself: on small engine trees written here it accepts
# includes that go down or stay level, in both spellings, and refuses each
# kind of upward include, naming the file; a host folder may include the
# public headers and its own files but no header of a layer, unless the
# file is exempt.
#
#   cmake -DCHECK=tools/check_layers.cmake -DWORK=<scratch folder> -P check_layers_test.cmake

function(write_tree root includer text)
  file(REMOVE_RECURSE ${root})
  foreach(layer util lexer symbols exec compiler lib front)
    file(MAKE_DIRECTORY ${root}/${layer})
  endforeach()
  file(WRITE ${root}/util/base.h "#pragma once\n")
  file(WRITE ${root}/${includer} "${text}")
endfunction()

function(run_check root rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DENGINE=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures 0)

# Accepted: down, level, both spellings, system and same-folder includes.
set(accepted
  "front/a.cpp|#include \"util/base.h\"\n#include \"zym/lib/x.h\"\n#include \"front/b.h\"\n"
  "exec/a.cpp|#include <vector>\n#include \"symbols/s.h\"\n#include \"zym/exec/e.h\"\n#include \"near.h\"\n"
  "util/a.h|  #  include \"util/base.h\"\n")
foreach(case ${accepted})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 text)
  write_tree(${WORK}/tree ${file} "${text}")
  run_check(${WORK}/tree rc out)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "refused ${file}: ${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# Refused: each upward include, in either spelling, and the public headers
# from inside a layer.
set(refused
  "compiler/a.cpp|#include \"front/unit.h\"\n|compiler/a.cpp (compiler) includes \"front/unit.h\""
  "lib/r.cpp|#include \"zym/front/engine.h\"\n|lib/r.cpp (lib) includes \"zym/front/engine.h\""
  "util/u.h|#include \"lexer/messages.h\"\n|util/u.h (util) includes \"lexer/messages.h\""
  "exec/e.h|#include \"compiler/compiler.h\"\n|exec/e.h (exec) includes \"compiler/compiler.h\""
  "front/f.cpp|#include \"zym/zym.h\"\n|front/f.cpp (front) includes \"zym/zym.h\"")
foreach(case ${refused})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 text)
  list(GET parts 2 expected)
  write_tree(${WORK}/tree ${file} "${text}")
  run_check(${WORK}/tree rc out)
  if(rc EQUAL 0)
    message(SEND_ERROR "accepted ${file}")
    math(EXPR failures "${failures} + 1")
  else()
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "the report on ${file} does not name it: ${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()

# Hosts: one file per case in a host folder beside a clean engine tree.
function(run_host_check text exempt rc_var out_var)
  write_tree(${WORK}/tree util/base.h "#pragma once\n")
  file(REMOVE_RECURSE ${WORK}/host)
  file(WRITE ${WORK}/host/cli/core/runner.cpp "${text}")
  set(exempt_arg "")
  if(exempt)
    set(exempt_arg -DHOST_EXEMPT=${WORK}/host/cli/core/runner.cpp)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DENGINE=${WORK}/tree "-DHOSTS=${WORK}/none|${WORK}/host/cli"
                          ${exempt_arg} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(host_accepted
  "#include <zym/zym.h>\n#include \"zym/program.h\"\n#include \"core/surface.h\"\n#include \"cli/core/x.h\"\n#include <vector>\n")
foreach(text ${host_accepted})
  run_host_check("${text}" FALSE rc out)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "refused a host's public includes: ${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
set(host_refused "#include \"exec/program.h\"\n" "#include \"zym/front/engine.h\"\n" "#include <util/ustring.h>\n")
foreach(text ${host_refused})
  run_host_check("${text}" FALSE rc out)
  string(FIND "${out}" "cli/core/runner.cpp includes" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "a host's internal include passed or was not named: ${text} ${out}")
    math(EXPR failures "${failures} + 1")
  endif()
  run_host_check("${text}" TRUE rc out)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "an exempt file was refused: ${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK}/tree ${WORK}/host)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
