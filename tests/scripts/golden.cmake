# Runs one golden script through the runner and compares what it printed.
#   -DZYM=<runner> -DSCRIPT=<file.pas> [-DARGS=<;-list>] [-DRUNNER_ARGS=<;-list>]
# RUNNER_ARGS go before the script's own arguments (the second pass runs
# every script with --tree, so both ways of running give the same files).
# Beside the script: <name>.out (expected stdout, required), <name>.err
# (expected stderr, when the script must report messages) and <name>.exit
# (expected exit code, 0 when absent). <name>.args holds extra runner
# arguments, one per line.
#
# With ZYM_GOLDEN_UPDATE=1 in the environment the run rewrites the expected
# files instead of comparing: <name>.out always, <name>.err and <name>.exit
# when the run wrote to stderr or exited with another code than 0 (and
# removes them otherwise). Review the diff before committing it. A new
# script becomes a test once it has a <name>.out: create an empty one, then
#   ZYM_GOLDEN_UPDATE=1 ctest -R script.<area>.<name>
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(base ${dir}/${name})

set(args)
if(EXISTS ${base}.args)
  file(STRINGS ${base}.args args)
endif()
set(args ${RUNNER_ARGS} ${args})

execute_process(
  COMMAND ${ZYM} ${args} ${SCRIPT}
  WORKING_DIRECTORY ${dir}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code
  TIMEOUT 120)

# Only the plain pass rewrites the expected files; the others compare.
if("$ENV{ZYM_GOLDEN_UPDATE}" STREQUAL "1" AND NOT RUNNER_ARGS)
  # A run that did not end by itself (a time-out, a crash) sets no file.
  if(NOT code MATCHES "^[0-9]+$")
    message(FATAL_ERROR "golden script ${name}: the run ended with \"${code}\"; nothing rewritten")
  endif()
  file(WRITE ${base}.out "${out}")
  if(err STREQUAL "")
    file(REMOVE ${base}.err)
  else()
    file(WRITE ${base}.err "${err}")
  endif()
  if(code STREQUAL "0")
    file(REMOVE ${base}.exit)
  else()
    file(WRITE ${base}.exit "${code}\n")
  endif()
  message("golden script ${name}: expected files rewritten from this run")
  return()
endif()

set(expected_code 0)
if(EXISTS ${base}.exit)
  file(READ ${base}.exit expected_code)
  string(STRIP "${expected_code}" expected_code)
endif()

set(failed FALSE)
file(READ ${base}.out expected_out)
if(NOT out STREQUAL expected_out)
  message("--- stdout differs\n--- expected:\n${expected_out}--- got:\n${out}")
  set(failed TRUE)
endif()
if(EXISTS ${base}.err)
  file(READ ${base}.err expected_err)
  if(NOT err STREQUAL expected_err)
    message("--- stderr differs\n--- expected:\n${expected_err}--- got:\n${err}")
    set(failed TRUE)
  endif()
elseif(NOT err STREQUAL "")
  message("--- unexpected stderr:\n${err}")
  set(failed TRUE)
endif()
if(NOT code STREQUAL expected_code)
  message("--- exit code ${code}, expected ${expected_code}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "golden script ${name} failed")
endif()
