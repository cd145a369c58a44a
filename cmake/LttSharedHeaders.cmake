# Two precompiled headers for the whole build, one for the application's libraries and one for the
# test programs, each built once and reused by every target (REUSE_FROM). Each target is one unity
# batch or two, so parsing the Qt, standard library, coroutine and JSON headers was paid once per
# target: about a third of a batch's compile time. A precompiled header per target would be paid
# as often, and each copy is about 200 MB.
#
# clang takes a precompiled header only where the language options it was made with are the
# target's: the same position-independent kind (-fPIC and -fPIE differ), -pthread, sanitizers and
# optimisation; and it refuses a macro the header was made with that the target defines otherwise. A
# macro only the target defines is let through but never reaches the header's text, which was read
# without it. So the donors below are made without the QT_<MODULE>_LIB macros in which the targets
# differ (the application's headers ask about none), the test one with the three its Qt headers ask
# about, which every program linking the test support library has. Every target taking a header
# here is compiled alike (-fPIC from Qt, no -pthread, the sanitizer flags of the whole build), so
# one donor of each header serves them all; a target of another kind needs a donor of its own, and
# until it has one clang stops its build with the difference named (a refused header is an error,
# never a silent reading of the headers' text).
#
# clang leaves out of each header the modification times of the files it read (-fno-pch-timestamp):
# a header the compiler cache hands back after `rm -rf build` is older than the cmake_pch.hxx made
# again, and clang refuses a header older than its files. A header still names its files by their
# absolute paths, which clang does not make relative to a base folder, so a checkout at another path
# makes a header of its own and compiles every target reusing it afresh; LTT_SHARED_PCH=OFF builds
# with no shared header, each file then served to a clone anywhere.

option(LTT_SHARED_PCH "Compile every target against one of two shared precompiled headers" ON)

set(LTT_APP_HEADERS
  <algorithm> <atomic> <chrono> <cmath> <functional> <map> <memory> <optional> <set> <string>
  <string_view> <utility> <variant> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QObject> <QPointer> <QRegularExpression>
  <QSet> <QString> <QStringList> <QTimer> <QUrl>
  <QApplication> <QColor> <QEvent> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPainterPath> <QPlainTextEdit> <QScrollArea> <QScrollBar>
  <QStackedWidget> <QVBoxLayout> <QVariantAnimation> <QWidget>
  <QNetworkAccessManager> <QNetworkReply>
  <qcoro/qcorotask.h> <qcoro/qcorofuture.h> <qcoro/qcorosignal.h> <qcoro/qcorotimer.h>
  <nlohmann/json.hpp>)
set(LTT_TEST_HEADERS ${LTT_APP_HEADERS} <QSignalSpy> <QTemporaryDir> <QTest> <gtest/gtest.h>)

# The header donors: a target of their own each, so that no library's build waits for another's.
# They take the libraries' include folders, not their macros.
function(ltt_add_header_donor name)
  cmake_parse_arguments(ARG "" "" "INCLUDES_OF;DEFINITIONS" ${ARGN})
  set(anchor ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "")
  endif()
  add_library(${name} OBJECT ${anchor})
  foreach(library IN LISTS ARG_INCLUDES_OF)
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
endfunction()

# Every C++ target below `dir` reuses one of the two headers: the programs linking the test support
# library (and the library itself) the test one, every other target the application's.
function(ltt_share_precompiled_headers dir)
  if(NOT LTT_SHARED_PCH)
    return()
  endif()
  if(NOT TARGET ltt_app_headers)
    set(app_libraries Qt6::Platform Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Concurrent QCoro6::Core
      nlohmann_json::nlohmann_json)
    # Qt's own macro of an optimised build, which every target linking Qt has.
    set(qt_build_type $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    ltt_add_header_donor(ltt_app_headers INCLUDES_OF ${app_libraries} DEFINITIONS ${qt_build_type})
    target_precompile_headers(ltt_app_headers PRIVATE ${LTT_APP_HEADERS})
    ltt_add_header_donor(ltt_test_headers INCLUDES_OF ${app_libraries} Qt6::Test GTest::gtest
      DEFINITIONS ${qt_build_type} QT_GUI_LIB QT_WIDGETS_LIB QT_NETWORK_LIB GTEST_HAS_PTHREAD=1)
    target_precompile_headers(ltt_test_headers PRIVATE ${LTT_TEST_HEADERS})
    ltt_drop_test_paths()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$"
       OR target MATCHES "^ltt_(app|test)_headers$")
      continue()
    endif()
    # The local back end links no Qt and is compiled without position-independent code, which a
    # precompiled header must match.
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links OR target MATCHES "local[-_]backend$")
      continue()
    endif()
    if(target STREQUAL "ltt_test_support" OR links MATCHES "ltt_test_support")
      set(donor ltt_test_headers)
    else()
      set(donor ltt_app_headers)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
    # The compiler cache hashes a file it has not seen by its preprocessed text, and clang's
    # preprocessor reads the shared header's text rather than the header made of it: a target that
    # could not find every header in it (a library without Qt Widgets) would never be cached.
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${donor},INCLUDE_DIRECTORIES>)
    # The moc output each class file does not include itself: nearly always none (the class files
    # include theirs, scripts/check-moc-includes), and reading a header of 200 MB for an empty file
    # cost more than all the rest of it.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    ltt_share_precompiled_headers(${subdir})
  endforeach()
endfunction()

# Qt's test library defines QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR, the target's own
# folders, in every program that links it. clang would let them through, but qtest.h asks about
# QT_TESTCASE_BUILDDIR, which the shared header was read without: the programs compile as they would
# without the header only if neither is defined. They serve QFINDTESTDATA and QTEST_MAIN alone,
# which no test uses (test data is found through support/test_paths.h).
function(ltt_drop_test_paths)
  get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
endfunction()
