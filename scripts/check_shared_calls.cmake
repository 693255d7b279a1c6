# Fails when core code reaches a global instead of the objects it was handed:
# core classes get their collaborators through their constructors, and only
# the application's composition root (src/app) decides which objects those
# are and builds the production ones.
#
#   cmake -DSOURCE_DIR=<repository>/src -P scripts/check_shared_calls.cmake
#
# Reads every header and source under SOURCE_DIR's core folders (model,
# platform, library, media, playback, sources) and prints, with file and line:
#  - a call `Name::shared()` outside a file that defines Name itself (its
#    class, or the accessor's body);
#  - any `current()` lookup: a call `Name::current()` or a static `current()`
#    accessor, the form of an object that registers itself as "the current one";
#  - any other self-registration: `s_name = this` / `g_name = this`;
#  - an accessor that makes an object of its own when none was installed
#    (`orDefault(`);
#  - a function-local static object of a class that neither the file nor its
#    header defines (a production collaborator built in hiding, such as
#    `static LinuxWorkspace processes;`). Qt's own types and const data are
#    not collaborators.
cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the src folder (got '${SOURCE_DIR}')")
endif()

# The classes and shared() accessors `file` defines, appended to `out`.
function(collect_defined file out)
  set(defined "${${out}}")
  if(EXISTS "${file}")
    file(STRINGS "${file}" lines)
    foreach(line IN LISTS lines)
      # A definition, not a declaration such as `class Name;`.
      if(line MATCHES "^[ \t]*(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
        list(APPEND defined "${CMAKE_MATCH_2}")
      endif()
      if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)& ([A-Za-z_][A-Za-z0-9_]*)::shared\\(\\)$")
        list(APPEND defined "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
  set(${out} "${defined}" PARENT_SCOPE)
endfunction()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(core_folders model platform library media playback sources)
set(found "")
foreach(folder IN LISTS core_folders)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    set(defined "")
    collect_defined("${file}" defined)
    # A source file also owns what its own header defines.
    string(REGEX REPLACE "\\.cpp$" ".h" header "${file}")
    if(NOT header STREQUAL file)
      collect_defined("${header}" defined)
    endif()
    file(STRINGS "${file}" lines)
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "\"[^\"]*\"" "\"\"" code "${line}")
      string(REGEX REPLACE "//.*$" "" code "${code}")
      set(where "${relative}:${number}:")

      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*::shared\\(\\)" calls "${code}")
      foreach(call IN LISTS calls)
        string(REGEX REPLACE "::shared\\(\\)$" "" name "${call}")
        if(NOT name IN_LIST defined AND NOT code MATCHES "& ${name}::shared\\(\\)$")
          list(APPEND found "${where} ${name}::shared()")
        endif()
      endforeach()

      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*::current\\(\\)" calls "${code}")
      foreach(call IN LISTS calls)
        list(APPEND found "${where} ${call} (a current() lookup)")
      endforeach()
      if(code MATCHES "^[ \t]*static[^;(]*[*&][ \t]*current\\(\\)")
        list(APPEND found "${where} static current() accessor")
      endif()
      if(code MATCHES "[^A-Za-z0-9_]([sg]_[A-Za-z0-9_]+)[ \t]*=[ \t]*this[ \t]*;")
        list(APPEND found "${where} ${CMAKE_MATCH_1} = this (an object registering itself)")
      endif()
      if(code MATCHES "[^A-Za-z0-9_]orDefault[ \t]*[(<]")
        list(APPEND found "${where} orDefault (an accessor making its own object)")
      endif()
      if(code MATCHES "^[ \t]*static[ \t]+([A-Z][A-Za-z0-9_]*)[ \t]*\\*?[ \t]*[a-z][A-Za-z0-9_]*[ \t]*(;|\\{|=)")
        set(type "${CMAKE_MATCH_1}")
        if(NOT type MATCHES "^Q" AND NOT type IN_LIST defined)
          list(APPEND found "${where} static ${type} (a collaborator built in hiding)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " listing)
  message(FATAL_ERROR "core code reaching a global instead of what it was handed (hand the object in instead):\n  ${listing}")
endif()
message(STATUS "no core file reaches another class's shared(), a current() lookup or a global of its own")
