# A select answer read straight into a typed table of a business option, against RapidJSON's DOM.
add_executable(bench_table ${CMAKE_CURRENT_LIST_DIR}/TableBench.cpp)
target_link_libraries(bench_table PRIVATE datamodel serverlink)
target_precompile_headers(bench_table REUSE_FROM viewer_core_pch)
