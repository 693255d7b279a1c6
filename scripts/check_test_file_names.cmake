# Fails when two test files of one test program define a function of the
# same name at file scope.
#
#   cmake -DTESTS_DIR=<repository>/tests -P scripts/check_test_file_names.cmake
#
# Each folder of TESTS_DIR (but support/) is one test program, compiled a few
# files at a time as one unit. Two helpers of one name in that unit either
# fail to compile or, worse, overload each other: a call then silently picks
# the other file's helper, whose arguments fit better. A definition is a line
# that starts at the margin with a return type and a lower-case name followed
# by "(", and does not end in ";" (TEST macros and member definitions with
# "::" do not count).
cmake_minimum_required(VERSION 3.22)

if(NOT TESTS_DIR OR NOT IS_DIRECTORY "${TESTS_DIR}")
  message(FATAL_ERROR "TESTS_DIR must name the tests folder (got '${TESTS_DIR}')")
endif()
get_filename_component(TESTS_DIR "${TESTS_DIR}" ABSOLUTE)

set(found "")
file(GLOB programs LIST_DIRECTORIES true "${TESTS_DIR}/*")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  if(NOT IS_DIRECTORY "${program}" OR name STREQUAL "support")
    continue()
  endif()
  set(names "")
  file(GLOB_RECURSE files "${program}/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative "${TESTS_DIR}" "${file}")
    file(STRINGS "${file}" lines REGEX "^[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&][a-z_][A-Za-z0-9_]*\\(")
    set(seen "")
    foreach(line IN LISTS lines)
      if(line MATCHES ";[ \t]*$")
        continue()
      endif()
      string(REGEX MATCH "[ *&]([a-z_][A-Za-z0-9_]*)\\(" head "${line}")
      set(function "${CMAKE_MATCH_1}")
      if(function IN_LIST seen)
        continue()   # an overload within one file is that file's own choice
      endif()
      list(APPEND seen "${function}")
      if(DEFINED first_${name}_${function})
        list(APPEND found "${function}(): ${first_${name}_${function}} and ${relative}")
      else()
        set(first_${name}_${function} "${relative}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " listing)
  message(FATAL_ERROR "test helpers of one name in one test program (rename one, or share it through a header):\n  ${listing}")
endif()
message(STATUS "no two test files of one program define a function of the same name")
