# libFuzzer targets (TESSELOR_BUILD_FUZZERS=ON, clang only). Every library is
# then built with the sanitizers of cmake/Sanitize.cmake and fuzzer coverage,
# so configure a separate build folder for it:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSELOR_BUILD_FUZZERS=ON
# tests/fuzz/README.md says how to run them; scripts/sanitize.sh runs each
# from its corpus.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TESSELOR_BUILD_FUZZERS needs clang (CXX=clang++): libFuzzer is part of clang")
endif()
# Coverage only where it steers the mutations (tests/fuzz/coverage.txt): the
# same objects serve the sanitized test programs. The list's digest is part of
# every command line, so a changed list rebuilds (ninja, and ccache, see only
# the command line and the sources). A long fuzzing session of the API targets
# may want coverage in the code they drive: a build folder of its own with
# -DTESSELOR_FUZZ_COVERAGE=tests/fuzz/coverage-api.txt.
set(TESSELOR_FUZZ_COVERAGE "tests/fuzz/coverage.txt" CACHE STRING
    "The list of sources whose coverage steers the fuzz targets, relative to the source folder")
cmake_path(ABSOLUTE_PATH TESSELOR_FUZZ_COVERAGE BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" NORMALIZE
           OUTPUT_VARIABLE tesselor_fuzz_coverage)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tesselor_fuzz_coverage}")
file(MD5 "${tesselor_fuzz_coverage}" tesselor_fuzz_coverage_md5)
# Named from the build folder (where ninja runs the compiler), so the command
# line is the same in every checkout and a shared compiler cache serves them all.
cmake_path(RELATIVE_PATH tesselor_fuzz_coverage BASE_DIRECTORY "${PROJECT_BINARY_DIR}"
           OUTPUT_VARIABLE tesselor_fuzz_coverage_arg)
add_compile_options(-fsanitize=fuzzer-no-link "-fsanitize-coverage-allowlist=${tesselor_fuzz_coverage_arg}"
                    -DTESSELOR_FUZZ_COVERAGE=${tesselor_fuzz_coverage_md5})

# Every fuzz target, built by `cmake --build <dir> --target fuzzers`.
add_custom_target(fuzzers)

# tesselor_fuzzer(<name> SOURCES <file>... DEPS <target>... [CORPUS <dir>] [RUNS <n>])
# The seed corpus is <dir>/<area>/<lower-case name>-corpus beside the
# <Name>Target.cpp among the sources, unless CORPUS names another folder.
# <build>/fuzzers/<name>.txt gives the program, its corpus and, where RUNS
# gives one, its own number of new runs in CI (a slow target, such as one
# that drives windows, takes fewer than the default), one a line, to
# whatever runs every target.
function(tesselor_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;RUNS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  add_dependencies(fuzzers ${name})

  set(corpus "${ARG_CORPUS}")
  if(NOT corpus)
    foreach(source IN LISTS ARG_SOURCES)
      if(source MATCHES "^(.*/)?([A-Za-z0-9]+)Target\\.cpp$")
        string(TOLOWER "${CMAKE_MATCH_2}" lower)
        set(corpus "${CMAKE_MATCH_1}${lower}-corpus")
      endif()
    endforeach()
  endif()
  cmake_path(ABSOLUTE_PATH corpus BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  if(NOT IS_DIRECTORY "${corpus}")
    # scripts/sanitize.sh refuses to run it without one.
    message(WARNING "fuzz target ${name}: no seed corpus at ${corpus} (give CORPUS <dir>)")
  endif()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzzers/${name}.txt"
       CONTENT "$<TARGET_FILE:${name}>\n${corpus}\n${ARG_RUNS}\n")
endfunction()
