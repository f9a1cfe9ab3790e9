# Packs the ZIP as a release does, unpacks it into an empty folder and runs
# the scencheck.exe found there under Wine on a sample script. The ZIP must
# hold the two executables, the quick start and the LICENSE only, and the
# report must match the native tool's byte for byte.
# Usage: cmake -D CROSS_DIR=... -D WORK=... -D WINE_RUN=... -D NATIVE=...
#              -D SCRIPT=... -D LICENSE=... -P zip-test.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked ${WORK}/windows ${WORK}/native)

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP -B ${WORK}/pack
  WORKING_DIRECTORY ${CROSS_DIR} RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB zip ${WORK}/pack/*.zip)
if(NOT status EQUAL 0 OR NOT zip)
  message(FATAL_ERROR "cpack made no ZIP (status ${status})")
endif()
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${WORK}/unpacked)

file(GLOB_RECURSE entries RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
list(SORT entries)
string(REGEX REPLACE "\\.zip$" "" top "${zip}")
get_filename_component(top ${top} NAME)
set(expected ${top}/LICENSE ${top}/bin/scencheck-all.exe ${top}/bin/scencheck.exe ${top}/quickstart-ja.txt)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "ZIP holds: ${entries}\nexpected: ${expected}")
endif()

# The project's LICENSE, with CR LF for Notepad.
file(READ ${LICENSE} license)
string(REPLACE "\n" "\r\n" license "${license}")
file(WRITE ${WORK}/LICENSE.expected "${license}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
  ${WORK}/unpacked/${top}/LICENSE ${WORK}/LICENSE.expected RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the ZIP's LICENSE is not the project's with CR LF")
endif()

get_filename_component(script_name ${SCRIPT} NAME)
get_filename_component(stem ${SCRIPT} NAME_WLE)
foreach(leg windows native)
  file(COPY ${SCRIPT} DESTINATION ${WORK}/${leg})
endforeach()
execute_process(COMMAND ${WINE_RUN} ${WORK}/unpacked/${top}/bin/scencheck.exe ${script_name}
  WORKING_DIRECTORY ${WORK}/windows RESULT_VARIABLE windows_status OUTPUT_QUIET)
execute_process(COMMAND ${NATIVE} ${script_name}
  WORKING_DIRECTORY ${WORK}/native RESULT_VARIABLE native_status OUTPUT_QUIET)
if(NOT windows_status STREQUAL native_status)
  message(FATAL_ERROR "status ${windows_status} under Wine, ${native_status} natively")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
  ${WORK}/windows/${stem}_check.txt ${WORK}/native/${stem}_check.txt RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the reports differ: ${WORK}/windows, ${WORK}/native")
endif()
message(STATUS "${top}.zip: scencheck.exe runs as unpacked; status ${windows_status}, same report")
