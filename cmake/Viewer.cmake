# Shared build rules of the viewer. The sources form two halves:
#   core: no widgets (platform, foundation, serverlink, datamodel, and editing, filters, print);
#   gui:  everything that shows windows (platformwidgets, ui, shell, app, and forms, views,
#         options, filterwindows, printwindows).
# One static library per source folder, one test program per test folder, one precompiled
# header per half. Each target declares its Qt modules and libraries; a core target may not use
# the widget modules. The targets and what they declare are written to viewer-targets.txt in the
# build tree, which scripts/check-includes.sh checks the sources against.

set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Charts Pdf PdfWidgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
# The collation Qt sorts texts by, for sort keys written side by side.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)

option(VIEWER_WERROR "Treat warnings as errors (every target, the demo server's too)" OFF)
set(VIEWER_WARNINGS -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)
if(VIEWER_WERROR)
  add_compile_options(-Werror)
endif()

# Qt modules that show widgets, charts or PDF pages: the gui half only.
set(VIEWER_WIDGET_MODULES Widgets Charts Pdf PdfWidgets PrintSupport OpenGLWidgets)

# Flags every target of both halves shares (equal flags let a half share its header).
add_library(viewer_flags INTERFACE)
target_compile_options(viewer_flags INTERFACE ${VIEWER_WARNINGS})
target_compile_definitions(viewer_flags INTERFACE QT_NO_KEYWORDS)
if(VIEWER_FUZZ)
  # Every library is instrumented for the fuzzer; only the fuzz programs get its main.
  target_compile_options(viewer_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(viewer_flags INTERFACE -fsanitize=address,undefined)
elseif(VIEWER_SANITIZE)
  target_compile_options(viewer_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(viewer_flags INTERFACE -fsanitize=address,undefined)
endif()

# The precompiled header of each half. Its header is named through the include path, not by
# its absolute path: the generated header that includes it is then the same in every clone, so
# that the compiler cache hits a clone in another folder (the precompiled header's contents are
# part of every key).
target_include_directories(viewer_flags INTERFACE ${PROJECT_SOURCE_DIR}/cmake)
add_library(viewer_core_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(viewer_core_pch PUBLIC viewer_flags Qt6::Core)
target_precompile_headers(viewer_core_pch PRIVATE [["pch_core.h"]])
add_library(viewer_gui_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(viewer_gui_pch PUBLIC viewer_flags Qt6::Widgets Qt6::Gui Qt6::Core)
target_precompile_headers(viewer_gui_pch PRIVATE [["pch_gui.h"]])

set_property(GLOBAL PROPERTY VIEWER_TARGETS "")

# viewer_target(target HALF core|gui QT module... [DEPENDS target...] [LIBS library...])
# Gives a target made by add_library/add_executable its half's flags and header, its Qt modules,
# dependencies and libraries, and enters it in the table of targets.
function(viewer_target target)
  cmake_parse_arguments(ARG "" "HALF" "QT;DEPENDS;LIBS" ${ARGN})
  if(NOT ARG_HALF MATCHES "^(core|gui)$")
    message(FATAL_ERROR "${target}: HALF must be core or gui")
  endif()
  if(NOT ARG_QT)
    message(FATAL_ERROR "${target}: no Qt modules declared (QT Core at least)")
  endif()
  set(qt_targets "")
  foreach(module ${ARG_QT})
    if(ARG_HALF STREQUAL "core" AND module IN_LIST VIEWER_WIDGET_MODULES)
      message(FATAL_ERROR "${target}: a core target may not use Qt ${module}")
    endif()
    list(APPEND qt_targets Qt6::${module})
  endforeach()
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  endif()
  target_link_libraries(${target} ${scope} viewer_flags ${qt_targets} ${ARG_DEPENDS} ${ARG_LIBS})
  target_precompile_headers(${target} REUSE_FROM viewer_${ARG_HALF}_pch)

  set_property(GLOBAL PROPERTY VIEWER_HALF_${target} ${ARG_HALF})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(absolute "")
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    list(APPEND absolute ${path})
  endforeach()
  list(JOIN ARG_DEPENDS "," dependencies)
  list(JOIN ARG_QT "," modules)
  list(JOIN absolute "," files)
  set_property(GLOBAL APPEND PROPERTY VIEWER_TARGETS
    "${target}|${ARG_HALF}|${dependencies}|${modules}|${files}")
endfunction()

# viewer_library(name HALF core|gui QT module... [DEPENDS lib...] [LIBS extra...])
# Sources are every .cpp/.h below src/<name>; dependencies go only downwards.
function(viewer_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  viewer_target(${name} ${ARGN})
endfunction()

# viewer_test(name HALF core|gui [APP core|gui|widgets] [SHARDS n] QT module... DEPENDS lib...): one
# GoogleTest program of every *.cpp in the folder. The program's application is a
# QCoreApplication in the core half unless APP gui asks for a QGuiApplication (painting, the
# cursor); gui tests start a QApplication.
function(viewer_test name)
  cmake_parse_arguments(ARG "" "HALF;APP;SHARDS" "" ${ARGN})
  if(NOT ARG_APP)
    if(ARG_HALF STREQUAL "gui")
      set(ARG_APP widgets)
    else()
      set(ARG_APP core)
    endif()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE test_main_${ARG_APP} test_support)
  viewer_target(test_${name} HALF ${ARG_HALF} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  viewer_add_test(${name} test_${name} ${ARG_SHARDS} 600)
  if(ARG_HALF STREQUAL "core")
    set_property(GLOBAL APPEND PROPERTY VIEWER_CORE_PROGRAMS $<TARGET_FILE:test_${name}>)
  endif()
endfunction()

# viewer_add_test(name program shards timeout): a GoogleTest program as ctest tests. Programs
# that mostly wait on servers and timers are cut into shards (name.1, name.2, ...) that ctest
# runs side by side; each shard runs its share of the program's tests. Each runs through
# tests/support/run-test.sh, which does not take the leak checker's own crash for a failure.
function(viewer_add_test name program shards timeout)
  set(run ${PROJECT_SOURCE_DIR}/tests/support/run-test.sh)
  if(shards LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${run} $<TARGET_FILE:${program}>)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${VIEWER_TEST_ENVIRONMENT}" TIMEOUT ${timeout})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}.${number} COMMAND ${run} $<TARGET_FILE:${program}>)
    set_tests_properties(${name}.${number} PROPERTIES
      ENVIRONMENT "${VIEWER_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      TIMEOUT ${timeout})
  endforeach()
endfunction()

# Writes the table of targets for scripts/check-includes.sh: one line a target,
# "target|half|dependencies|Qt modules|sources", and the folder of Qt's headers.
function(viewer_write_target_table)
  get_property(lines GLOBAL PROPERTY VIEWER_TARGETS)
  get_target_property(qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(qt_headers "")
  foreach(directory ${qt_core_includes})
    if(directory MATCHES "/QtCore$")
      cmake_path(GET directory PARENT_PATH qt_headers)
    endif()
  endforeach()
  set(text "# Written by CMake: target|half|dependencies|Qt modules|sources\n")
  string(APPEND text "qt-headers|${qt_headers}\n")
  foreach(line ${lines})
    string(APPEND text "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/viewer-targets.txt CONTENT "${text}" @ONLY)
endfunction()
