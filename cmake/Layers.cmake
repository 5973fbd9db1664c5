# The layer rule the build enforces: the model and the plain platform core stand on Qt Core and Gui
# only. Each guarded library is checked twice:
# - when configuring, its link closure (what it links, and what those pass on to whoever links
#   them, private dependencies of static libraries included) may not hold Qt Widgets or Qt
#   PrintSupport;
# - when building, a program of nothing links the library with every static library of that
#   closure whole and nothing of Widgets or PrintSupport on its link line, so one reference to
#   their symbols from any object of ours fails the build. Shared libraries of the closure (the
#   geometry and view libraries) link as they are: what they link privately stays behind their
#   own export table.

# A closure item that is, or names, Qt Widgets or Qt PrintSupport: the targets (versioned or not,
# private parts included) and the library files.
set(DRP_FORBIDDEN_LINK_REGEX
    "(^|[^A-Za-z0-9_])Qt6?::(Widgets|PrintSupport)|(^|[/:]|-l)(lib)?Qt6(Widgets|PrintSupport)[.a-z0-9]*$")

# drp_link_closure(<targets-var> <items-var> <target>): the targets Target reaches through its own
# links and the link interfaces of what it links, and every item met on the way (targets, library
# files, flags, generator expressions as written).
function(drp_link_closure targets_var items_var target)
  set(_items "")
  set(_targets "")
  set(_queue ${target})
  while(_queue)
    list(POP_FRONT _queue _t)
    get_target_property(_aliased ${_t} ALIASED_TARGET)
    if(_aliased)
      set(_t ${_aliased})
    endif()
    if(_t IN_LIST _targets)
      continue()
    endif()
    list(APPEND _targets ${_t})
    # The library itself links everything it names; what it links reaches it through their link
    # interfaces (a static library's private links among them, as $<LINK_ONLY:...>).
    set(_links "")
    if(_t STREQUAL target)
      get_target_property(_type ${_t} TYPE)
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_own ${_t} LINK_LIBRARIES)
        if(_own)
          list(APPEND _links ${_own})
        endif()
      endif()
    endif()
    get_target_property(_interface ${_t} INTERFACE_LINK_LIBRARIES)
    if(_interface)
      list(APPEND _links ${_interface})
    endif()
    foreach(_item IN LISTS _links)
      # Markers of links made from another folder.
      if(_item MATCHES "^::@")
        continue()
      endif()
      list(APPEND _items "${_item}")
      if(_item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
        set(_item ${CMAKE_MATCH_1})
      endif()
      if(_item MATCHES "\\$<")
        # A conditional link: every target it may name is followed.
        string(REGEX MATCHALL "[A-Za-z0-9_.+-]+::[A-Za-z0-9_.+-]+" _named "${_item}")
        foreach(_n IN LISTS _named)
          if(TARGET ${_n})
            list(APPEND _queue ${_n})
          endif()
        endforeach()
      elseif(TARGET ${_item})
        list(APPEND _queue ${_item})
      endif()
    endforeach()
  endwhile()
  set(${targets_var} ${_targets} PARENT_SCOPE)
  set(${items_var} ${_items} PARENT_SCOPE)
endfunction()

# drp_forbidden_links(<var> <target>): the items of Target's link closure that bring Qt Widgets or
# Qt PrintSupport; empty when there are none.
function(drp_forbidden_links var target)
  drp_link_closure(_targets _items ${target})
  set(_found "")
  foreach(_i IN LISTS _targets _items)
    if(_i MATCHES "${DRP_FORBIDDEN_LINK_REGEX}")
      list(APPEND _found "${_i}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _found)
  set(${var} "${_found}" PARENT_SCOPE)
endfunction()

# drp_require_qt_core_gui_only(<target>...): both checks for each library (see the top of this
# file). The build-time one is the program <target>_links_no_widgets.
function(drp_require_qt_core_gui_only)
  set(_main ${CMAKE_BINARY_DIR}/layer-checks/main.cpp)
  file(CONFIGURE OUTPUT ${_main} CONTENT "int main() { return 0; }\n")
  foreach(target IN LISTS ARGN)
    drp_forbidden_links(_found ${target})
    if(_found)
      string(JOIN ", " _list ${_found})
      message(FATAL_ERROR "${target} must link Qt Core and Gui only, but its link closure holds: ${_list}")
    endif()
    drp_link_closure(_targets _items ${target})
    set(_whole "")
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      get_target_property(_imported ${_t} IMPORTED)
      if(_type STREQUAL "STATIC_LIBRARY" AND NOT _imported)
        list(APPEND _whole "$<TARGET_FILE:${_t}>")
      endif()
    endforeach()
    set(_exe ${target}_links_no_widgets)
    add_executable(${_exe} ${_main})
    set_target_properties(${_exe} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-checks)
    target_link_libraries(${_exe} PRIVATE ${target})
    if(_whole)
      string(JOIN "," _archives ${_whole})
      target_link_options(${_exe} PRIVATE "LINKER:--whole-archive,${_archives},--no-whole-archive")
    endif()
  endforeach()
endfunction()
