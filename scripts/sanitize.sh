#!/usr/bin/env bash
# What CI runs. First the program as ./run.sh builds it (gcc, build/), so a
# change gcc cannot compile fails in minutes. Then the sanitizer stage: the
# test programs that find faults, each whole in a shuffled order
# (scripts/shuffle.sh), and every fuzz target from its seed corpus, built
# with clang under AddressSanitizer,
# UndefinedBehaviorSanitizer (float division by zero and float-to-integer
# overflow included) and LeakSanitizer. Any report fails it: a test stops at
# the first one, and a report in any process the tests start (the demos, the
# program itself) is a failure even when its test passed.
#
#   scripts/sanitize.sh            the whole stage
#   FUZZ_RUNS=<n> scripts/sanitize.sh     another number of runs per fuzz target
#
# One build folder, build-sanitize, for both: the fuzz targets link the
# objects the test programs do; the readers among them carry the fuzzer's
# coverage as well (tests/fuzz/coverage.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

jobs=$(nproc)
# Mutations per fuzz target after its corpus is read: a fixed number with a
# fixed seed, so a run is repeatable. A target's manifest may give its own
# (a slow one fewer); FUZZ_RUNS sets every target's.
fuzz_runs=${FUZZ_RUNS:-20000}
fuzz_runs_forced=${FUZZ_RUNS:+1}

# The test programs: the sweeps (values, sequences, messages, imaging,
# reuse), each library's, the tiler's (app_tests) and the harness's own.
programs=(sweep_tests sequence_tests messages_tests imaging_sweep_tests reuse_tests platform_tests skin_tests editors_tests
          editors_themed_tests controls_tests imaging_tests app_tests harness_tests)
# What the tests start that is not among their build's dependencies: the
# program itself (app_tests runs it under Xvfb).
helpers=(tesselor)

source scripts/steps.sh

scripts/install-deps.sh

# --- the program as users build it ------------------------------------------
step "build the program with gcc (as ./run.sh)" scripts/build.sh tesselor viewer_archives

launcher=()
# A machine that keeps a compiler cache reuses its objects; CI starts empty.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
configure() {  # configure <folder> <cmake options>...
  local dir=$1
  shift
  mkdir -p "$dir"
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" \
    >"$dir/configure.log" || { cat "$dir/configure.log"; return 1; }
}

# --- the build ---------------------------------------------------------------
# The configuration writes one manifest per fuzz target: none left from a
# target that is gone.
rm -rf build-sanitize/fuzzers
step "configure build-sanitize" configure build-sanitize -DTESSELOR_SANITIZE=ON -DTESSELOR_BUILD_TESTS=ON \
  -DTESSELOR_BUILD_FUZZERS=ON

declare -A built=()
while read -r target; do built[$target]=1; done \
  < <(ninja -C build-sanitize -t targets all | sed -n 's/^\([A-Za-z0-9_]*\): phony$/\1/p')
wanted=()
for program in "${programs[@]}"; do
  if [ -z "${built[$program]:-}" ]; then
    echo "sanitize.sh: the build has no test program $program" >&2
    exit 1
  fi
  wanted+=("$program")
done
echo "test programs: ${wanted[*]}"
step "build the test programs and fuzz targets" \
  cmake --build build-sanitize -j"$jobs" --target "${wanted[@]}" "${helpers[@]}" fuzzers

# --- the test programs -------------------------------------------------------

# Every sanitizer report goes to a file of its own (report.<pid>), whichever
# process makes it.
reports=$root/build-sanitize/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# A run that used a suppression says so in its report file too: not wanted.
export ASAN_OPTIONS="log_path=$reports/report:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/report:print_stacktrace=1"
# LSAN_OPTIONS (the suppressions of tests/sanitize/lsan.supp) comes from each
# test's own environment; its reports go where ASAN_OPTIONS says.
# Every program runs whole (the sweeps in four shards each), so each test
# runs once under the sanitizers: its run one by one, in a process of its
# own, is ./test.sh's, and here it would double the stage's time and find
# nothing more. A report or a fatal signal ends only its test: the program
# goes on with the tests after it (tests/support/TestMain.cpp).
source scripts/shuffle.sh
labels=()
for program in "${wanted[@]}"; do labels+=("$program\\.whole"); done
label="^($(IFS='|'; echo "${labels[*]}"))\$"
tests_failed=0
step "run the test programs" ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L "$label" \
  || tests_failed=1
unset ASAN_OPTIONS UBSAN_OPTIONS

# What failed, said at the end: the fuzz targets run even when a test failed.
failures=()
shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
  for report in "${found[@]}"; do
    echo "==> sanitizer report: $report"
    cat "$report"
  done
  failures+=("${#found[@]} sanitizer report(s) while the tests ran (build-sanitize/sanitizer-reports/)")
fi
[ $tests_failed -eq 0 ] || failures+=("tests failed under the sanitizers; $test_order")

# --- the fuzz targets --------------------------------------------------------
runs=$root/build-sanitize/fuzz-runs
rm -rf "$runs"
mkdir -p "$runs"
fuzz_one() {  # fuzz_one <manifest>: one target from its corpus; its log in fuzz-runs/<name>.log
  local manifest=$1 name program corpus target_runs=""
  name=$(basename "$manifest" .txt)
  { read -r program; read -r corpus; read -r target_runs || true; } <"$manifest"
  local n=$fuzz_runs
  [ -n "$target_runs" ] && [ -z "$fuzz_runs_forced" ] && n=$target_runs
  if [ ! -d "$corpus" ]; then
    echo "$name: no seed corpus at $corpus" | tee "$runs/$name.log"
    return 1
  fi
  mkdir -p "$runs/$name/new"
  # New inputs go to an empty folder of the run's own, and what it finds to
  # the run's folder: the committed corpus is only read. The image targets
  # keep their loads under 32 MiB themselves; a larger allocation anywhere
  # is a finding.
  local start=$SECONDS rc=0
  "$program" -runs="$n" -seed=1 -timeout=120 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -artifact_prefix="$runs/$name/" -print_final_stats=1 \
    "$runs/$name/new" "$corpus" >"$runs/$name.log" 2>&1 || rc=$?
  local cpu
  times >"$runs/$name.times"  # in this shell: a subshell's children are not the fuzzer
  cpu=$(tail -n 1 "$runs/$name.times")
  printf '%-32s %5d s (user, system: %s)  %s\n' "$name" $((SECONDS - start)) "$cpu" \
    "$([ $rc -eq 0 ] && echo ok || echo "FAILED ($rc)")"
  return $rc
}
export -f fuzz_one
export runs fuzz_runs fuzz_runs_forced
fuzz_failed=0
step "run the fuzz targets ($fuzz_runs runs each)" \
  bash -c 'ls "$0"/*.txt | xargs -P "$1" -I{} bash -c "fuzz_one {}"' \
  "$root/build-sanitize/fuzzers" "$jobs" || fuzz_failed=1
if [ $fuzz_failed -ne 0 ]; then
  for log in "$runs"/*.log; do
    if ! grep -q '^Done [0-9]* runs' "$log"; then
      echo "==> $log"
      tail -n 80 "$log"
    fi
  done
  failures+=("a fuzz target found something (its input is in build-sanitize/fuzz-runs/<target>/)")
fi

if [ ${#failures[@]} -gt 0 ]; then
  [ $tests_failed -eq 0 ] || failed_digest build-sanitize
  printf 'sanitize.sh: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "sanitize.sh: no sanitizer report, no finding"
