kx_add_bench(NAME bench_updater SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_updater.cpp LIBS kxtestsupport_sim)
