# Checks (or, with -DFIX=ON, applies) the repository's .clang-format on our
# C++ sources. Run as a script by the targets `format-check` and `format`:
#   cmake -DSOURCE_ROOT=<repository> -DCLANG_FORMAT=<program> [-DFIX=ON] -P FormatCheck.cmake
# The files are listed when it runs, so a new file is checked without a new
# configure.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_ROOT OR NOT CLANG_FORMAT)
  message(FATAL_ERROR "usage: cmake -DSOURCE_ROOT=… -DCLANG_FORMAT=… [-DFIX=ON] -P FormatCheck.cmake")
endif()

set(patterns)
foreach(folder src tests bench tools)
  list(APPEND patterns "${SOURCE_ROOT}/${folder}/*.h" "${SOURCE_ROOT}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
list(SORT files)
list(LENGTH files count)

if(FIX)
  execute_process(COMMAND ${CLANG_FORMAT} -i ${files} RESULT_VARIABLE result)
  if(result)
    message(FATAL_ERROR "${CLANG_FORMAT} failed: ${result}")
  endif()
  message(STATUS ".clang-format applied to ${count} files")
  return()
endif()

execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                RESULT_VARIABLE result ERROR_VARIABLE report)
if(result)
  # One line per file that differs, then clang-format's own report.
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${report}")
  set(differing)
  foreach(line ${lines})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*$" "" file "${line}")
    file(RELATIVE_PATH file "${SOURCE_ROOT}" "${file}")
    list(APPEND differing ${file})
  endforeach()
  list(REMOVE_DUPLICATES differing)
  list(JOIN differing "\n  " shown)
  message("${report}")
  message(FATAL_ERROR "not formatted as .clang-format says (`cmake --build <build> --target format` "
                      "applies it):\n  ${shown}")
endif()
message(STATUS "${count} files formatted as .clang-format says")
