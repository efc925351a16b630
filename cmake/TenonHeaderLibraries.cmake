# nlohmann/json and Boost (header-only here) as the targets nlohmann_json::nlohmann_json and
# Boost::headers. A cross build has no packages of its own for them: it takes the host's
# headers through a folder of links to just their two folders, since the whole host include
# folder would shadow the cross compiler's C library.
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(Boost 1.81 REQUIRED)
  return()
endif()

set(TENON_HOST_INCLUDE_DIR /usr/include CACHE PATH "Host folder with nlohmann/ and boost/ for a cross build")
set(header_links ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder nlohmann boost)
  if(NOT EXISTS ${TENON_HOST_INCLUDE_DIR}/${folder})
    message(FATAL_ERROR "${TENON_HOST_INCLUDE_DIR}/${folder} is missing (install nlohmann-json3-dev and libboost-url1.81-dev)")
  endif()
  file(MAKE_DIRECTORY ${header_links})
  file(CREATE_LINK ${TENON_HOST_INCLUDE_DIR}/${folder} ${header_links}/${folder} SYMBOLIC)
endforeach()

add_library(tenon_host_headers INTERFACE)
target_include_directories(tenon_host_headers SYSTEM INTERFACE ${header_links})
add_library(nlohmann_json::nlohmann_json ALIAS tenon_host_headers)
add_library(Boost::headers ALIAS tenon_host_headers)
