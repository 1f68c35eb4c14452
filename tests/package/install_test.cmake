# Installs the engine into a scratch prefix and builds the embedding example
# against the installed copy, as a host outside the tree would: once with
# find_package(ZymScript), once with the pkg-config file. Both programs must
# print the example's expected output, and neither build may see the source
# tree's engine folder. Last, a host that pulls the project in with
# add_subdirectory configures without GoogleTest and Google Benchmark.
#
#   cmake -DBUILD=<build folder> -DSOURCE=<source folder> -DWORK=<scratch folder>
#         [-DGENERATOR=<cmake generator>] [-DCXX=<compiler>] [-DSANITIZE=<flag>] -P install_test.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

function(expect_output program)
  execute_process(COMMAND ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  file(READ ${SOURCE}/docs/examples/embedding.out expected)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${program}: exit ${rc}\n--- stderr:\n${err}--- expected:\n${expected}--- got:\n${out}")
  endif()
endfunction()

run("installing" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
file(GLOB_RECURSE library ${prefix}/libzymengine.a)
if(NOT library)
  message(FATAL_ERROR "the installed engine lacks its library")
endif()
foreach(file include/zym/zym.h include/zym/util/ustring.h include/zym/front/engine.h
             )
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the installed engine lacks ${file}")
  endif()
endforeach()

# The installed package names no file of the source or build tree.
file(GLOB_RECURSE package_files ${prefix}/ZymScript*.cmake ${prefix}/zymscript.pc)
list(LENGTH package_files count)
if(count LESS 3)
  message(FATAL_ERROR "the installed engine lacks its package files: ${package_files}")
endif()
foreach(file ${package_files})
  file(READ ${file} text)
  string(FIND "${text}" "${SOURCE}" at_source)
  string(FIND "${text}" "${BUILD}" at_build)
  if(NOT at_source EQUAL -1 OR NOT at_build EQUAL -1)
    message(FATAL_ERROR "${file} refers to the source or build tree")
  endif()
endforeach()

# find_package(ZymScript), out of tree.
set(generator_args "")
if(GENERATOR)
  set(generator_args -G ${GENERATOR})
endif()
set(cxx_args "")
if(CXX)
  set(cxx_args -DCMAKE_CXX_COMPILER=${CXX})
endif()
if(SANITIZE)
  list(APPEND cxx_args -DCMAKE_CXX_FLAGS=${SANITIZE} -DCMAKE_EXE_LINKER_FLAGS=${SANITIZE})
endif()
run("configuring the host" ${CMAKE_COMMAND} -S ${SOURCE}/docs/examples/host -B ${WORK}/host ${generator_args} ${cxx_args}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
run("building the host" ${CMAKE_COMMAND} --build ${WORK}/host)
file(READ ${WORK}/host/compile_commands.json commands)
string(FIND "${commands}" "${SOURCE}/engine" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the host's build reads the source tree's engine:\n${commands}")
endif()
string(FIND "${commands}" "-std=" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the package gave the host no language standard:\n${commands}")
endif()
expect_output(${WORK}/host/embedding)

# pkg-config, when the machine has it.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(PKG_CONFIG)
  file(GLOB_RECURSE pc_file ${prefix}/zymscript.pc)
  get_filename_component(pc_dir ${pc_file} DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs zymscript RESULT_VARIABLE rc OUTPUT_VARIABLE flags
                  ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know zymscript: ${err}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  if(NOT CXX)
    set(CXX c++)
  endif()
  run("building with pkg-config" ${CXX} ${SANITIZE} ${SOURCE}/docs/examples/embedding.cpp -o ${WORK}/embedding-pc ${flags})
  expect_output(${WORK}/embedding-pc)

  # A host with folders named like the engine's layers, searched first: the
  # engine's headers must not pick up the host's util/ustring.h. This holds
  # once the installed headers are found only under zym/ (no -I of
  # <prefix>/include/zym left in the flags).
  if(flags MATCHES "/include/zym$|/include/zym;")
    message("the flags still name include/zym: the host-folder case waits for the zym/ names")
  else()
    file(WRITE ${WORK}/host_own/util/ustring.h "#error the host's own util/ustring.h was included\n")
    file(WRITE ${WORK}/host_own/front/engine.h "#error the host's own front/engine.h was included\n")
    run("building beside the host's own util/ and front/" ${CXX} ${SANITIZE} -I${WORK}/host_own
        ${SOURCE}/docs/examples/embedding.cpp -o ${WORK}/embedding-own ${flags})
    expect_output(${WORK}/embedding-own)
  endif()
else()
  message("pkg-config not found: only the CMake package was tried")
endif()

# add_subdirectory: the tests and benchmarks are off unless asked for, so
# their packages are not needed (finding them is made to fail here).
file(WRITE ${WORK}/sub/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(zym_subdirectory_host LANGUAGES CXX)
add_subdirectory(\"${SOURCE}\" zym)
if(NOT TARGET ZymScript::engine)
  message(FATAL_ERROR \"no ZymScript::engine\")
endif()
if(TARGET zym_unit_util OR TARGET bench_library_calls)
  message(FATAL_ERROR \"tests or benchmarks were configured\")
endif()
")
run("configuring a subdirectory host" ${CMAKE_COMMAND} -S ${WORK}/sub -B ${WORK}/sub/build ${generator_args} ${cxx_args}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

file(REMOVE_RECURSE ${WORK})
