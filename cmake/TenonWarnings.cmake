# The warnings every C++ source of the project is built with. The test command's presets turn
# them into errors through CMake's own switch, CMAKE_COMPILE_WARNING_AS_ERROR; a user's build
# keeps them warnings.
include_guard(GLOBAL)

# Designated initialisers that leave members at their defaults are how records are written here.
# C sources (Brotli's, in a cross build) keep their own project's warnings.
add_compile_options(
  "$<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wall;-Wextra;-Wpedantic;-Wno-missing-field-initializers>")

# GCC 12 at -O2 reports overlapping copies inside std::string when a literal is joined to a
# string, and, once a program is linked as one unit, reads past a short string's own buffer when
# one is copied into a vector; there are neither (GCC bug 105329 and its kin, fixed in GCC 13).
# A one-unit link compiles again when it links, so the link step is told as well.
set(gcc_before_13 "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>")
set(string_false_reports "-Wno-restrict;-Wno-stringop-overread")
add_compile_options("$<$<AND:$<COMPILE_LANGUAGE:CXX>,${gcc_before_13}>:${string_false_reports}>")
add_link_options("$<${gcc_before_13}:${string_false_reports}>")
