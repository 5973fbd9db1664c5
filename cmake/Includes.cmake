# Which part of the tree may include which, checked over every source when configuring, so that an
# include running the wrong way fails the configure step rather than a review.
#
# A part is a folder or room, named by its path from the project root. It may include its own files,
# the parts it stands on, and what those stand on in turn. The layers are ARCHITECTURE.md's table;
# a room stands on the rooms it names and on everything its folder stands on. A file directly in a
# folder with rooms (editor/main.cpp) may include every room of it. Includes are quoted and name
# another folder from the project root (editor/pages/plan/uElementsFrame.h); a bare name is the
# including file's own folder.

set(DRP_LAYERS
  "geometry:"
  "platform/core:"
  "platform/widgets:platform/core"
  "cadview:geometry platform/core"
  "framework/core:platform/core"
  "framework/widgets:framework/core platform/widgets"
  "model:geometry cadview framework/core"
  "sizetables:framework/widgets"
  "controls:platform/widgets"
  "editor:model sizetables controls framework/widgets cadview"
  "measures:sizetables")

# The rooms of each folder that has them (the folder's README maps them), ground floor first.
set(DRP_ROOMS_model
  "objects:" "sizes:objects" "measures:sizes" "elements:measures" "paint:elements" "plan:paint"
  "formulas:plan" "parts:formulas" "markers:parts" "document:markers" "file:document")
set(DRP_ROOMS_sizetables "memtable:" "catalogue:" "windows:catalogue memtable")
set(DRP_ROOMS_editor
  "printing:" "dialogs:" "dialogs/elements:dialogs" "dialogs/parts:dialogs/elements"
  "dialogs/sizes:dialogs" "dialogs/model:dialogs printing" "growrules:dialogs" "palette:dialogs"
  "tools:dialogs/elements" "pages:dialogs" "pages/description:pages"
  "pages/markers:pages dialogs/model" "pages/parts:pages tools dialogs/parts"
  "pages/plan:pages tools dialogs/elements" "pages/sizes:pages dialogs/sizes"
  "mainwindow:pages/description pages/markers pages/parts pages/plan pages/sizes growrules palette")

# The parts with what each stands on directly, as DRP_PART_DEPS_<part>, the list DRP_PARTS, and
# the layers alone as DRP_LAYER_NAMES.
macro(drp_declare_parts)
  set(DRP_PARTS "")
  set(DRP_LAYER_NAMES "")
  foreach(_rule IN LISTS DRP_LAYERS)
    string(REGEX MATCH "^([^:]+):(.*)$" _ "${_rule}")
    set(_layer ${CMAKE_MATCH_1})
    separate_arguments(_deps UNIX_COMMAND "${CMAKE_MATCH_2}")
    list(APPEND DRP_PARTS ${_layer})
    list(APPEND DRP_LAYER_NAMES ${_layer})
    set(DRP_PART_DEPS_${_layer} ${_deps})
    set(_rooms "")
    foreach(_room_rule IN LISTS DRP_ROOMS_${_layer})
      string(REGEX MATCH "^([^:]+):(.*)$" _ "${_room_rule}")
      set(_room ${_layer}/${CMAKE_MATCH_1})
      separate_arguments(_room_deps UNIX_COMMAND "${CMAKE_MATCH_2}")
      list(TRANSFORM _room_deps PREPEND "${_layer}/")
      list(APPEND DRP_PARTS ${_room})
      list(APPEND _rooms ${_room})
      set(DRP_PART_DEPS_${_room} ${_room_deps} ${_deps})
    endforeach()
    list(APPEND DRP_PART_DEPS_${_layer} ${_rooms})
  endforeach()
endmacro()

# drp_part_of(<var> <path>): the part a path from the project root belongs to (the longest part
# that is a folder of it), or "" when it lies in none.
function(drp_part_of var path)
  set(_best "")
  string(LENGTH "${_best}" _best_len)
  foreach(_part IN LISTS DRP_PARTS)
    string(LENGTH "${_part}" _len)
    if(_len GREATER _best_len)
      string(FIND "${path}/" "${_part}/" _at)
      if(_at EQUAL 0)
        set(_best ${_part})
        set(_best_len ${_len})
      endif()
    endif()
  endforeach()
  set(${var} "${_best}" PARENT_SCOPE)
endfunction()

# drp_include_violations(<var> <root>): every include under Root that a rule forbids, as
# "<file>: includes <header>, which <part> may not (it stands on: ...)".
function(drp_include_violations var root)
  drp_declare_parts()
  # What each part may include, through the parts it stands on.
  foreach(_part IN LISTS DRP_PARTS)
    set(_seen "")
    set(_queue ${DRP_PART_DEPS_${_part}})
    while(_queue)
      list(POP_FRONT _queue _next)
      if(NOT _next IN_LIST _seen)
        list(APPEND _seen ${_next})
        list(APPEND _queue ${DRP_PART_DEPS_${_next}})
      endif()
    endwhile()
    set(_may_${_part} ${_part} ${_seen})
  endforeach()
  set(_found "")
  foreach(_layer IN LISTS DRP_LAYER_NAMES)
    file(GLOB_RECURSE _sources ${root}/${_layer}/*.cpp ${root}/${_layer}/*.h ${root}/${_layer}/*.c)
    foreach(_src IN LISTS _sources)
      file(RELATIVE_PATH _rel ${root} ${_src})
      get_filename_component(_dir ${_rel} DIRECTORY)
      drp_part_of(_own ${_dir})
      file(STRINGS ${_src} _includes REGEX "^#include \"[^\"]+/[^\"]+\"")
      foreach(_inc IN LISTS _includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _header "${_inc}")
        get_filename_component(_header_dir ${_header} DIRECTORY)
        drp_part_of(_target ${_header_dir})
        if(_target AND NOT _target IN_LIST _may_${_own})
          string(REPLACE ";" " " _stands "${DRP_PART_DEPS_${_own}}")
          list(APPEND _found "${_rel}: includes ${_header}, which ${_own}/ may not (it stands on: ${_stands})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${var} "${_found}" PARENT_SCOPE)
endfunction()

# drp_check_includes(<root>): fails the configure step on any forbidden include under Root.
function(drp_check_includes root)
  drp_include_violations(_found ${root})
  if(_found)
    list(JOIN _found "\n  " _text)
    message(FATAL_ERROR "Includes that run the wrong way (cmake/Includes.cmake):\n  ${_text}")
  endif()
endfunction()
