# Checks the direction of dependencies between our libraries: every
# `#include "…"` line of the program's sources and of the test support must
# name a header of the including file's own library or of a library that
# library may use. Run as a script:
#   cmake -DSOURCE_ROOT=<repository> -DLIBRARY_MAP=<file> -P IncludeRules.cmake
# LIBRARY_MAP sets sources_<library> (the build's own source lists),
# folder_<library> and generated_root (where the build writes the headers it
# makes); a file in none of the lists (a Windows-only file in a Linux build)
# belongs to the library of its folder.

# Which library may include which: nothing climbs. The widget-free
# libraries see the platform layer only, except that the auto-copy watch
# puts files where the copy engine does. The window services (ui) see the
# platform layer and the controls; each subsystem's window library sees its
# own core, the services and the controls; the settings tab (editor) reads
# as an operation and a copy plan, and the copy runner and the saving of
# operations reach it; the composition (app) sees them all.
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
set(may_ui fanfile_platform fanfile_controls)
set(below_areas fanfile_platform fanfile_controls fanfile_ui)
set(may_editor_gui ${below_areas} fanfile_editor_core fanfile_copy_core
    fanfile_operations_core)
set(may_copy_gui ${below_areas} fanfile_copy_core fanfile_editor_core fanfile_editor_gui)
set(may_operations_gui ${below_areas} fanfile_operations_core fanfile_copy_core
    fanfile_editor_core fanfile_editor_gui)
set(may_autocopy_gui ${below_areas} fanfile_autocopy_core fanfile_copy_core
    fanfile_operations_core)
set(may_shell_gui ${below_areas} fanfile_shell_core)
set(areas fanfile_editor_gui fanfile_copy_gui fanfile_operations_gui fanfile_autocopy_gui
    fanfile_shell_gui)
set(may_app ${cores} fanfile_controls fanfile_ui ${areas})
set(may_program ${may_app} fanfile_app)
set(may_testsupport_core fanfile_platform)
# The tests reach the forms' controls by objectName, not by the forms' headers.
set(may_formcontrols fanfile_controls)
set(may_testsupport ${may_program} fanfile_testsupport_core fanfile_formcontrols)

set(libraries fanfile_platform fanfile_controls fanfile_app_core fanfile_copy_core
    fanfile_editor_core fanfile_operations_core fanfile_shell_core fanfile_autocopy_core
    fanfile_ui ${areas} fanfile_app fanfile fanfile_testsupport_core fanfile_testcrash
    fanfile_formcontrols fanfile_testsupport)
foreach(library ${libraries})
  string(REGEX REPLACE "^fanfile_?" "" rule "${library}")
  set(rule_${library} ${rule})
endforeach()
set(rule_fanfile program)
set(rule_fanfile_testcrash testsupport_core)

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

# Why `#include "<included>"` in `file` (of library `from`) goes against the
# direction, in `out`; empty when it goes along it.
function(judge file from included out)
  set(allowed ${from} ${may_${rule_${from}}})
  get_filename_component(here "${file}" DIRECTORY)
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
    set(${out} "names no header of our libraries" PARENT_SCOPE)
  elseif(included MATCHES "^ui_" AND NOT to STREQUAL from)
    set(${out} "the form header is ${to}'s own" PARENT_SCOPE)
  elseif(NOT to IN_LIST allowed)
    set(${out} "${from} may not use ${to}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# With REFUSED (a list of <file>|<include>, the file relative to the
# repository): checks that each include would be refused in that file,
# without touching the tree.
if(DEFINED REFUSED)
  set(faults 0)
  foreach(row ${REFUSED})
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 shown)
    list(GET row 1 included)
    get_filename_component(file "${SOURCE_ROOT}/${shown}" REALPATH)
    library_of("${file}" from)
    if(NOT from)
      message(SEND_ERROR "${shown}: in no library of the build")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    judge("${file}" ${from} "${included}" why)
    if(why)
      message(STATUS "refused: ${shown}: #include \"${included}\": ${why}")
    else()
      message(SEND_ERROR "${shown}: #include \"${included}\" would pass")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  if(faults)
    message(FATAL_ERROR "${faults} include(s) against the direction not refused")
  endif()
  return()
endif()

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
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
    if(included MATCHES "\\.moc$")
      continue()
    endif()
    judge("${file}" ${from} "${included}" why)
    if(why)
      message(SEND_ERROR "${shown}: #include \"${included}\": ${why}")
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
