# Sourced by test.sh and sanitize.sh: every test program of the run takes its
# tests in a shuffled order (gtest's shuffle), so a test that leans on what
# ran before it in the same process fails somewhere. One seed serves the whole
# run, a new one each run, printed at its start and after a failure;
# TESSELOR_TEST_SEED=<seed> (1 to 99999) runs that order again.
test_seed=${TESSELOR_TEST_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}
if ! [[ $test_seed =~ ^[0-9]+$ ]] || [ "$test_seed" -lt 1 ] || [ "$test_seed" -gt 99999 ]; then
  echo "TESSELOR_TEST_SEED must be a number from 1 to 99999, not '$test_seed'" >&2
  exit 1
fi
export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$test_seed
test_order="the tests ran in the order of seed $test_seed (TESSELOR_TEST_SEED=$test_seed runs it again)"
echo "tests in a shuffled order: seed $test_seed"
failed_digest() {  # failed_digest <build folder>: the failures of the last ctest run, in brief
  # CI shows the start and the end of a long log: what failed goes last,
  # where it is read, the first lines of each failure and no more.
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  echo "==> what failed (from $log)"
  grep -E -A6 ': Failure$|^\[  FAILED  \] [A-Za-z0-9_/.]+ \(|Fatal signal|was not passed|Timeout|terminate called|ERROR: [A-Za-z]+Sanitizer' "$log" \
    | grep -v -E '^\[       OK \]|^\[ RUN      \]' | cut -c1-240 | head -n 40 || true
}
