# Rendering a melody to samples, against the time it plays.
add_executable(bench_sound_render ${CMAKE_CURRENT_LIST_DIR}/SoundRenderBench.cpp)
target_link_libraries(bench_sound_render PRIVATE sound benchmark::benchmark)

# Measures the notes and gaps in a recording; used by heard-length.sh.
add_executable(sound_heard_length ${CMAKE_CURRENT_LIST_DIR}/SoundHeardLength.cpp)
