# A 50 MB attached file up to and down from the demo server on loopback through the transfer
# workers, against a plain socket copy of the same bytes in the same run.
add_executable(bench_files ${CMAKE_CURRENT_LIST_DIR}/FileTransferBench.cpp)
viewer_target(bench_files HALF core QT Core DEPENDS serverlink foundation platform)
add_dependencies(bench_files velmora-demo-server)
target_compile_definitions(bench_files PRIVATE
                           DEMO_SERVER_PROGRAM="$<TARGET_FILE:velmora-demo-server>")
target_include_directories(bench_files PRIVATE ${PROJECT_SOURCE_DIR}/tools)
