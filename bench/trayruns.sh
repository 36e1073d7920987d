# Shared by bench/compare.sh and bench/scale.sh (sourced): tray programs started in turn under
# bench_trayprobe, and the arithmetic of their figures.

calc() { awk "BEGIN {print $1}"; }
# The median of the numbers in standard input, separated by blanks; "nan" when there are none.
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR] = $1} END {print (NR ? a[int((NR + 1) / 2)] : "nan")}'; }
verdict() { awk "BEGIN {exit !($1)}" && echo met || echo MISSED; }

# Starts each of the named programs with the caller's `run NAME` (which prints bench_trayprobe's
# line) once uncounted, then RUNS times in turn. Every field key=value of a counted line is added
# to samples[NAME/key], a list of values separated by blanks; each program's messages go to
# $work/NAME.log. The load average is printed before and after.
declare -A samples
start_in_turn() { # runs, names...
  local runs=$1 p line field i
  shift
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for p in "$@"; do
    run "$p" >/dev/null 2>"$work/$p.log" || { echo "$p did not start:" >&2; cat "$work/$p.log" >&2; exit 1; }
  done
  for ((i = 0; i < runs; i++)); do
    for p in "$@"; do
      line=$(run "$p" 2>>"$work/$p.log") || { echo "$p did not start:" >&2; cat "$work/$p.log" >&2; exit 1; }
      for field in $line; do
        samples[$p/${field%%=*}]+="${field#*=} "
      done
    done
  done
  echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
}
