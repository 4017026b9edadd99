# Sourced by the scripts that run in steps (scripts/sanitize.sh,
# scripts/coverage.sh): `step <name> <command>...` runs a command and keeps
# its wall time and the processor time of the processes it ran (on a shared
# machine the wall time says little; processor seconds over the cores say
# what a machine of its own would take); the times of every step are printed
# when the script ends, whichever way it ends.
declare -a step_names=() step_seconds=() step_cpu=()
times_file=$(mktemp)
cpu_now=0
read_cpu() {  # cpu_now: user + system seconds of the finished child processes
  times >"$times_file"
  cpu_now=$(tail -n 1 "$times_file" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
                                         printf "%d", t }')
}
step() {  # step <name> <command>...: runs it and keeps its times
  local name=$1 start=$SECONDS cpu rc=0
  shift
  read_cpu
  cpu=$cpu_now
  echo "==> $name"
  "$@" || rc=$?
  read_cpu
  step_names+=("$name")
  step_seconds+=($((SECONDS - start)))
  step_cpu+=($((cpu_now - cpu)))
  return $rc
}
summary() {
  echo "==> times (wall, and processor time of the processes it ran)"
  local i wall=0 cpu=0
  for i in "${!step_names[@]}"; do
    printf '  %-44s %6d s  %7d s\n' "${step_names[$i]}" "${step_seconds[$i]}" "${step_cpu[$i]}"
    wall=$((wall + step_seconds[i]))
    cpu=$((cpu + step_cpu[i]))
  done
  printf '  %-44s %6d s  %7d s\n' "all" "$wall" "$cpu"
}
trap 'summary; rm -f "$times_file"' EXIT
