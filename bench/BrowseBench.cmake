# The browse window opened by its action over 100,000 rows a demo server serves on loopback,
# against QTableView over a QStandardItemModel of the same answer parsed by RapidJSON's DOM.
add_executable(bench_browse ${CMAKE_CURRENT_LIST_DIR}/BrowseBench.cpp)
viewer_target(bench_browse HALF gui QT Core Gui Widgets DEPENDS options views forms filters editing
              datamodel serverlink ui drawing platformwidgets platform foundation)
add_dependencies(bench_browse velmora-demo-server)
target_compile_definitions(bench_browse PRIVATE
                           DEMO_SERVER_PROGRAM="$<TARGET_FILE:velmora-demo-server>")
target_include_directories(bench_browse PRIVATE ${PROJECT_SOURCE_DIR}/tools)
