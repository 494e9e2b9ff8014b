# A query answer of the SQL explorer read into its result table, against QJsonDocument.
add_executable(bench_sql_answer ${CMAKE_CURRENT_LIST_DIR}/SqlAnswerBench.cpp)
viewer_target(bench_sql_answer HALF gui QT Core Gui Widgets DEPENDS shell options views forms
              filters editing datamodel serverlink ui drawing platformwidgets platform foundation)
