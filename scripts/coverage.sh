#!/usr/bin/env bash
# The reach of the tests and the fuzz corpora together, measured with clang's
# source-based coverage: a build of its own (build-coverage/, clang,
# RelWithDebInfo, -fprofile-instr-generate -fcoverage-mapping, no
# sanitizers), every test program of the sanitizer stage run whole, every
# fuzz target's corpus replayed once (each file run, no new inputs), the
# profiles merged, and a report of the product's own sources (platform/,
# imaging/, controls/, editors/, skin/, app/; not tests/ nor the system's
# libraries):
#
#   build-coverage/coverage/report.txt      per file: regions, functions, lines, branches
#   build-coverage/coverage/report-tests.txt the same for the tests alone
#   build-coverage/coverage/summary.json    llvm-cov export -summary-only
#   build-coverage/coverage/coverage.json   llvm-cov export, every function's regions and branches
#   build-coverage/coverage/html/           (COVERAGE_HTML=1) the sources, coloured
#
#   scripts/coverage.sh                 the whole run
#   scripts/coverage.sh --report        only the merge and the report, from the last run's profiles
#   COVERAGE_JOBS=3 taskset -c 2-7 scripts/coverage.sh   on a shared machine
#
# It takes about an hour at 3 jobs on a shared 8-core machine (December
# 2026, clang 14, load 10): the build 36 minutes from an empty compiler
# cache (71 processor-minutes), the test programs 21 minutes (22: app_tests
# and imaging_tests, 8 and 11 minutes, run last), the corpora, the merge and
# the report 2 minutes; 95 processor-minutes in all. Its last lines give
# each step's wall and processor time.
#
# llvm-cov warns of about 10,900 functions with "mismatched data" over the
# 57 programs (a record whose hash is not the profile's for that name):
# it leaves those records out.
# Summed by hand over the functions of coverage.json, the product's totals
# come out as report.txt gives them.
#
# The folder is configured as the sanitizer stage configures build-sanitize
# (tests and fuzz targets, the sanitizer stage's time limits), but the
# compiler goes through a wrapper that drops the sanitizers and the fuzzer's
# own coverage: a measure of reach wants the plain program, and the fuzz
# targets keep only libFuzzer's driver, which runs the files it is given.
# A test that fails, or a corpus file that ends its process, is reported at
# the end but does not stop the measure (a process that dies writes no
# profile: its reach is missing from the figures, so the run says so).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/${COVERAGE_DIR:-build-coverage}
jobs=${COVERAGE_JOBS:-$(nproc)}

llvm_tool() {  # llvm_tool <name>: the versioned name where the plain one is missing
  local name=$1 version
  version=$(clang --version | sed -n 's/.*clang version \([0-9]*\)\..*/\1/p' | head -n 1)
  if command -v "$name-$version" >/dev/null 2>&1; then echo "$name-$version"
  elif command -v "$name" >/dev/null 2>&1; then echo "$name"
  else echo "coverage.sh: no $name (or $name-$version) beside clang $version" >&2; return 1; fi
}
profdata=$(llvm_tool llvm-profdata)
cov=$(llvm_tool llvm-cov)
echo "coverage.sh: $(clang --version | head -n 1); $profdata, $cov"

source scripts/steps.sh

# --report: merge the profiles of the last run and write the report again.
report_only=
[ "${1:-}" = "--report" ] && report_only=1
profiles=$out/profiles
failures=()

if [ -z "$report_only" ]; then
# --- the compiler -------------------------------------------------------------
# The wrapper drops what cmake/Sanitize.cmake and cmake/Fuzz.cmake add
# (sanitizers, their recovery flag, the fuzzer's coverage and its list) and
# keeps -fsanitize=fuzzer, libFuzzer's driver, where a fuzz target links.
# Written only when it changes: the compiler cache keys on its time.
mkdir -p "$out/compiler"
write_wrapper() {  # write_wrapper <name>
  local file=$out/compiler/$1 text
  text=$(cat <<EOF
#!/usr/bin/env bash
# Written by scripts/coverage.sh: $1 without the sanitizers, for a coverage build.
args=()
for arg in "\$@"; do
  case \$arg in
    -fsanitize=fuzzer) args+=("\$arg") ;;
    -fsanitize=*|-fno-sanitize-recover=*|-fsanitize-coverage-allowlist=*) ;;
    *) args+=("\$arg") ;;
  esac
done
exec $(command -v "$1") "\${args[@]}"
EOF
)
  if [ ! -f "$file" ] || [ "$(cat "$file")" != "$text" ]; then
    printf '%s\n' "$text" >"$file"
    chmod +x "$file"
  fi
}
write_wrapper clang
write_wrapper clang++

# --- the build ----------------------------------------------------------------
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
flags="-fprofile-instr-generate -fcoverage-mapping"
rm -rf "$out/fuzzers"  # one manifest per fuzz target: none left from a target that is gone
configure() {
  CC=$out/compiler/clang CXX=$out/compiler/clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${launcher[@]}" -DTESSELOR_SANITIZE=ON -DTESSELOR_BUILD_TESTS=ON -DTESSELOR_BUILD_FUZZERS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate \
    >"$out/configure.log" || { cat "$out/configure.log"; return 1; }
}
step "configure $out" configure

# The test programs of the sanitizer stage, read from it so the two agree.
mapfile -t programs < <(sed -n '/^programs=(/,/)/p' scripts/sanitize.sh | tr -d '()' | sed 's/^programs=//' |
                        tr ' ' '\n' | sed '/^$/d')
