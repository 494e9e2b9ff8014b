# The calendar of tasks over 500 employees and 20,000 tasks the demo server generates on loopback,
# against QJsonDocument and a QGraphicsView of the same task regions.
add_executable(bench_calendar ${CMAKE_CURRENT_LIST_DIR}/CalendarBench.cpp)
viewer_target(bench_calendar HALF gui QT Core Gui Widgets DEPENDS options views forms filters editing
              datamodel serverlink ui drawing platformwidgets platform foundation)
add_dependencies(bench_calendar velmora-demo-server)
target_compile_definitions(bench_calendar PRIVATE
                           DEMO_SERVER_PROGRAM="$<TARGET_FILE:velmora-demo-server>")
target_include_directories(bench_calendar PRIVATE ${PROJECT_SOURCE_DIR}/tools)
