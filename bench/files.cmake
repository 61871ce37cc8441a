add_executable(bench_read_list ${CMAKE_CURRENT_LIST_DIR}/ReadListBench.cpp)
target_link_libraries(bench_read_list PRIVATE melody_data benchmark::benchmark)
