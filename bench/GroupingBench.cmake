# Group sums over the table benchmark's 100,000 rows, against plain structs grouped with
# std::unordered_map and ordered with std::stable_sort.
add_executable(bench_grouping ${CMAKE_CURRENT_LIST_DIR}/GroupingBench.cpp)
viewer_target(bench_grouping HALF core QT Core Gui DEPENDS filters editing datamodel serverlink
              drawing platform foundation)
