# Installs the build into a private prefix and walks from the installed program to its guide as
# the documentation window does: through the bin/ link to the program, the program's folder, its
# parent, "Resources/DocsHTML/index.html".
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(link "${PREFIX}/bin/flexigraph")
if(NOT IS_SYMLINK "${link}")
  message(FATAL_ERROR "${link} is not a link to the program")
endif()
file(REAL_PATH "${link}" program)
if(NOT program STREQUAL "${PREFIX}/lib/flexigraph/bin/flexigraph" OR IS_DIRECTORY "${program}"
   OR NOT EXISTS "${program}")
  message(FATAL_ERROR "${link} leads to ${program}")
endif()
get_filename_component(folder "${program}" DIRECTORY)
get_filename_component(parent "${folder}" DIRECTORY)
set(start "${parent}/Resources/DocsHTML/index.html")
if(NOT EXISTS "${start}")
  message(FATAL_ERROR "the installed program finds no guide at ${start}")
endif()
file(GLOB pictures "${parent}/Resources/DocsHTML/pictures/*.png")
if(NOT pictures)
  message(FATAL_ERROR "the guide's pictures were not installed")
endif()
file(REMOVE_RECURSE "${PREFIX}")
