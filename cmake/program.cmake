# Included by the native build and by the page's (web/); DISKMILL_ROOT names the source tree.
#
# The program: installer/, console/, drives/, image/, in layers, each seeing only itself and
# the layers below (cmake/layers.cmake). It reaches the machine only through pc/pc.h, whose
# functions the virtual PC answers.
#   diskmill_pc          pc/pc.h, the PC BIOS and MS-DOS services; pc/exit_codes.h
#   diskmill_console     the screen, the formatter, the keyboard, the splash
#   diskmill_record      the run's record and drive table, the screens
#   diskmill_stages      the questions, the drive stage, the image stages
#   diskmill_installer   the sequence that runs them
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/warnings.cmake)
diskmill_layer(diskmill_pc INTERFACE)
diskmill_layer(diskmill_console USES diskmill_pc)
diskmill_layer(diskmill_record USES diskmill_console)
diskmill_layer(diskmill_stages USES diskmill_record)
diskmill_layer(diskmill_installer USES diskmill_stages)
foreach(folder pc console installer drives image)
  add_subdirectory(${DISKMILL_ROOT}/${folder} program/${folder})
endforeach()
# The layers that hold the program's sources, bottom up, for the warnings and the DOS build.
set(DISKMILL_PROGRAM_LAYERS diskmill_console diskmill_record diskmill_stages diskmill_installer)
diskmill_warnings(STRICT ${DISKMILL_PROGRAM_LAYERS})
