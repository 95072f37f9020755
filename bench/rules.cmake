# Applying one device's rules to the rest of a 200-device site, as the program runs it.
kx_add_bench(NAME bench_rules SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_rules.cpp)
target_compile_definitions(bench_rules PRIVATE KX_CLI="$<TARGET_FILE:kx48r21-cli>")
add_dependencies(bench_rules kx48r21-cli)
