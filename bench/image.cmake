# The check and the image build of a project that nearly fills bank2.bin.
kx_add_bench(NAME bench_image SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_image.cpp)
