# Included by the native build and by the page's (web/), after cmake/program.cmake.
#
# The host parts that every front end uses, in layers (cmake/layers.cmake), each seeing only
# itself and the layers below:
#   diskmill_keys             keys/: the key notation's freestanding tables and reader
#   diskmill_drive_interface  host/vpc/drive_files.h: what a drive's files and sectors answer
#   diskmill_fat              host/fat/: FAT volumes inside disk images
#   diskmill_vpc              host/vpc/: the virtual PC, which answers pc/pc.h
#   diskmill_host_common      host/common/: code page 437, bounded input files, the tick clock,
#                             the command's name and its usage errors
#   diskmill_script           host/script/: the key notation, the screen log and the run's
#                             outcome
#   diskmill_machines         host/machine/: the built-in machines and machine files
#   diskmill_scripted         host/scripted/: the scripted front end and scripted runs
# The includer gives diskmill_toml and diskmill_json, libraries that bring toml++ and
# nlohmann/json.
diskmill_layer(diskmill_keys)
diskmill_layer(diskmill_drive_interface INTERFACE)
diskmill_layer(diskmill_fat USES diskmill_drive_interface)
# Drives on disk images hold their files in the FAT volumes inside them.
diskmill_layer(diskmill_vpc USES diskmill_drive_interface diskmill_fat)
# The virtual PC answers pc/pc.h: it sees the header, and every library of the program that
# uses the services links it after itself.
foreach(library diskmill_fat diskmill_vpc)
  target_include_directories(${library} PUBLIC ${CMAKE_BINARY_DIR}/layers/diskmill_pc)
endforeach()
target_link_libraries(diskmill_pc INTERFACE $<LINK_ONLY:diskmill_vpc>)
diskmill_layer(diskmill_host_common USES diskmill_keys)
# The screen log tells what a run left behind, read back with the program's own image code.
diskmill_layer(diskmill_script USES diskmill_host_common diskmill_vpc diskmill_stages diskmill_json)
diskmill_layer(diskmill_machines USES diskmill_host_common diskmill_vpc diskmill_toml)
diskmill_layer(diskmill_scripted USES diskmill_script)

add_subdirectory(${DISKMILL_ROOT}/keys host/keys)
foreach(folder vpc fat common script machine scripted)
  add_subdirectory(${DISKMILL_ROOT}/host/${folder} host/${folder})
endforeach()
diskmill_warnings(STRICT diskmill_keys)
diskmill_warnings(HOST diskmill_fat diskmill_vpc diskmill_host_common diskmill_script diskmill_machines
  diskmill_scripted)
