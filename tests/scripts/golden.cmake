# Runs one golden script through the runner and compares what it printed.
#   -DZYM=<runner> -DSCRIPT=<file.pas> [-DARGS=<;-list>]
# Beside the script: <name>.out (expected stdout, required), <name>.err
# (expected stderr, when the script must report messages) and <name>.exit
# (expected exit code, 0 when absent). <name>.args holds extra runner
# arguments, one per line.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(base ${dir}/${name})

set(args)
if(EXISTS ${base}.args)
  file(STRINGS ${base}.args args)
endif()

execute_process(
  COMMAND ${ZYM} ${args} ${SCRIPT}
  WORKING_DIRECTORY ${dir}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code
  TIMEOUT 120)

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
