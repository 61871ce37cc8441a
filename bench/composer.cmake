# The composer against the literal composer of the tests, on the sample data.
add_executable(bench_composer ${CMAKE_CURRENT_LIST_DIR}/ComposerBench.cpp
                              ${PROJECT_SOURCE_DIR}/tests/synthesis/CountingAllocator.cpp)
target_link_libraries(bench_composer PRIVATE synthesis benchmark::benchmark)
target_include_directories(bench_composer PRIVATE ${PROJECT_SOURCE_DIR}/tests/synthesis)
target_compile_definitions(bench_composer PRIVATE VARNEL_DATA_DIR_IN_SOURCE="${PROJECT_SOURCE_DIR}/data")
