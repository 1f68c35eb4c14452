# The update mode of golden.cmake: on copies of scripts in a scratch folder,
# a run with ZYM_GOLDEN_UPDATE=1 rewrites stale expected files (adding and
# removing .err and .exit as the run needs), after which the ordinary
# comparison passes; without the variable a stale file still fails.
#
#   cmake -DZYM=<runner> -DGOLDEN=golden.cmake -DWORK=<scratch folder> -P golden_update_test.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures 0)

function(golden script update rc_var)
  if(update)
    set(env ZYM_GOLDEN_UPDATE=1)
  else()
    set(env --unset=ZYM_GOLDEN_UPDATE)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${CMAKE_COMMAND} -DZYM=${ZYM} -DSCRIPT=${script} -P ${GOLDEN}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  set(${rc_var} ${rc} PARENT_SCOPE)
endfunction()

macro(expect what)
  if(NOT (${ARGN}))
    message(SEND_ERROR "${what}")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

# A clean script whose stale files claim an error: .out is rewritten, .err
# and .exit go.
file(WRITE ${WORK}/clean.pas "PrintLn('fresh');\n")
file(WRITE ${WORK}/clean.out "stale\n")
file(WRITE ${WORK}/clean.err "old message\n")
file(WRITE ${WORK}/clean.exit "2\n")
golden(${WORK}/clean.pas FALSE rc)
expect("a stale .out passed without the update mode" NOT rc EQUAL 0)
golden(${WORK}/clean.pas TRUE rc)
expect("the update run failed" rc EQUAL 0)
file(READ ${WORK}/clean.out text)
expect("clean.out is \"${text}\"" text STREQUAL "fresh\n")
expect("clean.err was kept" NOT EXISTS ${WORK}/clean.err)
expect("clean.exit was kept" NOT EXISTS ${WORK}/clean.exit)
golden(${WORK}/clean.pas FALSE rc)
expect("the rewritten clean script does not pass" rc EQUAL 0)

# A script with a compile error and an empty .out: .err and .exit appear.
file(WRITE ${WORK}/broken.pas "PrintLn(;\n")
file(WRITE ${WORK}/broken.out "")
golden(${WORK}/broken.pas TRUE rc)
expect("the update run of the broken script failed" rc EQUAL 0)
expect("broken.err was not written" EXISTS ${WORK}/broken.err)
if(EXISTS ${WORK}/broken.exit)
  file(READ ${WORK}/broken.exit code)
  expect("broken.exit is \"${code}\"" code STREQUAL "1\n")
else()
  expect("broken.exit was not written" FALSE)
endif()
golden(${WORK}/broken.pas FALSE rc)
expect("the rewritten broken script does not pass" rc EQUAL 0)

file(REMOVE_RECURSE ${WORK})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
