# The grid control drawing 100,000 rows, against QTableView over a QAbstractTableModel.
add_executable(bench_grid ${CMAKE_CURRENT_LIST_DIR}/GridBench.cpp)
viewer_target(bench_grid HALF gui QT Core Gui Widgets DEPENDS ui drawing platformwidgets platform foundation)
