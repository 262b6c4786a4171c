# The wall between the layers, kept by the compiler.
#
# Each layer's sources compile against a tree of its own (build/layers/NAME)
# that holds links to the folders it may include and nothing else: an include
# that runs up the layers, or into hosts/ or app/, finds no file. The shell's
# layers also get state/forbidden.h last in every source, and every shell
# header is compiled once on its own with state/forbidden.h in front of it.

set(KESTRAN_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# pc/ headers that only the virtual PC uses; the shell's trees leave them out.
set(KESTRAN_PC_PRIVATE_HEADERS dos_beneath.h dos_host.h dos_internal.h dos_names.h)

function(_kestran_link target link)
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(current STREQUAL target)
      return()
    endif()
    file(REMOVE ${link})
  endif()
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# kestran_layer_tree(NAME ENTRY...): ENTRY is a folder ("platform"), one file
# of a folder ("platform/usage.h"), or "pc:public" (pc/ without its private headers).
function(kestran_layer_tree name)
  set(tree ${KESTRAN_LAYER_ROOT}/${name})
  file(MAKE_DIRECTORY ${tree})
  foreach(entry ${ARGN})
    if(entry STREQUAL "pc:public")
      file(MAKE_DIRECTORY ${tree}/pc)
      file(GLOB pc_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/pc ${CMAKE_SOURCE_DIR}/pc/*.h)
      list(REMOVE_ITEM pc_headers ${KESTRAN_PC_PRIVATE_HEADERS})
      file(GLOB linked RELATIVE ${tree}/pc LIST_DIRECTORIES true ${tree}/pc/*)
      foreach(stale ${linked})
        if(NOT stale IN_LIST pc_headers)
          file(REMOVE ${tree}/pc/${stale})
        endif()
      endforeach()
      foreach(header ${pc_headers})
        _kestran_link(${CMAKE_SOURCE_DIR}/pc/${header} ${tree}/pc/${header})
      endforeach()
    elseif(entry MATCHES "/")
      get_filename_component(folder ${entry} DIRECTORY)
      file(MAKE_DIRECTORY ${tree}/${folder})
      _kestran_link(${CMAKE_SOURCE_DIR}/${entry} ${tree}/${entry})
    else()
      # A folder that others have not filled yet is linked all the same.
      _kestran_link(${CMAKE_SOURCE_DIR}/${entry} ${tree}/${entry})
    endif()
  endforeach()
endfunction()

# The standard headers that the shell's headers and pc's public headers use,
# gathered at build time: each header check includes them before the wall,
# so the wall's refusals meet the header's own code and not the library's.
set(KESTRAN_HEADER_PRELUDE ${CMAKE_BINARY_DIR}/header_checks/standard_headers.h)
set(KESTRAN_SHELL_FOLDERS state platform desktop accessories saver core)

function(kestran_header_prelude)
  set(scanned)
  foreach(folder ${KESTRAN_SHELL_FOLDERS} pc)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND scanned ${headers})
  endforeach()
  foreach(private ${KESTRAN_PC_PRIVATE_HEADERS})
    list(REMOVE_ITEM scanned ${CMAKE_SOURCE_DIR}/pc/${private})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/header_checks/standard_headers.stamp)
  add_custom_command(OUTPUT ${stamp} BYPRODUCTS ${KESTRAN_HEADER_PRELUDE}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${KESTRAN_HEADER_PRELUDE} "-DHEADERS=${scanned}"
            -P ${CMAKE_SOURCE_DIR}/cmake/write_header_prelude.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    VERBATIM
    DEPENDS ${scanned} ${CMAKE_SOURCE_DIR}/cmake/write_header_prelude.cmake
    COMMENT "Gathering the standard headers of the shell's headers")
  add_custom_target(kestran_header_prelude DEPENDS ${stamp})
endfunction()

# kestran_header_checks(LAYER FOLDER...): one translation unit per header of
# the folders, compiled in the layer's tree: the standard headers, pc's public
# headers where the layer sees them, the wall, then the header.
function(kestran_header_checks layer)
  set(tree ${KESTRAN_LAYER_ROOT}/${layer})
  set(checks)
  set(pc_includes "")
  if(IS_DIRECTORY ${tree}/pc)
    file(GLOB pc_headers RELATIVE ${tree} ${tree}/pc/*.h)
    foreach(header ${pc_headers})
      string(APPEND pc_includes "#include \"${header}\"\n")
    endforeach()
  endif()
  foreach(folder ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(REMOVE_ITEM headers state/forbidden.h)
    foreach(header ${headers})
      string(REPLACE "/" "__" stem ${header})
      set(check ${CMAKE_BINARY_DIR}/header_checks/${layer}/${stem}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT
           "// Generated: ${header} on its own, behind the wall.\n#include \"${KESTRAN_HEADER_PRELUDE}\"\n${pc_includes}#include \"state/forbidden.h\"\n#include \"${header}\"\n")
      list(APPEND checks ${check})
    endforeach()
  endforeach()
  if(checks)
    add_library(kestran_${layer}_header_checks OBJECT ${checks})
    target_include_directories(kestran_${layer}_header_checks PRIVATE ${tree})
    add_dependencies(kestran_${layer}_header_checks kestran_header_prelude)
  endif()
endfunction()

# kestran_layer_objects(LAYER FOLDER...): the layer's sources as an object
# library compiled in its tree.
function(kestran_layer_objects layer)
  set(sources)
  foreach(folder ${ARGN})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  add_library(kestran_${layer} OBJECT ${sources})
  target_include_directories(kestran_${layer} PRIVATE ${KESTRAN_LAYER_ROOT}/${layer})
endfunction()
