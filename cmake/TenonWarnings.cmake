# The warnings every C++ source of the project is built with. The test command's presets turn
# them into errors through CMake's own switch, CMAKE_COMPILE_WARNING_AS_ERROR; a user's build
# keeps them warnings.
include_guard(GLOBAL)

# Designated initialisers that leave members at their defaults are how records are written here.
# C sources (Brotli's, in a cross build) keep their own project's warnings.
add_compile_options(
  "$<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wall;-Wextra;-Wpedantic;-Wno-missing-field-initializers>")

# GCC 12 at -O2 reports overlapping copies inside std::string when a literal is joined to a
# string; there are none (GCC bug 105329, fixed in GCC 13).
add_compile_options(
  "$<$<AND:$<COMPILE_LANG_AND_ID:CXX,GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>")

