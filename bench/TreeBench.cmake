# The tree model over 100,000 goods groups and goods: built and filtered, against plain structs
# linked with std::unordered_map.
add_executable(bench_tree ${CMAKE_CURRENT_LIST_DIR}/TreeBench.cpp)
viewer_target(bench_tree HALF core QT Core Gui DEPENDS editing datamodel serverlink drawing platform
              foundation)
