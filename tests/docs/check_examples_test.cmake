# The examples check of the notes: on small notes written here it passes a
# note whose examples print what they show (a clean one and a failing one),
# and fails a note with a wrong output, a "fails" example that runs clean, a
# clean example that fails, and a note without examples.
#
#   cmake -DZYM=<runner> -DCHECK=docs/check_examples.cmake -DWORK=<scratch folder> -P check_examples_test.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures 0)
set(fence "```")

# A note with one example: `marker` is "example" or "example: fails".
function(note file marker program output)
  file(WRITE ${file} "# A note\n\n<!-- ${marker} -->\n${fence}pascal\n${program}${fence}\n\ntext\n\n${fence}text\n${output}${fence}\n")
endfunction()

function(check file rc_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DZYM=${ZYM} -DNOTE=${file} -DWORK=${WORK}/run -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  set(${rc_var} ${rc} PARENT_SCOPE)
endfunction()

# "@" stands for ";", which would split the list.
set(cases
  "pass|example|PrintLn('a')@\nPrintLn(1 + 2)@\n|a\n3\n"
  "pass|example: fails|PrintLn('before')@\nPrintLn(x)@\n|Syntax Error: Unknown name \"x\" [line: 2, column: 9]\n"
  "fail|example|PrintLn('a')@\n|b\n"
  "fail|example: fails|PrintLn('a')@\n|a\n"
  "fail|example|PrintLn(x)@\n|\n")
set(n 0)
foreach(case ${cases})
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 want)
  list(GET parts 1 marker)
  list(GET parts 2 program)
  list(GET parts 3 output)
  string(REPLACE "@" ";" program "${program}")
  note(${WORK}/note_${n}.md "${marker}" "${program}" "${output}")
  check(${WORK}/note_${n}.md rc)
  if((want STREQUAL "pass" AND NOT rc EQUAL 0) OR (want STREQUAL "fail" AND rc EQUAL 0))
    message(SEND_ERROR "case ${n} (${marker}): expected the check to ${want}, exit ${rc}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

file(WRITE ${WORK}/empty.md "# A note without examples\n")
check(${WORK}/empty.md rc)
if(rc EQUAL 0)
  message(SEND_ERROR "a note without examples passed")
  math(EXPR failures "${failures} + 1")
endif()

file(REMOVE_RECURSE ${WORK})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
