# Fails when an engine source includes a layer above its own.
#
#   cmake -DENGINE=<engine folder> [-DSTAMP=<file to touch on success>] -P tools/check_layers.cmake
#
# The layers, lowest first; a file of layer N may include layers 0..N. An
# include names its layer either as "<layer>/x.h" or "zym/<layer>/x.h"; any
# other "zym/x.h" is a public header, which sits above every layer. Includes
# that name no layer (the standard library, a file beside the includer) are
# not checked.
set(ZYM_LAYER_ORDER util lexer symbols exec compiler lib front)

if(NOT ENGINE)
  message(FATAL_ERROR "check_layers: ENGINE not set")
endif()

list(LENGTH ZYM_LAYER_ORDER top_rank)
set(faults "")
foreach(layer ${ZYM_LAYER_ORDER})
  list(FIND ZYM_LAYER_ORDER ${layer} rank)
  file(GLOB sources ${ENGINE}/${layer}/*.h ${ENGINE}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
      string(REGEX REPLACE "^zym/" "" inner "${path}")
      set(target_rank -1)
      if(inner MATCHES "^([a-z_]+)/")
        list(FIND ZYM_LAYER_ORDER ${CMAKE_MATCH_1} target_rank)
      elseif(NOT inner STREQUAL path)
        # "zym/engine.h": the public headers.
        set(target_rank ${top_rank})
      endif()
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
if(STAMP)
  file(TOUCH ${STAMP})
endif()
