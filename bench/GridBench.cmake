# The grid control drawing 100,000 rows, against QTableView over a QAbstractTableModel.
add_executable(bench_grid ${CMAKE_CURRENT_LIST_DIR}/GridBench.cpp)
viewer_target(bench_grid HALF gui QT Core Gui Widgets DEPENDS ui drawing platformwidgets platform foundation)
# The data grid over a browse's typed table, against QTableView over a QStandardItemModel.
add_executable(bench_datagrid ${CMAKE_CURRENT_LIST_DIR}/DataGridBench.cpp)
viewer_target(bench_datagrid HALF gui QT Core Gui Widgets DEPENDS views editing datamodel
              serverlink ui drawing platformwidgets platform foundation)
