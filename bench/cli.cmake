# The command-line commands a user waits for, each run as the program, on a
# project that nearly fills bank2.bin.
kx_add_bench(NAME bench_cli SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cli.cpp)
target_compile_definitions(bench_cli PRIVATE KX_CLI="$<TARGET_FILE:kx48r21-cli>")
add_dependencies(bench_cli kx48r21-cli)
