# Fails when a built program needs the Qt Widgets library.
#
#   cmake -DREADELF=<readelf> -DPROGRAM=<executable> -P scripts/check_no_widgets.cmake
#
# Reads the program's dynamic section (its NEEDED entries, what it links
# directly) and prints "links Qt Widgets: <library>" when one of them is
# libQt6Widgets.
cmake_minimum_required(VERSION 3.22)

if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "PROGRAM must name a built executable (got '${PROGRAM}')")
endif()
if(NOT READELF)
  set(READELF readelf)
endif()

execute_process(COMMAND "${READELF}" -d "${PROGRAM}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed: ${errors}")
endif()
if(NOT dynamic MATCHES "\\(NEEDED\\)")
  message(FATAL_ERROR "no NEEDED entries in ${PROGRAM}: is it a dynamic executable?")
endif()
string(REGEX MATCH "Shared library: \\[(libQt6Widgets[^]]*)\\]" widgets "${dynamic}")
if(widgets)
  message(FATAL_ERROR "${PROGRAM} links Qt Widgets: ${CMAKE_MATCH_1}")
endif()
