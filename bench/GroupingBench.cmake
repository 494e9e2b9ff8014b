# Group sums over the table benchmark's 100,000 rows, against plain structs grouped with
# std::unordered_map and ordered with std::stable_sort, and QJsonDocument's rows in a QHash, from
# the bytes in memory and through a loopback socket for both.
add_executable(bench_grouping ${CMAKE_CURRENT_LIST_DIR}/GroupingBench.cpp)
viewer_target(bench_grouping HALF core QT Core Gui DEPENDS filters editing datamodel serverlink
              drawing platform foundation)

# The group browse (Ctrl+G) of a browse window over 100,000 rows the demo server generates on
# loopback, beside the group-sum filter alone, plain structs over the same lines and a QTableView
# over a QStandardItemModel of the same answer's rows grouped in a QHash.
add_executable(bench_group_browse ${CMAKE_CURRENT_LIST_DIR}/GroupingBenchBrowse.cpp)
viewer_target(bench_group_browse HALF gui QT Core Gui Widgets DEPENDS options views forms filters
              editing datamodel serverlink ui drawing platformwidgets platform foundation)
add_dependencies(bench_group_browse velmora-demo-server)
target_compile_definitions(bench_group_browse PRIVATE
                           DEMO_SERVER_PROGRAM="$<TARGET_FILE:velmora-demo-server>")
target_include_directories(bench_group_browse PRIVATE ${PROJECT_SOURCE_DIR}/tools)
