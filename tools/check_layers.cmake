# Fails when an engine source includes a layer above its own, or when a
# host of the engine includes an internal header.
#
#   cmake -DENGINE=<engine folder> [-DHOSTS=<host folders, separated by |>]
#         [-DHOST_EXEMPT=<files, separated by |>] [-DSTAMP=<file to touch on success>]
#         -P tools/check_layers.cmake
#
# The layers, lowest first; a file of layer N may include layers 0..N. An
# include names its layer either as "<layer>/x.h" or "zym/<layer>/x.h"; any
# other "zym/x.h" is a public header, which sits above every layer. Includes
# that name no layer (the standard library, a file beside the includer) are
# not checked. A host (the files under each HOSTS folder, apart from
# HOST_EXEMPT) may include the public headers and its own files, but no
# header of a layer.
cmake_minimum_required(VERSION 3.20)
set(ZYM_LAYER_ORDER util lexer symbols exec compiler lib front)
set(include_regex "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*")

string(REPLACE "|" ";" HOSTS "${HOSTS}")
string(REPLACE "|" ";" HOST_EXEMPT "${HOST_EXEMPT}")

if(NOT ENGINE)
  message(FATAL_ERROR "check_layers: ENGINE not set")
endif()

# The rank of the layer an include path names: -1 for none, the number of
# layers for a public header.
function(rank_of path out)
  list(LENGTH ZYM_LAYER_ORDER top)
  string(REGEX REPLACE "^zym/" "" inner "${path}")
  set(rank -1)
  if(inner MATCHES "^([a-z_]+)/")
    list(FIND ZYM_LAYER_ORDER ${CMAKE_MATCH_1} rank)
  elseif(NOT inner STREQUAL path)
    set(rank ${top})
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(includes_of source out)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(paths "")
  foreach(line ${lines})
    string(REGEX REPLACE "${include_regex}" "\\1" path "${line}")
    list(APPEND paths "${path}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(layer ${ZYM_LAYER_ORDER})
  list(FIND ZYM_LAYER_ORDER ${layer} rank)
  file(GLOB sources ${ENGINE}/${layer}/*.h ${ENGINE}/${layer}/*.cpp)
  foreach(source ${sources})
    includes_of(${source} paths)
    foreach(path ${paths})
      rank_of("${path}" target_rank)
      if(target_rank GREATER rank)
        file(RELATIVE_PATH shown ${ENGINE} ${source})
        string(APPEND faults "  ${shown} (${layer}) includes \"${path}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "An engine layer includes a layer above it "
                      "(order, lowest first: ${ZYM_LAYER_ORDER}):\n${faults}")
endif()

list(LENGTH ZYM_LAYER_ORDER public_rank)
foreach(host ${HOSTS})
  file(GLOB_RECURSE sources ${host}/*.h ${host}/*.cpp)
  foreach(source ${sources})
    if(source IN_LIST HOST_EXEMPT)
      continue()
    endif()
    includes_of(${source} paths)
    foreach(path ${paths})
      rank_of("${path}" target_rank)
      if(target_rank GREATER -1 AND target_rank LESS public_rank)
        get_filename_component(parent ${host} DIRECTORY)
        file(RELATIVE_PATH shown ${parent} ${source})
        string(APPEND faults "  ${shown} includes \"${path}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "A host of the engine includes an internal header (a host includes <zym/zym.h> "
                      "and the other public headers only):\n${faults}")
endif()

if(STAMP)
  file(TOUCH ${STAMP})
endif()
