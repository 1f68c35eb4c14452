# Runs the examples of a note through the runner and compares what they
# print.
#   -DZYM=<runner> -DNOTE=<file.md> -DWORK=<scratch folder>
# An example is a line "<!-- example -->" followed by a ```pascal block and
# then a ```text block: the program must exit with 0, write nothing to
# stderr, and print the text block. With "<!-- example: fails -->" it must
# exit with another code, and the text block is what it printed followed by
# what it wrote to stderr. A note without examples fails.
cmake_minimum_required(VERSION 3.20)

file(READ ${NOTE} text)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(fence "```")
set(count 0)
set(failures 0)

# The body of the next fenced block of `kind` in `text`; `rest` is the
# text after it.
macro(next_block kind body rest)
  string(FIND "${text}" "${fence}${kind}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${NOTE}: example ${count} lacks its ${kind} block")
  endif()
  string(LENGTH "${fence}${kind}\n" open)
  math(EXPR at "${at} + ${open}")
  string(SUBSTRING "${text}" ${at} -1 text)
  string(FIND "${text}" "\n${fence}" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "${NOTE}: example ${count} has an unclosed ${kind} block")
  endif()
  string(SUBSTRING "${text}" 0 ${end} ${body})
  string(APPEND ${body} "\n")
  math(EXPR end "${end} + 4")
  string(SUBSTRING "${text}" ${end} -1 ${rest})
endmacro()

while(TRUE)
  string(FIND "${text}" "<!-- example" at)
  if(at EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(FIND "${text}" "-->" close)
  string(SUBSTRING "${text}" 0 ${close} marker)
  set(fails FALSE)
  if(marker MATCHES "fails")
    set(fails TRUE)
  endif()
  math(EXPR count "${count} + 1")
  next_block(pascal program text)
  next_block(text expected text)

  set(script ${WORK}/example_${count}.pas)
  file(WRITE ${script} "${program}")
  execute_process(COMMAND ${ZYM} ${script} WORKING_DIRECTORY ${WORK}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code TIMEOUT 60)
  if(fails)
    set(got "${out}${err}")
    if(code STREQUAL "0")
      message(SEND_ERROR "example ${count} should fail but exited with 0")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    set(got "${out}")
    if(NOT code STREQUAL "0" OR NOT err STREQUAL "")
      message(SEND_ERROR "example ${count} exited with ${code}:\n${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "example ${count}:\n${program}--- expected:\n${expected}--- got:\n${got}")
    math(EXPR failures "${failures} + 1")
  endif()
endwhile()

if(count EQUAL 0)
  message(FATAL_ERROR "${NOTE} has no examples")
endif()
file(REMOVE_RECURSE ${WORK})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${count} examples failed")
endif()
message("${count} examples passed")
