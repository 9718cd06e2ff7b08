# Writes <Form>Controls.h from a Qt Designer form: a struct with one pointer
# per named control, found in a live window by its objectName, so that tests
# and tools reach the controls as a user does and the generated form header
# stays private to the library that owns the form.
#   cmake -DFORM=<Form.ui> -DOUTPUT=<Form>Controls.h -P FormControls.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${FORM}" ui)
get_filename_component(form "${FORM}" NAME_WE)

# Custom controls and their headers.
string(REGEX MATCHALL "<customwidget>[^\n]*\n[ \t]*<class>[^<]*</class>[^<]*<extends>[^<]*</extends>[^<]*<header[^>]*>[^<]*</header>"
       custom "${ui}")
set(includes "")
foreach(entry ${custom})
  string(REGEX REPLACE ".*<class>([^<]*)</class>.*<header[^>]*>([^<]*)</header>.*" "\\1;\\2" pair "${entry}")
  list(GET pair 0 class)
  list(GET pair 1 header)
  set(header_${class} "\"${header}\"")
endforeach()

string(REGEX MATCHALL "<widget class=\"[A-Za-z_:]+\" name=\"[A-Za-z_0-9]+\"|<action name=\"[A-Za-z_0-9]+\""
       named "${ui}")
set(members "")
set(initializers "")
set(first TRUE)
foreach(entry ${named})
  if(entry MATCHES "^<action name=\"([^\"]+)\"")
    set(class QAction)
    set(name ${CMAKE_MATCH_1})
  else()
    string(REGEX REPLACE "^<widget class=\"([^\"]+)\" name=\"([^\"]+)\"$" "\\1;\\2" pair "${entry}")
    list(GET pair 0 class)
    list(GET pair 1 name)
    if(first)
      # The form itself.
      set(first FALSE)
      continue()
    endif()
  endif()
  if(NOT DEFINED header_${class})
    set(header_${class} "<${class}>")
  endif()
  list(APPEND includes "#include ${header_${class}}")
  string(APPEND members "    ${class} *const ${name};\n")
  if(initializers)
    string(APPEND initializers ",\n          ")
  endif()
  string(APPEND initializers "${name}(formControl<${class}>(form, \"${name}\"))")
endforeach()
list(REMOVE_DUPLICATES includes)
list(SORT includes)
list(JOIN includes "\n" includes)

file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [==[
#pragma once

// Made by the build from @form@.ui: the form's controls in a live window.

#include "forms/FormControl.h"

@includes@

struct @form@Controls {
    explicit @form@Controls(QWidget *form)
        : @initializers@
    {
    }

@members@};
]==])
