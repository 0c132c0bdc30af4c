# Build helpers shared by every component.
#
# A simulator that stands in for a library the system loads (a vendor's display
# library, say) is a SHARED library of Simulators/ that tests and `make run` lay
# into the program's folder; the system loads it by full path through
# Platform/modules and never links it. A test that needs it built first names it
# with add_dependencies, which also lets the test include its interface header.

# Adds each listed folder that has a CMakeLists.txt; folders still to come are skipped.
function(norvik_add_component_dirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt, in name order.
function(norvik_add_all_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# norvik_add_tests(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per component; each test case is its own CTest test,
# so every case runs in a fresh process with its own temporary state root.
function(norvik_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_testsupport GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Tests may link simulators and test doubles; the layer check knows them by this.
  set_target_properties(${name} PROPERTIES NORVIK_TEST ON)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()

# norvik_add_activation_library(<name> <core library> SOURCES <files...>)
# A runtime component as a self-contained shared library that exports only its
# two activation entry points; hosts find it by class name, never link it.
function(norvik_add_activation_library name core)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${core})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/Platform/winrt/ActivationLibrary.map"
    "LINKER:--exclude-libs,ALL")
  if(NOT NORVIK_SANITIZE)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# norvik_add_browser_test(<name> SCRIPT <script.py> ARGS <arguments...> [CASES <case...>])
# A page test in headless Chromium: a Python script of its own that imports
# the shared helper page_browser.py. With CASES, each case is a test of its
# own, <name>.<case>, the case's name the script's last argument, so ctest
# can run them side by side.
function(norvik_add_browser_test name)
  cmake_parse_arguments(ARG "" "SCRIPT" "ARGS;CASES" ${ARGN})
  foreach(case IN LISTS ARG_CASES)
    norvik_add_browser_test(${name}.${case} SCRIPT ${ARG_SCRIPT} ARGS ${ARG_ARGS} ${case})
  endforeach()
  if(ARG_CASES)
    return()
  endif()
  add_test(NAME ${name} COMMAND /usr/bin/python3 ${ARG_SCRIPT} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120
    ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/Vistrel/core/shell/tests;PYTHONDONTWRITEBYTECODE=1")
endfunction()

# norvik_embed_page(<source variable> TEMPLATE <text.cpp.in> MARKER <NAME> DELIMITER <delim>
#                   HTML <page.html> STYLE <page.css> SCRIPT <page.js>)
# A page the program carries in its own text, so it reads no file for it: the
# page with @<NAME>_STYLE@ and @<NAME>_SCRIPT@ filled in goes into the
# template's @<NAME>@, a raw string ending in )<delim>". The source made
# lands in the build tree; its path is set in <source variable>.
function(norvik_embed_page out)
  cmake_parse_arguments(ARG "" "TEMPLATE;MARKER;DELIMITER;HTML;STYLE;SCRIPT" "" ${ARGN})
  set(parts ${ARG_HTML} ${ARG_STYLE} ${ARG_SCRIPT} ${ARG_TEMPLATE})
  list(TRANSFORM parts PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${parts})
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_HTML} page)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_STYLE} style)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT} script)
  string(REPLACE "@${ARG_MARKER}_STYLE@" "${style}" page "${page}")
  string(REPLACE "@${ARG_MARKER}_SCRIPT@" "${script}" page "${page}")
  string(FIND "${page}" ")${ARG_DELIMITER}\"" end)
  if(NOT end EQUAL -1)
    message(FATAL_ERROR "the page made from ${ARG_HTML} holds the end of its own text")
  endif()
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_TEMPLATE} source)
  string(REPLACE "@${ARG_MARKER}@" "${page}" source "${source}")
  string(REGEX REPLACE "\\.in$" "" made ${ARG_TEMPLATE})
  set(made ${CMAKE_CURRENT_BINARY_DIR}/${made})
  # Written as it stands, and copied only when it changed, so a configure rebuilds nothing.
  file(WRITE ${made}.new "${source}")
  configure_file(${made}.new ${made} COPYONLY)
  set(${out} ${made} PARENT_SCOPE)
endfunction()
