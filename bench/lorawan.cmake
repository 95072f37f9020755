kx_add_bench(NAME bench_lorawan SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_lorawan.cpp)
