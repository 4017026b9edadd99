# libFuzzer targets (TESSELOR_BUILD_FUZZERS=ON, clang only). Every library is
# then built with AddressSanitizer, UndefinedBehaviorSanitizer and fuzzer
# coverage, so configure a separate build folder for it:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSELOR_BUILD_FUZZERS=ON
# tests/fuzz/README.md says how to run them.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TESSELOR_BUILD_FUZZERS needs clang (CXX=clang++): libFuzzer is part of clang")
endif()
add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# clang refuses some constexpr functions that gcc, the project's compiler,
# accepts; they are never needed as constants.
add_compile_options(-Wno-invalid-constexpr)
# clang refuses 32-byte vector values passed between functions without AVX
# (the resampler's eight-float rows); the fuzz machines have it.
add_compile_options(-mavx)

# tesselor_fuzzer(<name> SOURCES <file>... DEPS <target>...)
function(tesselor_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()
