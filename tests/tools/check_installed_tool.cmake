# Installs the build into PREFIX and runs the installed tool: it must start,
# and load the library installed beside it (its install rpath), not the one
# in the build tree.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -DLIBDIR=<lib folder>
#         -DVERSION=<version> -P check_installed_tool.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
set(tool ${PREFIX}/bin/bbkconv)
execute_process(COMMAND ${tool} --version RESULT_VARIABLE code OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT out STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "${tool} --version: exit ${code}, printed '${out}' '${err}'")
endif()
# The dynamic loader lists what it would load instead of running the tool.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_TRACE_LOADED_OBJECTS=1 ${tool}
  OUTPUT_VARIABLE loaded)
string(REGEX MATCH "libbbkconv\\.so[^\n]*=> *([^ \n]+)" found "${loaded}")
get_filename_component(library "${CMAKE_MATCH_1}" REALPATH)
get_filename_component(expected "${PREFIX}/${LIBDIR}/libbbkconv.so" REALPATH)
if(NOT library STREQUAL expected)
  message(FATAL_ERROR "${tool} loads '${library}', not ${expected}:\n${loaded}")
endif()
file(REMOVE_RECURSE ${PREFIX})
