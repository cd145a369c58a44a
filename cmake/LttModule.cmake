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

# One test executable per tested folder. GALLERY names (as GoogleTest filters) the suites that only
# render screenshots: they still run, under the label "gallery" instead of the executable's own, so
# they do not read as coverage. OWN_PROCESS names the cases that need a process of their own.
function(ltt_add_tests name)
  cmake_parse_arguments(ARG "" "DIR;LABEL" "DEPS;SOURCES;ENVIRONMENT;GALLERY;OWN_PROCESS" ${ARGN})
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
  ltt_add_gtest_suites(${name} LABEL ${ARG_LABEL} ENVIRONMENT ${ARG_ENVIRONMENT} GALLERY ${ARG_GALLERY}
    OWN_PROCESS ${ARG_OWN_PROCESS})
endfunction()

# Registers a GoogleTest program with CTest as one entry per suite, listed from the program when
# CTest starts (cmake/LttTestSuites.cmake): a process per case would start Qt thousands of times.
# With LTT_TEST_ENTRIES=program in CTest's environment the program's cases run as one entry instead.
function(ltt_add_gtest_suites target)
  cmake_parse_arguments(ARG "" "" "LABEL;ENVIRONMENT;GALLERY;OWN_PROCESS" ${ARGN})
  list(JOIN ARG_GALLERY ":" gallery)
  list(JOIN ARG_OWN_PROCESS ":" own_process)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_suites.cmake")
  set(programs_file "${base}_programs.cmake")
  set(script "${PROJECT_SOURCE_DIR}/cmake/LttTestSuites.cmake")
  set(program "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(EXISTS [==[${program}]==])
  if(NOT EXISTS [==[${tests_file}]==] OR NOT EXISTS [==[${programs_file}]==]
     OR NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${program}]==]
     OR NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${script}]==]
     OR NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    cmake_policy(PUSH)
    cmake_policy(VERSION 3.25)
    set(LTT_PROGRAM [==[${program}]==])
    set(LTT_WORK_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(LTT_CTEST_FILE [==[${tests_file}]==])
    set(LTT_PROGRAM_CTEST_FILE [==[${programs_file}]==])
    set(LTT_DISCOVERY_TIMEOUT 60)
    set(LTT_CASE_TIMEOUT 120)
    set(LTT_SUITE_TIMEOUT_PER_CASE 10)
    set(LTT_LABELS [==[${ARG_LABEL}]==])
    set(LTT_ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])
    set(LTT_GALLERY [==[${gallery}]==])
    set(LTT_OWN_PROCESS [==[${own_process}]==])
    include([==[${script}]==])
    ltt_discover_suites()
    cmake_policy(POP)
  endif()
  if(\"\$ENV{LTT_TEST_ENTRIES}\" STREQUAL \"program\")
    include([==[${programs_file}]==])
  else()
    include([==[${tests_file}]==])
  endif()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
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
