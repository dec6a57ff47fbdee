# How the build is kept quick on a small machine (measured with .ninja_log sums, see README):
#
# - Precompiled headers. The heavy headers (the standard library, nlohmann json, cpp-httplib, GoogleTest and
#   Qt Widgets) are parsed once per target of the Qt program and the tests instead of once
#   per source file. The test programs share one set, compiled by a carrier target and reused (REUSE_FROM),
#   so that adding a test program costs no second compile of them. Sources still include what they use:
#   the precompiled headers only make those includes cheap. -DSHANGQUE_PCH=OFF (or any clang fuzz build)
#   builds without.
# - Test code is compiled without optimisation (-O0): it is run once and thrown away, so the optimiser's
#   time is wasted on it, while the libraries under test keep the build type's optimisation. (-Og costs the
#   same and makes GCC 12 report maybe-uninitialized false alarms inside the precompiled <stop_token>.)
# - RelWithDebInfo carries line tables only (-g1): backtraces and sanitizer reports still name file and
#   line, at a quarter less compile time and much smaller objects. -DSHANGQUE_FULL_DEBUG_INFO=ON (or the
#   Debug build type) gives the full debugging information.
# - ccache is used when installed; precompiled headers need its pch_defines and time_macros sloppiness,
#   which is passed with the launcher so that no ccache configuration has to be changed.

option(SHANGQUE_PCH "Precompile the heavy headers (standard library, json, httplib, GoogleTest, Qt)" ON)
option(SHANGQUE_FULL_DEBUG_INFO "Full debugging information in RelWithDebInfo (default: line tables)" OFF)

if(SHANGQUE_BUILD_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # clang refuses a precompiled header built without the fuzzer's sanitizer flags
  set(SHANGQUE_PCH OFF)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()

if(NOT SHANGQUE_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

set(SHANGQUE_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cstdint> <filesystem> <fstream> <functional> <map> <memory> <mutex>
  <optional> <set> <sstream> <stop_token> <string> <string_view> <thread> <utility> <vector>)
set(SHANGQUE_PCH_QT
  <QApplication> <QCheckBox> <QClipboard> <QComboBox> <QGroupBox> <QHBoxLayout> <QHeaderView> <QLabel>
  <QLineEdit> <QMenu> <QMessageBox> <QObject> <QPlainTextEdit> <QPointer> <QPushButton> <QString> <QTabWidget>
  <QTimer> <QVBoxLayout> <QWidget>)
set(SHANGQUE_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# Compile options of test code (the test programs and their support library).
function(shangque_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
endfunction()

# A carrier: an object library with one empty source whose only job is to compile a kind's headers.
function(shangque_pch_carrier name)
  cmake_parse_arguments(ARG "TEST_CODE" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// compiles the precompiled headers of ${name}\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  if(ARG_TEST_CODE)
    shangque_test_code(${name})
  endif()
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(SHANGQUE_PCH)
  add_compile_options(-Winvalid-pch) # a precompiled header that cannot be used is a slow build: say so
endif()

# shangque_use_pch(TARGET KIND): KIND core, sim, test, app or app_test (core and sim: none for now).
function(shangque_use_pch target kind)
  if(NOT SHANGQUE_PCH)
    return()
  endif()
  if(kind STREQUAL "core" OR kind STREQUAL "sim")
    # GCC 12 loses the system-header status of a precompiled standard library: its -Warray-bounds false
    # alarms on std::string's operator+ then surface in the -O2 code of the core, the CLI and the
    # simulator. Their files are light enough without.
    return()
  elseif(kind STREQUAL "test")
    if(NOT TARGET shangque_pch_test)
      # Every test program compiles with the simulator's httplib definitions, so that one header set fits all.
      shangque_pch_carrier(shangque_pch_test TEST_CODE
        HEADERS ${SHANGQUE_PCH_STD} <nlohmann/json.hpp> <httplib.h> ${SHANGQUE_PCH_TEST}
        LIBS nlohmann_json::nlohmann_json Threads::Threads GTest::gtest GTest::gmock
        OPTIONS $<TARGET_PROPERTY:PkgConfig::HTTPLIB,INTERFACE_COMPILE_OPTIONS>)
      target_include_directories(shangque_pch_test PRIVATE
        $<TARGET_PROPERTY:PkgConfig::HTTPLIB,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:PkgConfig::HTTPLIB,INTERFACE_COMPILE_OPTIONS>)
    target_precompile_headers(${target} REUSE_FROM shangque_pch_test)
  elseif(kind STREQUAL "app")
    target_precompile_headers(${target} PRIVATE ${SHANGQUE_PCH_STD} ${SHANGQUE_PCH_QT})
  elseif(kind STREQUAL "app_test")
    target_precompile_headers(${target} PRIVATE ${SHANGQUE_PCH_STD} <nlohmann/json.hpp> <httplib.h>
      ${SHANGQUE_PCH_TEST} ${SHANGQUE_PCH_QT} <QTest> <QSignalSpy>)
  else()
    message(FATAL_ERROR "shangque_use_pch: unknown kind ${kind}")
  endif()
endfunction()
