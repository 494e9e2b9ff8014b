# The print manager laying out a 1,000-page report of a table, against QTextDocument paginating
# the rows.
add_executable(bench_print ${CMAKE_CURRENT_LIST_DIR}/PrintBench.cpp)
viewer_target(bench_print HALF core QT Core Gui DEPENDS print filters editing datamodel serverlink drawing
              platform foundation)
