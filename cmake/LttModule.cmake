# One static library per source folder; sources are picked up from the folder itself so that a new
# class is one new pair of files and nothing else.
function(ltt_add_module name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# One test executable per tested folder, its cases registered one by one with CTest. GALLERY
# names (as GoogleTest filters) the cases that only render screenshots: they still run, under the
# label "gallery" instead of the executable's own, so they do not read as coverage.
function(ltt_add_tests name)
  cmake_parse_arguments(ARG "" "DIR;LABEL" "DEPS;SOURCES;ENVIRONMENT;GALLERY" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  # The main is compiled into each program: it finds the build's plug-ins relative to the program.
  add_executable(${name} ${sources} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ltt_test_support ${ARG_DEPS})
  ltt_export_to_plugins(${name})
  # Relative, so that the code does not depend on where the tree was cloned (support/test_paths.h).
  file(RELATIVE_PATH to_source ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  file(RELATIVE_PATH to_build ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR})
  target_compile_definitions(${name} PRIVATE LTT_TEST_TO_SOURCE="${to_source}" LTT_TEST_TO_BUILD="${to_build}")
  set(props "")
  if(ARG_LABEL)
    set(props LABELS ${ARG_LABEL})
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(NOT ARG_GALLERY)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ${props} TIMEOUT 120)
    return()
  endif()
  list(JOIN ARG_GALLERY ":" gallery)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    TEST_FILTER "-${gallery}" PROPERTIES ${props} TIMEOUT 120)
  set(gallery_props LABELS gallery)
  if(ARG_ENVIRONMENT)
    list(APPEND gallery_props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    TEST_FILTER "${gallery}" PROPERTIES ${gallery_props} TIMEOUT 120)
endfunction()

# Adds each listed folder that has a CMakeLists.txt. A module whose folder is not in the tree yet
# (work that has not landed) is skipped instead of breaking the configure step.
function(ltt_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A program that may load one of the application's plug-ins puts the application's own symbols
# (namespace ltt: functions, data, vtables, type information) in its dynamic symbol table, where the
# plug-in finds them. Only those: a table of every symbol would slow every start.
function(ltt_export_to_plugins target)
  foreach(pattern _ZN3ltt* _ZNK3ltt* _ZTVN3ltt* _ZTIN3ltt* _ZTSN3ltt*)
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=${pattern}")
  endforeach()
endfunction()
