include_guard(GLOBAL)
# Warnings as a floor. The program, and the freestanding key tables it shares with the host,
# build clean under the strict set; the host under the same set but -Wsign-conversion, since
# it indexes standard containers with int throughout. Tests and tools keep -Wall -Wextra.
# With DISKMILL_WERROR (CI builds so, through the environment variable of that name when a
# build folder is first configured) every warning is an error.
#
#   diskmill_warnings(STRICT|HOST target...)
set(werror_default OFF)
if("$ENV{DISKMILL_WERROR}" MATCHES "^(1|ON|on|yes)$")
  set(werror_default ON)
endif()
option(DISKMILL_WERROR "Treat every warning as an error" ${werror_default})
set(DISKMILL_STRICT_WARNINGS -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Wpedantic)
set(DISKMILL_HOST_WARNINGS -Wconversion -Wno-sign-conversion -Wshadow -Wold-style-cast -Wpedantic)
add_compile_options(-Wall -Wextra)
if(DISKMILL_WERROR)
  add_compile_options(-Werror)
endif()

function(diskmill_warnings kind)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${DISKMILL_${kind}_WARNINGS})
  endforeach()
endfunction()
