# Shared build rules of the viewer: one static library per source folder,
# one test program per test folder, one precompiled header for all of them.

set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Charts Pdf PdfWidgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)

set(VIEWER_WARNINGS -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)

# Every target links the same Qt modules so that the compile definitions match
# and the precompiled header can be shared.
add_library(viewer_common INTERFACE)
target_link_libraries(viewer_common INTERFACE
  Qt6::Widgets Qt6::Gui Qt6::Core Qt6::PrintSupport Qt6::Charts Qt6::Pdf Qt6::PdfWidgets)
target_compile_options(viewer_common INTERFACE ${VIEWER_WARNINGS})
target_compile_definitions(viewer_common INTERFACE QT_NO_KEYWORDS)
if(VIEWER_SANITIZE)
  target_compile_options(viewer_common INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(viewer_common INTERFACE -fsanitize=address,undefined)
endif()

add_library(viewer_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(viewer_pch PUBLIC viewer_common)
target_precompile_headers(viewer_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)

# viewer_library(name [DEPENDS lib...] [LIBS extra...])
# Sources are every .cpp/.h below src/<name>; dependencies go only downwards.
function(viewer_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC viewer_common ${ARG_DEPENDS} ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM viewer_pch)
endfunction()

# viewer_test(name DEPENDS lib...): one GoogleTest program of every *.cpp in the folder.
function(viewer_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE test_support ${ARG_DEPENDS})
  target_precompile_headers(test_${name} REUSE_FROM viewer_pch)
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${VIEWER_TEST_ENVIRONMENT}"
    TIMEOUT 600)
endfunction()
