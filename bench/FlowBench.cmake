# A day of 300 workers by 60 task prototypes with points: the answer read, the lines prepared and
# the first screen painted, a cursor move with the field editors placed, a commit of 2,000 values
# built; against QJsonDocument, QStandardItemModel and QTableView over the same values.
add_executable(bench_flow ${CMAKE_CURRENT_LIST_DIR}/FlowBench.cpp)
viewer_target(bench_flow HALF gui QT Core Gui Widgets DEPENDS forms views ui platformwidgets
              editing datamodel serverlink drawing platform foundation)
