cmake_minimum_required(VERSION 3.25)
# The include check of cmake/Includes.cmake over small trees of its own: each case is one file with
# one include, in a tree of its own, and whether the check must refuse it. Run in script mode:
#   cmake -DDRP_SOURCE_DIR=<project> -DWORK=<scratch folder> -P CheckIncludes.cmake
include(${DRP_SOURCE_DIR}/cmake/Includes.cmake)

set(cases
  # a room on a room below it, and the other way
  "model/plan/A.h|model/objects/B.h|passes"
  "model/objects/A.h|model/plan/B.h|refused"
  "model/file/A.cpp|editor/tools/B.h|refused"
  # the editor's rooms: printing sits below the dialogs; sibling pages do not reach each other
  "editor/dialogs/model/A.cpp|editor/printing/B.h|passes"
  "editor/dialogs/model/A.cpp|editor/mainwindow/B.h|refused"
  "editor/pages/markers/A.h|editor/pages/plan/B.h|refused"
  "editor/main.cpp|editor/mainwindow/B.h|passes"
  # a room stands on what its folder stands on, through the layers below
  "editor/mainwindow/A.cpp|platform/core/B.h|passes"
  "sizetables/windows/A.h|sizetables/catalogue/B.h|passes"
  "sizetables/catalogue/A.h|sizetables/windows/B.h|refused"
  # the layers
  "platform/core/A.h|platform/widgets/B.h|refused"
  "platform/core/A.h|model/plan/B.h|refused"
  "measures/A.h|geometry/B.h|refused"
  "controls/A.h|platform/widgets/B.h|passes"
  "geometry/A.h|platform/core/B.h|refused")

set(failed "")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  set(root ${WORK}/case${n})
  math(EXPR n "${n} + 1")
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "#include \"${header}\"\n")
  file(WRITE ${root}/${header} "\n")
  drp_include_violations(found ${root})
  if(found)
    set(got refused)
  else()
    set(got passes)
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND failed "${file} including ${header}: ${got}, expected ${expected} (${found})")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "The include check answered wrong:\n  ${text}")
endif()
