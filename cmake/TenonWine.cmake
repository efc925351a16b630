# A Windows build runs its own programs (the icon embedder at build time, the tests) under Wine,
# in a prefix of its own inside the build tree, never the user's.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING_EMULATOR OR NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# Debian's wine64 keeps its loader out of PATH.
find_program(TENON_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TENON_WINE NAMES wine64 wine)
find_program(TENON_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TENON_WINESERVER NAMES wineserver)
if(NOT TENON_WINE OR NOT TENON_WINESERVER)
  message(FATAL_ERROR "Wine (wine64 and wineserver) was not found; the Windows build runs its icon tool "
    "and its tests under it. Install the Debian package wine64, or set CMAKE_CROSSCOMPILING_EMULATOR.")
endif()

set(TENON_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
