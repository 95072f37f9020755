# The map and inspect commands against check, each run as the program, on a
# project that nearly fills bank2.bin.
kx_add_bench(NAME bench_map SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_map.cpp)
target_compile_definitions(bench_map PRIVATE KX_CLI="$<TARGET_FILE:kx48r21-cli>")
add_dependencies(bench_map kx48r21-cli)
