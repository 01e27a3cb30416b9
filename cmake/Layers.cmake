# The floors of the house and the links between libraries that they allow.
#
# A library may link a library of a lower floor. On its own floor it may link only the libraries
# named after it in MIBO_SAME_FLOOR_LINKS, and those links must not close a circle. Targets that
# are not built here (Qt, pkg-config packages, zlib, threads) are not counted.

set(MIBO_FLOORS
  quilbase=0
  ortanis=1 platform=1
  components_helpers=2 components_drawing=2 components_archive=2 components_binding=2
  components_selfdrawn=2 components_dbcontrols=2 components_print=2 components_gallery=2 qlschess=2
  mibo_core=3 mibo_forms=3 qsockets=3 remote=3)

# "library:the libraries of its own floor that it may link", comma-separated.
set(MIBO_SAME_FLOOR_LINKS
  components_drawing:components_helpers
  components_archive:components_helpers
  components_binding:components_archive,components_helpers,components_drawing
  components_selfdrawn:components_binding,components_drawing,components_helpers
  components_dbcontrols:components_binding,components_drawing,components_helpers
  components_print:components_archive,components_binding,components_drawing,components_helpers
  components_gallery:components_drawing,components_helpers
  mibo_forms:mibo_core
  remote:qsockets)

# The faults of LINKS ("library>linked library" items) against FLOORS and ALLOWED, given in the
# forms above, one line each, into the variable named OUT; empty when the graph is sound.
function(mibo_layer_faults out)
  cmake_parse_arguments(arg "" "" "FLOORS;ALLOWED;LINKS" ${ARGN})
  foreach(item ${arg_FLOORS})
    string(REPLACE "=" ";" pair "${item}")
    list(GET pair 0 name)
    list(GET pair 1 floor)
    set(floor_${name} ${floor})
  endforeach()
  foreach(item ${arg_ALLOWED})
    string(REPLACE ":" ";" pair "${item}")
    list(GET pair 0 name)
    list(GET pair 1 targets)
    string(REPLACE "," ";" targets "${targets}")
    set(allowed_${name} ${targets})
  endforeach()

  set(faults)
  set(libraries)
  foreach(link ${arg_LINKS})
    string(REPLACE ">" ";" pair "${link}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    list(APPEND libraries ${from})
    list(APPEND next_${from} ${to})
    foreach(name ${from} ${to})
      if(NOT DEFINED floor_${name})
        list(APPEND faults "${name} has no floor")
        set(floor_${name} -1)
      endif()
    endforeach()
    if(floor_${from} EQUAL -1 OR floor_${to} EQUAL -1)
      continue()
    endif()
    if(floor_${to} GREATER floor_${from})
      list(APPEND faults "${from} (floor ${floor_${from}}) links ${to} on the higher floor ${floor_${to}}")
    elseif(floor_${to} EQUAL floor_${from} AND NOT to IN_LIST allowed_${from})
      list(APPEND faults "${from} links ${to} on its own floor ${floor_${from}}, which it may not")
    endif()
  endforeach()

  # A circle: depth-first from every library, with the path so far on a stack.
  list(REMOVE_DUPLICATES libraries)
  set(done)
  foreach(start ${libraries})
    if(start IN_LIST done)
      continue()
    endif()
    set(stack ${start})
    set(path ${start})
    set(index_${start} 0)
    while(stack)
      list(GET stack -1 node)
      list(LENGTH next_${node} count)
      if(index_${node} LESS count)
        list(GET next_${node} ${index_${node}} child)
        math(EXPR index_${node} "${index_${node}} + 1")
        if(child IN_LIST path)
          string(REPLACE ";" " > " circle "${path};${child}")
          list(APPEND faults "circle: ${circle}")
        elseif(NOT child IN_LIST done)
          list(APPEND stack ${child})
          list(APPEND path ${child})
          set(index_${child} 0)
        endif()
      else()
        list(POP_BACK stack)
        list(POP_BACK path)
        list(APPEND done ${node})
      endif()
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES faults)
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# Every "library>linked library" link among the libraries built under DIRECTORY, into OUT.
function(mibo_library_links out directory)
  set(links)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "_LIBRARY$")
      continue()
    endif()
    get_target_property(linked ${target} LINK_LIBRARIES)
    if(NOT linked)
      continue()
    endif()
    foreach(item ${linked})
      if(TARGET ${item})
        get_target_property(imported ${item} IMPORTED)
        if(NOT imported)
          list(APPEND links "${target}>${item}")
        endif()
      endif()
    endforeach()
  endforeach()
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    mibo_library_links(child_links ${child})
    list(APPEND links ${child_links})
  endforeach()
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

# Stops the configuration when a library of the tree breaks the floors.
function(mibo_check_layers)
  mibo_library_links(links ${CMAKE_SOURCE_DIR})
  mibo_layer_faults(faults FLOORS ${MIBO_FLOORS} ALLOWED ${MIBO_SAME_FLOOR_LINKS} LINKS ${links})
  if(faults)
    string(REPLACE ";" "\n  " text "${faults}")
    message(FATAL_ERROR "The libraries break the floors of the house:\n  ${text}")
  endif()
endfunction()
