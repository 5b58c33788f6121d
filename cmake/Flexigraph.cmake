# flex_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# A Qt Test executable run by ctest on the offscreen platform, with its own settings location
# so a test never touches the user's real preferences.
function(flex_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}-config;HOME=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}-home")
endfunction()

# Adds every listed subdirectory that exists, so subsystems can land one at a time.
function(flex_add_subdirs)
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# Where the program and its resources go. The program looks for its documentation beside the
# folder that holds it (that folder's parent / "Resources"), as in an application bundle, so the
# two trees keep program and resources side by side; see docs/CMakeLists.txt.
set(FLEX_BUILD_RESOURCES_DIR ${CMAKE_BINARY_DIR}/Resources)
set(FLEX_INSTALL_PROGRAM_DIR lib/flexigraph/bin)
set(FLEX_INSTALL_RESOURCES_DIR lib/flexigraph/Resources)
