# -DDISKMILL_STATIC=ON: every program is linked statically (glibc, libstdc++, the static
# ncursesw), and toml++ is compiled in its header-only form, so that diskmill-setup is one
# file that runs on any x86-64 Linux. Included before the packages are looked up.
option(DISKMILL_STATIC "Link the programs statically (glibc, libstdc++, ncursesw, header-only toml++)" OFF)
if(NOT DISKMILL_STATIC)
  return()
endif()

# The installed tomlplusplus package config leaves this target alone when it exists already.
add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
find_path(DISKMILL_TOML_INCLUDE toml++/toml.h REQUIRED)
target_include_directories(tomlplusplus::tomlplusplus INTERFACE ${DISKMILL_TOML_INCLUDE})
target_compile_definitions(tomlplusplus::tomlplusplus INTERFACE TOML_HEADER_ONLY=1)

# host/ takes ncursesw from its archives when they are there; static linking needs them.
find_library(DISKMILL_NCURSESW_ARCHIVE libncursesw.a)
find_library(DISKMILL_TINFO_ARCHIVE libtinfo.a)
if(NOT DISKMILL_NCURSESW_ARCHIVE OR NOT DISKMILL_TINFO_ARCHIVE)
  message(FATAL_ERROR "DISKMILL_STATIC needs libncursesw.a and libtinfo.a (libncurses-dev)")
endif()

# Link-time optimisation inlines the virtual PC's services into the program's screen output,
# most of what a scripted run does; unused sections go.
if(NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
endif()
add_compile_options(-ffunction-sections -fdata-sections)
# A static PIE with an eh_frame_hdr: with plain -static the C runtime registers the frame
# tables, and the first exception (every run ends with one, in dos_exit) sorts all of them,
# which costs more than the whole rest of a scripted run.
add_link_options(-static-pie -Wl,--eh-frame-hdr -Wl,--gc-sections -Wl,-z,pack-relative-relocs)
