# The layer check: run once every target is defined, it fails the configure
# step when a target breaks the direction of the layers. cmake/check_layers.py
# states the rules; this file only hands it every target of the tree.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(_norvik_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _norvik_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One line per fact: "target NAME", then "type", "dir", "test", "src", "load" and "link" lines for it.
function(norvik_check_layers)
  _norvik_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(test ${target} NORVIK_TEST)
    string(APPEND lines "target ${target}\ntype ${type}\ndir ${dir}\ntest ${test}\n")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(NOT source MATCHES "^\\$<")
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE source)
          string(APPEND lines "src ${source}\n")
        endif()
      endforeach()
      get_target_property(links ${target} LINK_LIBRARIES)
    else()
      set(links "")
    endif()
    # A library loaded at run time is a build dependency, not a link: its users may include its interface.
    get_target_property(loads ${target} MANUALLY_ADDED_DEPENDENCIES)
    foreach(load IN LISTS loads)
      if(load AND NOT load MATCHES "-NOTFOUND$")
        string(APPEND lines "load ${load}\n")
      endif()
    endforeach()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      # A private dependency of a static library reaches its users as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      # A link stated from another folder comes between "::@(dir)" and "::@" scope markers.
      if(link MATCHES "^::@")
        continue()
      endif()
      if(link AND NOT link MATCHES "-NOTFOUND$" AND TARGET ${link})
        string(APPEND lines "link ${link}\n")
      elseif(link AND NOT link MATCHES "^(\\$<|-)|/")
        string(APPEND lines "unknown ${link}\n")
      endif()
    endforeach()
  endforeach()

  set(list_file ${CMAKE_BINARY_DIR}/layer-targets.txt)
  file(WRITE ${list_file} "${lines}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/check_layers.py ${CMAKE_SOURCE_DIR} ${list_file}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE report
    ERROR_VARIABLE report)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The layers do not hold:\n${report}")
  endif()
endfunction()
