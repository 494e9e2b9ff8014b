# The row filters of a data model over 100,000 typed rows, against plain structs through
# std::copy_if and std::stable_sort.
add_executable(bench_filters ${CMAKE_CURRENT_LIST_DIR}/FilterBench.cpp)
viewer_target(bench_filters HALF core QT Core Gui DEPENDS filters editing datamodel serverlink
              foundation platform)
