# Fails when a core file reaches another class's shared() accessor: core
# classes get their collaborators through their constructors, and only the
# application's composition root (src/app) decides which objects those are.
#
#   cmake -DSOURCE_DIR=<repository>/src -P scripts/check_shared_calls.cmake
#
# Reads every header and source under SOURCE_DIR's core folders (model,
# platform, library, media, playback, sources). A call `Name::shared()` is
# allowed only in a file that defines Name itself (its class, or the
# accessor's body); every other one is printed with its file and line.
cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the src folder (got '${SOURCE_DIR}')")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(core_folders model platform library media playback sources)
set(found "")
foreach(folder IN LISTS core_folders)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines)
    set(defined "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND defined "${CMAKE_MATCH_2}")
      endif()
      if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)& ([A-Za-z_][A-Za-z0-9_]*)::shared\\(\\)$")
        list(APPEND defined "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "\"[^\"]*\"" "\"\"" code "${line}")
      string(REGEX REPLACE "//.*$" "" code "${code}")
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*::shared\\(\\)" calls "${code}")
      foreach(call IN LISTS calls)
        string(REGEX REPLACE "::shared\\(\\)$" "" name "${call}")
        if(NOT name IN_LIST defined AND NOT code MATCHES "& ${name}::shared\\(\\)$")
          list(APPEND found "${relative}:${number}: ${name}::shared()")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " listing)
  message(FATAL_ERROR "core code reaching another class's shared() (hand the object in instead):\n  ${listing}")
endif()
message(STATUS "no core file calls another class's shared()")
