# Libraries by layer. A layer's headers are reached only through an include folder of the
# build tree that holds links to that layer's headers alone (build/layers/NAME/). A library
# sees its own folder and those of the layers it uses, so including a header of a layer above
# fails to compile.
#
#   diskmill_layer(NAME [INTERFACE] [USES library...])
#       the layer's library (static, or header-only with INTERFACE), on top of what it uses
#   diskmill_layer_files(NAME [HEADERS header...] [SOURCES source...])
#       files of the current folder that belong to layer NAME
#
# DISKMILL_ROOT is the top of the source tree, from which headers are named.

function(diskmill_layer name)
  cmake_parse_arguments(L "INTERFACE" "" "USES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  # Links left by an earlier configuration may name headers that are gone.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  if(L_INTERFACE)
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  else()
    add_library(${name} STATIC)
    set(scope PUBLIC)
  endif()
  target_include_directories(${name} ${scope} ${root})
  target_link_libraries(${name} ${scope} ${L_USES})
endfunction()

function(diskmill_layer_files name)
  cmake_parse_arguments(L "" "" "HEADERS;SOURCES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  foreach(header IN LISTS L_HEADERS)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "layer ${name}: no header ${source}")
    endif()
    file(RELATIVE_PATH path ${DISKMILL_ROOT} ${source})
    get_filename_component(folder ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
  endforeach()
  if(L_SOURCES)
    # By full path, so that the DOS build can take a layer's sources from the target.
    list(TRANSFORM L_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    target_sources(${name} PRIVATE ${L_SOURCES})
  endif()
endfunction()
