# Runs an example program and compares its stdout with a file.
#   -DPROGRAM=<executable> -DEXPECTED=<file>
# The program must exit with 0 and write nothing to stderr.
execute_process(
  COMMAND ${PROGRAM}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code
  TIMEOUT 60)

set(failed FALSE)
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message("--- stdout differs\n--- expected:\n${expected}--- got:\n${out}")
  set(failed TRUE)
endif()
if(NOT err STREQUAL "")
  message("--- unexpected stderr:\n${err}")
  set(failed TRUE)
endif()
if(NOT code STREQUAL "0")
  message("--- exit code ${code}, expected 0")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "example ${PROGRAM} failed")
endif()
