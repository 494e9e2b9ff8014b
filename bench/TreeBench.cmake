# The tree model over 100,000 goods groups and goods: built and filtered, against plain structs
# linked with std::unordered_map; the tree control over them against QTreeView.
add_executable(bench_tree ${CMAKE_CURRENT_LIST_DIR}/TreeBench.cpp)
viewer_target(bench_tree HALF gui QT Core Gui Widgets DEPENDS views ui platformwidgets editing
              datamodel serverlink drawing platform foundation)