[ ${#programs[@]} -gt 0 ] || { echo "coverage.sh: no test programs in scripts/sanitize.sh" >&2; exit 1; }
echo "test programs: ${programs[*]}"
# tesselor is what app_tests starts.
step "build the test programs and fuzz targets" \
  cmake --build "$out" -j"$jobs" --target "${programs[@]}" tesselor fuzzers

# --- the runs -----------------------------------------------------------------
rm -rf "$profiles"
mkdir -p "$profiles/tests" "$profiles/fuzz"
# %p: a process of its own; %m: a process given the same id later (ids wrap
# on a busy machine) merges into the file of its own program.
export LLVM_PROFILE_FILE=$profiles/tests/%p-%m.profraw
source scripts/shuffle.sh
labels=()
for program in "${programs[@]}"; do labels+=("$program\\.whole"); done
label="^($(IFS='|'; echo "${labels[*]}"))\$"
step "run the test programs" ctest --test-dir "$out" -j"$jobs" -L "$label" --output-on-failure \
  >"$out/tests.log" 2>&1 || failures+=("tests failed (their reach may be missing): $out/tests.log; $test_order")
tail -n 30 "$out/tests.log"

# Each corpus file run once by its target, in one process per target (xargs
# may cut a large corpus into several); what its process hears is in
# fuzz-logs/<name>.log.
mkdir -p "$out/fuzz-logs"
replay_one() {  # replay_one <manifest>
  local manifest=$1 name program corpus rc=0
  name=$(basename "$manifest" .txt)
  { read -r program; read -r corpus; } <"$manifest"
  [ -d "$corpus" ] || { echo "$name: no corpus at $corpus"; return 1; }
  find "$corpus" -type f -print0 | sort -z |
    LLVM_PROFILE_FILE=$profiles/fuzz/$name-%p-%m.profraw \
    xargs -0 -r "$program" -timeout=600 -rss_limit_mb=4096 >"$out/fuzz-logs/$name.log" 2>&1 || rc=$?
  printf '%-32s %5d files  %s\n' "$name" "$(find "$corpus" -type f | wc -l)" \
    "$([ $rc -eq 0 ] && echo ok || echo "FAILED ($rc): $out/fuzz-logs/$name.log")"
  return $rc
}
export -f replay_one
export out profiles
step "replay the fuzz corpora" \
  bash -c 'ls "$0"/*.txt | xargs -P "$1" -I{} bash -c "replay_one {}"' "$out/fuzzers" "$jobs" \
  || failures+=("a corpus file ended its target's process (its reach may be missing): $out/fuzz-logs/")
unset LLVM_PROFILE_FILE

fi  # report_only

# --- the report ---------------------------------------------------------------
report=$out/coverage
rm -rf "$report"
mkdir -p "$report"
merge() {  # the tests alone too, to tell what the corpora add
  find "$profiles/tests" -name '*.profraw' >"$report/profiles-tests.txt"
  find "$profiles" -name '*.profraw' >"$report/profiles.txt"
  echo "$(wc -l <"$report/profiles.txt") profiles, $(wc -l <"$report/profiles-tests.txt") of them the tests'"
  "$profdata" merge -sparse -num-threads="$jobs" -f "$report/profiles-tests.txt" -o "$report/tests.profdata"
  "$profdata" merge -sparse -num-threads="$jobs" -f "$report/profiles.txt" -o "$report/coverage.profdata"
}
step "merge the profiles" merge

# Every program the build made (the test programs, the fuzz targets and what
# the tests start: the program, its skinned build, the tools).
objects=()
while read -r object; do
  if head -c 4 "$object" | grep -q 'ELF'; then objects+=("$object"); fi
done < <(find "$out" -type f -perm -u+x -not -path '*/CMakeFiles/*' -not -path "$out/compiler/*" | sort)
object_args=("${objects[0]}")
for object in "${objects[@]:1}"; do object_args+=(-object "$object"); done
# The product's own sources: what the system gives, the tests, the tools,
# the viewers and what the build generates are left out (llvm-cov names a
# file as the compiler was given it: "<build>/../platform/...").
sources=(-ignore-filename-regex="^/usr/|(^|/)(tests|tools|bench|viewers)/|$(basename "$out")/[^.]")
write_report() {
  "$cov" report -instr-profile="$report/coverage.profdata" "${object_args[@]}" "${sources[@]}" >"$report/report.txt"
  "$cov" report -instr-profile="$report/tests.profdata" "${object_args[@]}" "${sources[@]}" >"$report/report-tests.txt"
  "$cov" export -summary-only -instr-profile="$report/coverage.profdata" "${object_args[@]}" "${sources[@]}" \
    >"$report/summary.json"
  "$cov" export -skip-expansions -instr-profile="$report/coverage.profdata" "${object_args[@]}" "${sources[@]}" \
    >"$report/coverage.json"
  if [ -n "${COVERAGE_HTML:-}" ]; then
    "$cov" show -format=html -output-dir="$report/html" -Xdemangler=c++filt -show-branches=count \
      -instr-profile="$report/coverage.profdata" "${object_args[@]}" "${sources[@]}"
  fi
}
step "write the report" write_report
echo "==> the product's own sources: regions, functions, lines, branches run (missed, share)"
head -n 1 "$report/report.txt"
printf 'tests and corpora: %s\n' "$(tail -n 1 "$report/report.txt")"
printf 'tests alone:       %s\n' "$(tail -n 1 "$report/report-tests.txt")"
echo "per file: $report/report.txt; $report/summary.json; per function: $report/coverage.json"

if [ ${#failures[@]} -gt 0 ]; then
  printf 'coverage.sh: %s\n' "${failures[@]}" >&2
  exit 1
fi
