# Flags of the fuzzing build: every library is instrumented for coverage and
# checked by ASan and UBSan; any undefined behaviour stops the run like a crash.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KX_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
set(KX_SANITIZERS address,undefined)
add_compile_options(-fsanitize=fuzzer-no-link,${KX_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
# Programs other than the fuzz targets still link (with the sanitizer runtimes).
add_link_options(-fsanitize=${KX_SANITIZERS})
