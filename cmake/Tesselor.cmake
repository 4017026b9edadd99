# Helpers shared by the libraries and the test programs.

# tesselor_library(<name> DIRS <dir>... [DEPS <target>...])
# One static library per layer, made of every .cpp in the listed folders
# (relative to the calling folder), so a new unit needs no CMake edit.
function(tesselor_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// ${name} has no units yet.\n")
    list(APPEND sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tesselor_tests(<name> DIRS <dir>... DEPS <target>... [WHOLE_SHARDS <n>])
# One GoogleTest program per library, every test registered with CTest.
# WHOLE_SHARDS cuts the whole-program run into n processes, each running
# its share of the tests one after another (for a program whose whole run
# would outlast the rest of the suite).
function(tesselor_tests name)
  cmake_parse_arguments(ARG "" "WHOLE_SHARDS" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # A test that ends its process ends only itself (tests/support/TestMain.cpp).
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_main GTest::gtest GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    TESSELOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TESSELOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(TESSELOR_SANITIZE)
    # The tests' own code unoptimised under the sanitizers: optimising and
    # instrumenting their long test bodies took most of the sanitized
    # build's time, while the tests' run is spent in the libraries, which
    # keep the build type's optimisation.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  set(variables)
  set(environment)
  # Time limits are for a test that never ends; the sanitizer build runs
  # several times slower.
  set(timeout 300)
  set(whole_timeout 900)
  if(TESSELOR_SANITIZE)
    set(variables "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitize/lsan.supp")
    set(environment ENVIRONMENT "${variables}")
    set(timeout 1500)
    set(whole_timeout 3600)
  endif()
  # Each test is labelled with its program's name, so a run can take some
  # programs alone (ctest -L) and build only those.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES TIMEOUT ${timeout} LABELS ${name} ${environment})
  # Besides each test in a process of its own, the whole program once in one
  # process, so a test that leans on what an earlier one left behind fails.
  # A high cost starts it first, beside the short ones.
  if(NOT ARG_WHOLE_SHARDS)
    add_test(NAME ${name}.WholeProgram COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    # Its own label too, so a run can take the whole program without its
    # tests one by one (the sanitizer stage).
    set_tests_properties(${name}.WholeProgram PROPERTIES TIMEOUT ${whole_timeout} COST 10000
                         LABELS "${name};${name}.whole" ${environment})
    return()
  endif()
  math(EXPR last "${ARG_WHOLE_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test ${name}.WholeProgram.${shard})
    add_test(NAME ${test} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set(shard_variables ${variables} "GTEST_TOTAL_SHARDS=${ARG_WHOLE_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
    # The shards carry a label of their own too, so a run can take a sweep's
    # whole program without its tests one by one (the sanitizer stage).
    set_tests_properties(${test} PROPERTIES TIMEOUT ${whole_timeout} COST 10000 LABELS "${name};${name}.whole"
                         ENVIRONMENT "${shard_variables}")
  endforeach()
endfunction()
