# Writes a C++ source file that defines each page script as a string view:
#   cmake -DOUTPUT=<.cpp> -DSCRIPTS=<a.js;b.js> -P embed_page_scripts.cmake
# A script "page_api.js" becomes tenon::page_api_source, declared in core/page_scripts.hpp.
set(delimiter "tenon_js")
set(source "// Generated at build time by cmake/embed_page_scripts.cmake; do not edit.\n")
string(APPEND source "#include \"core/page_scripts.hpp\"\n\nnamespace tenon {\n")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name ${script} NAME_WE)
  file(READ ${script} text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the raw string's end \")${delimiter}\"")
  endif()
  string(APPEND source "\nconst std::string_view ${name}_source = R\"${delimiter}(${text})${delimiter}\";\n")
endforeach()
string(APPEND source "\n}  // namespace tenon\n")
file(WRITE ${OUTPUT} "${source}")
