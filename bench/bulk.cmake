# Importing a 1000-device list into an empty project and writing the project file.
kx_add_bench(NAME bench_bulk SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_bulk.cpp)
