# Helpers shared by the folders' build files. Sources are globbed per folder so that a new
# unit needs no edit of the build files.

# drp_sources(<var> <dir>): every .cpp/.h of a folder and its rooms.
function(drp_sources var dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.c ${dir}/*.qrc)
  set(${var} ${_src} PARENT_SCOPE)
endfunction()

# drp_add_test(<name> LIBS ...): one GoogleTest program from tests/<name>/ and its rooms, registered
# with CTest. The shared test main puts Qt on the offscreen platform itself, so a bare ctest or a
# direct run of the program works without a display.
function(drp_add_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h
                                           ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.qrc)
  set(_target test_${name})
  add_executable(${_target} ${_src})
  drp_autogen_on_new_files(${_target} ${_src})
  target_link_libraries(${_target} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${_target} PRIVATE
    DRP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DRP_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-artefacts")
  gtest_discover_tests(${_target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
               TIMEOUT 300)
endfunction()

# drp_static_library(<name> DEPS ...): a static library of every source of the current folder and
# its rooms.
function(drp_static_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  drp_sources(_all ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${name} STATIC ${_all})
  drp_autogen_on_new_files(${name} ${_all})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# drp_autogen_on_new_files(<target> <sources>): with globbed sources, a header that gains
# Q_OBJECT in a folder that had none is missed by an incremental automoc run (the autogen step
# only watches the files it saw before). When the folder's list of files changes, the autogen
# stamp is removed so that automoc scans everything again.
function(drp_autogen_on_new_files target)
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(JOIN "\n" _content ${ARGN})
  set(_old "")
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old)
  endif()
  if(NOT _old STREQUAL _content)
    file(WRITE ${_list_file} "${_content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
