# The filter row's keys and dictionary ids over 100,000 typed rows, against plain structs through
# std::copy_if and a QSortFilterProxyModel.
add_executable(bench_filterrow ${CMAKE_CURRENT_LIST_DIR}/FilterRowBench.cpp)
viewer_target(bench_filterrow HALF core QT Core Gui DEPENDS filters editing datamodel serverlink
              foundation platform)
