# The LoRaWAN Access window with a full 1000-device configuration, offscreen.
kx_add_bench(NAME bench_rules_editor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_rules_editor.cpp LIBS kxui)
