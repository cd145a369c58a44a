# Run by CTest before it runs anything (the include file written by ltt_add_gtest_suites), whenever
# the test program is newer than the entries listed from it. It asks the program for its cases and
# writes one CTest entry per GoogleTest suite, so that Qt, the fonts and the local back end start once
# per suite instead of once per case. A suite's entry prints every case by name ("[  FAILED  ]
# Suite.case") with its output, which `ctest --output-on-failure` shows.
#
# Cases matching GALLERY get entries of their own suites labelled "gallery"; cases matching
# OWN_PROCESS (they change process-wide state no later case could undo) get one entry per case, as
# every case had before.
#
# It also writes LTT_PROGRAM_CTEST_FILE, read instead when LTT_TEST_ENTRIES=program (as
# scripts/run-tests sets it): one entry for all of the program's plain cases, one for its gallery
# cases, and the OWN_PROCESS cases one by one. Starting a program (Qt, its plug-ins, the fonts) costs
# more CPU than most suites' cases do.

# The program's cases matching `filter` as full names "Suite.case", and their suites in order.
function(ltt_list_cases program work_dir timeout filter out_cases out_suites)
  set(args --gtest_list_tests)
  if(NOT filter STREQUAL "")
    list(APPEND args "--gtest_filter=${filter}")
  endif()
  execute_process(COMMAND "${program}" ${args}
    WORKING_DIRECTORY "${work_dir}" TIMEOUT ${timeout}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${program} failed (${status}):\n${listing}\n${errors}")
  endif()
  # Type and value parameters are printed after "#"; they are not part of the names a filter takes,
  # and may hold anything, semicolons included.
  string(REGEX REPLACE "[ \t]+#[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "" listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(cases "")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
    elseif(line MATCHES "^  +([^ ]+)$" AND NOT suite STREQUAL "")
      list(APPEND cases "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out_cases} "${cases}" PARENT_SCOPE)
  set(${out_suites} "${suites}" PARENT_SCOPE)
endfunction()

# `text` in a bracket argument that no part of it can close.
function(ltt_bracket text out)
  set(eq "=")
  while(text MATCHES "]${eq}]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

function(ltt_write_entry name filter labels case_count)
  ltt_bracket("${name}" quoted_name)
  ltt_bracket("--gtest_filter=${filter}" quoted_filter)
  ltt_bracket("${LTT_PROGRAM}" quoted_program)
  ltt_bracket("${LTT_WORK_DIR}" quoted_dir)
  # A suite may take as long as its cases did one by one, each given the same generous bound; a case
  # that hangs still ends its suite's run.
  math(EXPR timeout "${LTT_CASE_TIMEOUT} + ${LTT_SUITE_TIMEOUT_PER_CASE} * (${case_count} - 1)")
  # The test mains end with this status when every case they ran was skipped (tests/support/test_exit.h).
  set(props "WORKING_DIRECTORY ${quoted_dir} SKIP_RETURN_CODE 77 TIMEOUT ${timeout}")
  if(NOT labels STREQUAL "")
    ltt_bracket("${labels}" quoted_labels)
    string(APPEND props " LABELS ${quoted_labels}")
  endif()
  if(NOT LTT_ENVIRONMENT STREQUAL "")
    ltt_bracket("${LTT_ENVIRONMENT}" quoted_environment)
    string(APPEND props " ENVIRONMENT ${quoted_environment}")
  endif()
  string(APPEND script
    "add_test(${quoted_name} ${quoted_program} ${quoted_filter})\n"
    "set_tests_properties(${quoted_name} PROPERTIES ${props})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# Writes `suites` as one entry each, running the cases of each among `group_cases` only. Suite names
# hold no dot, so the text before a case's first dot is its suite.
function(ltt_write_suites suites all_cases group_cases labels)
  foreach(suite IN LISTS suites)
    set(ran 0)
    set(excluded "")
    foreach(full IN LISTS all_cases)
      string(REGEX MATCH "^[^.]+" case_suite "${full}")
      if(NOT case_suite STREQUAL suite)
        continue()
      endif()
      if(full IN_LIST group_cases)
        math(EXPR ran "${ran} + 1")
      else()
        list(APPEND excluded "${full}")
      endif()
    endforeach()
    if(ran EQUAL 0)
      continue()
    endif()
    # A suite only part of which is gallery keeps its name for the rest; its gallery cases are
    # entries of their own.
    if(suite IN_LIST LTT_WRITTEN)
      foreach(full IN LISTS group_cases)
        string(REGEX MATCH "^[^.]+" case_suite "${full}")
        if(case_suite STREQUAL suite)
          ltt_write_entry("${full}" "${full}" "${labels}" 1)
        endif()
      endforeach()
      continue()
    endif()
    list(APPEND LTT_WRITTEN "${suite}")
    set(filter "${suite}.*")
    if(NOT excluded STREQUAL "")
      list(JOIN excluded ":" negative)
      string(APPEND filter "-${negative}")
    endif()
    ltt_write_entry("${suite}" "${filter}" "${labels}" ${ran})
  endforeach()
  set(script "${script}" PARENT_SCOPE)
  set(LTT_WRITTEN "${LTT_WRITTEN}" PARENT_SCOPE)
endfunction()

function(ltt_discover_suites)
  set(script "")
  ltt_list_cases("${LTT_PROGRAM}" "${LTT_WORK_DIR}" ${LTT_DISCOVERY_TIMEOUT} "" all_cases all_suites)
  set(gallery_cases "")
  set(gallery_suites "")
  if(NOT LTT_GALLERY STREQUAL "")
    ltt_list_cases("${LTT_PROGRAM}" "${LTT_WORK_DIR}" ${LTT_DISCOVERY_TIMEOUT} "${LTT_GALLERY}" gallery_cases gallery_suites)
  endif()
  set(own_cases "")
  if(NOT LTT_OWN_PROCESS STREQUAL "")
    ltt_list_cases("${LTT_PROGRAM}" "${LTT_WORK_DIR}" ${LTT_DISCOVERY_TIMEOUT} "${LTT_OWN_PROCESS}" own_cases ignored)
    if(own_cases STREQUAL "")
      message(FATAL_ERROR "${LTT_PROGRAM} has no case matching OWN_PROCESS \"${LTT_OWN_PROCESS}\"")
    endif()
  endif()

  set(plain_cases "${all_cases}")
  if(NOT "${gallery_cases}${own_cases}" STREQUAL "")
    list(REMOVE_ITEM plain_cases ${gallery_cases} ${own_cases})
  endif()
  set(gallery_only "${gallery_cases}")
  if(NOT own_cases STREQUAL "" AND NOT gallery_only STREQUAL "")
    list(REMOVE_ITEM gallery_only ${own_cases})
  endif()

  set(LTT_WRITTEN "")
  ltt_write_suites("${all_suites}" "${all_cases}" "${plain_cases}" "${LTT_LABELS}")
  ltt_write_suites("${gallery_suites}" "${all_cases}" "${gallery_only}" gallery)
  set(own_entries "")
  foreach(full IN LISTS own_cases)
    set(labels "${LTT_LABELS}")
    if(full IN_LIST gallery_cases)
      set(labels gallery)
    endif()
    set(script_before "${script}")
    set(script "")
    ltt_write_entry("${full}" "${full}" "${labels}" 1)
    string(APPEND own_entries "${script}")
    set(script "${script_before}${script}")
  endforeach()
  file(WRITE "${LTT_CTEST_FILE}" "${script}")

  # The same cases, a process per program. Every filter names the cases to leave out, so that a case
  # added later is run without the list being written again.
  set(script "")
  get_filename_component(program_name "${LTT_PROGRAM}" NAME)
  set(left_out "")
  foreach(pattern IN ITEMS "${LTT_GALLERY}" "${LTT_OWN_PROCESS}")
    if(NOT pattern STREQUAL "")
      list(APPEND left_out "${pattern}")
    endif()
  endforeach()
  list(JOIN left_out ":" left_out)
  list(LENGTH plain_cases plain_count)
  if(plain_count GREATER 0)
    set(filter "*")
    if(NOT left_out STREQUAL "")
      set(filter "*-${left_out}")
    endif()
    ltt_write_entry("${program_name}" "${filter}" "${LTT_LABELS}" ${plain_count})
  endif()
  list(LENGTH gallery_only gallery_count)
  if(gallery_count GREATER 0)
    set(filter "${LTT_GALLERY}")
    if(NOT LTT_OWN_PROCESS STREQUAL "")
      string(APPEND filter "-${LTT_OWN_PROCESS}")
    endif()
    ltt_write_entry("${program_name}.gallery" "${filter}" gallery ${gallery_count})
  endif()
  file(WRITE "${LTT_PROGRAM_CTEST_FILE}" "${script}${own_entries}")
endfunction()
