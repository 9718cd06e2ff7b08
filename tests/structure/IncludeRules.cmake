# Checks the direction of dependencies between our libraries: every
# `#include "…"` line of the program's sources and of the test support must
# name a header of the including file's own library or of a library that
# library may use. Run as a script:
#   cmake -DSOURCE_ROOT=<repository> -DLIBRARY_MAP=<file> -P IncludeRules.cmake
# LIBRARY_MAP sets sources_<library> (the build's own source lists),
# folder_<library> and generated_root (where the build writes the headers it
# makes); a file in none of the lists (a Windows-only file in a Linux build)
# belongs to the library of its folder.

# Which library may include which: nothing climbs. The window side sees all
# that lies below it; the widget-free libraries see the platform layer only,
# except that the auto-copy watch puts files where the copy engine does.
set(may_platform)
set(may_controls)
set(may_app_core fanfile_platform)
set(may_copy_core fanfile_platform)
set(may_editor_core fanfile_platform)
set(may_operations_core fanfile_platform)
set(may_shell_core fanfile_platform)
set(may_autocopy_core fanfile_platform fanfile_copy_core)
set(cores fanfile_platform fanfile_app_core fanfile_copy_core fanfile_editor_core
    fanfile_operations_core fanfile_shell_core fanfile_autocopy_core)
set(may_gui ${cores} fanfile_controls)
set(may_program ${may_gui} fanfile_gui)
set(may_testsupport_core fanfile_platform)
# The tests reach the forms' controls by objectName, not by the forms' headers.
set(may_formcontrols fanfile_controls)
set(may_testsupport ${may_program} fanfile_testsupport_core fanfile_formcontrols)

set(libraries fanfile_platform fanfile_controls fanfile_app_core fanfile_copy_core
    fanfile_editor_core fanfile_operations_core fanfile_shell_core fanfile_autocopy_core
    fanfile_gui fanfile fanfile_testsupport_core fanfile_testcrash fanfile_formcontrols
    fanfile_testsupport)
set(rule_fanfile_platform platform)
set(rule_fanfile_controls controls)
set(rule_fanfile_app_core app_core)
set(rule_fanfile_copy_core copy_core)
set(rule_fanfile_editor_core editor_core)
set(rule_fanfile_operations_core operations_core)
set(rule_fanfile_shell_core shell_core)
set(rule_fanfile_autocopy_core autocopy_core)
set(rule_fanfile_gui gui)
set(rule_fanfile program)
set(rule_fanfile_testsupport_core testsupport_core)
set(rule_fanfile_testcrash testsupport_core)
set(rule_fanfile_formcontrols formcontrols)
set(rule_fanfile_testsupport testsupport)

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_ROOT OR NOT LIBRARY_MAP)
  message(FATAL_ERROR "usage: cmake -DSOURCE_ROOT=… -DLIBRARY_MAP=… -P IncludeRules.cmake")
endif()
include(${LIBRARY_MAP})

# Every source file's library; the generated form headers (ui_<Form>.h) belong
# to the library that owns <Form>.ui.
foreach(library ${libraries})
  foreach(source ${sources_${library}})
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${folder_${library}}/${source}")
    endif()
    get_filename_component(source "${source}" REALPATH)
    get_filename_component(name "${source}" NAME)
    if(name MATCHES "^(.*)\\.ui$")
      set(library_of_ui_${CMAKE_MATCH_1}.h ${library})
    else()
      set("library_of_${source}" ${library})
    endif()
  endforeach()
endforeach()

function(library_of file out)
  if(DEFINED "library_of_${file}")
    set(${out} ${library_of_${file}} PARENT_SCOPE)
    return()
  endif()
  # A file that this build does not compile: the library of its folder.
  file(RELATIVE_PATH relative "${SOURCE_ROOT}" "${file}")
  if(relative MATCHES "^src/platform/")
    set(${out} fanfile_platform PARENT_SCOPE)
  elseif(relative MATCHES "^src/controls/")
    set(${out} fanfile_controls PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE checked LIST_DIRECTORIES false
     "${SOURCE_ROOT}/src/*.h" "${SOURCE_ROOT}/src/*.cpp"
     "${SOURCE_ROOT}/tests/support/*.h" "${SOURCE_ROOT}/tests/support/*.cpp"
     "${SOURCE_ROOT}/tests/forms/*.h")
list(SORT checked)
set(faults 0)
set(arrows 0)
foreach(file ${checked})
  file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
  library_of("${file}" from)
  if(NOT from)
    message(SEND_ERROR "${shown}: in no library of the build")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  set(allowed ${from} ${may_${rule_${from}}})
  get_filename_component(here "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
    if(included MATCHES "\\.moc$")
      continue()
    endif()
    set(to "")
    if(included MATCHES "^ui_.*\\.h$")
      set(to "${library_of_${included}}")
    else()
      foreach(root "${SOURCE_ROOT}/src" "${SOURCE_ROOT}/tests" "${generated_root}" "${here}")
        if(EXISTS "${root}/${included}")
          get_filename_component(target "${root}/${included}" REALPATH)
          library_of("${target}" to)
          break()
        endif()
      endforeach()
    endif()
    if(NOT to)
      message(SEND_ERROR "${shown}: #include \"${included}\" names no header of our libraries")
      math(EXPR faults "${faults} + 1")
    elseif(included MATCHES "^ui_" AND NOT to STREQUAL from)
      message(SEND_ERROR "${shown}: #include \"${included}\": the form header is ${to}'s own")
      math(EXPR faults "${faults} + 1")
    elseif(NOT to IN_LIST allowed)
      message(SEND_ERROR "${shown}: #include \"${included}\": ${from} may not use ${to}")
      math(EXPR faults "${faults} + 1")
    else()
      math(EXPR arrows "${arrows} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH checked files)
if(faults)
  message(FATAL_ERROR "${faults} fault(s) against the direction of dependencies")
endif()
message(STATUS "${files} files, ${arrows} includes, all along the direction of dependencies")
