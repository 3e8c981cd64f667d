#!/usr/bin/env bash
# The real program's first draw of a photo against libjpeg-turbo's djpeg
# decoding the whole file, as a ratio, and the program's memory over an idle
# start. For each photo kvadrel starts on Qt's offscreen platform with a
# Kvadrel.ini that names it and runs until it has been idle for half a second
# (the decode and the first draw done); its processor time by then, which
# other work on the machine hardly inflates, less that of an idle start, is
# set against djpeg -outfile /dev/null on the same file. Each figure is the
# median of RUNS runs (5 unless set).
#
#   bench/photo/first_draw_cost.sh build/kvadrel [photo.jpg ...]
#
# Without photos it makes four with build/tools/make_bench_photo beside the
# program: 24 and 100 megapixels, baseline and progressive. The goals: a
# ratio of at most 1.0 and at most 40 MiB over the idle start. A fuzz seed
# (tests/fuzz/.../seed-jpg-*) is taken without its first byte, which only
# picks the extension for the fuzz target.
set -euo pipefail
program=$(realpath "$1")
shift
runs=${RUNS:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$program" "$scratch/kvadrel"
tick=$(getconf CLK_TCK)

if [ $# -eq 0 ]; then
  maker=$(dirname "$program")/tools/make_bench_photo
  [ -x "$maker" ] || { echo "no $maker: build the target make_bench_photo, or name photos" >&2; exit 2; }
  for made in "6000 4000 baseline" "6000 4000 progressive" "11648 8736 baseline" "11648 8736 progressive"; do
    read -r width height kind <<<"$made"
    photo="$scratch/$((width * height / 1000000))MP-$kind.jpg"
    "$maker" "$width" "$height" "$kind" "$photo"
    set -- "$@" "$photo"
  done
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run with the photo path given: "ticks-to-idle peak-KiB".
run_once() {
  printf '[Foto]\nbilledfil=%s\n' "$1" >"$scratch/Kvadrel.ini"
  QT_QPA_PLATFORM=offscreen "$scratch/kvadrel" >/dev/null 2>&1 &
  local pid=$! last=-1 quiet_since peak=0 ticks hwm now
  quiet_since=$(date +%s%3N)
  while kill -0 "$pid" 2>/dev/null; do
    ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo -1)
    hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    now=$(date +%s%3N)
    if [ "$ticks" != "$last" ]; then
      last=$ticks quiet_since=$now
    elif [ $((now - quiet_since)) -ge 500 ]; then
      break
    fi
    sleep 0.02
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$last $peak"
}

# Medians of the runs: "ticks-to-idle peak-KiB".
program_cost() {
  local results=() i
  for ((i = 0; i < runs; i++)); do results+=("$(run_once "$1")"); done
  printf '%s\n' "${results[@]}" | awk '{ print $1 }' | median | tr '\n' ' '
  printf '%s\n' "${results[@]}" | awk '{ print $2 }' | median
}

# The median processor time of djpeg's whole decode, in seconds.
djpeg_cost() {
  local i seconds=()
  for ((i = 0; i < runs; i++)); do
    seconds+=("$( { TIMEFORMAT='%3U %3S'; time djpeg -outfile /dev/null "$1" 2>/dev/null; } 2>&1 | awk '{ print $1 + $2 }')")
  done
  printf '%s\n' "${seconds[@]}" | median
}

read -r idle_ticks idle_peak <<<"$(program_cost "")"
printf 'idle start: %.2f s of processor time, %d MiB\n' "$(echo "$idle_ticks / $tick" | bc -l)" $((idle_peak / 1024))
printf '%-40s %11s %11s %7s %12s\n' photo "first draw" "djpeg" ratio "over idle"
for photo in "$@"; do
  name=$(basename "$photo")
  case $name in
    seed-*) tail -c +2 "$photo" >"$scratch/$name.jpg"; file="$scratch/$name.jpg" ;;
    *) file=$(realpath "$photo") ;;
  esac
  read -r ticks peak <<<"$(program_cost "$file")"
  draw=$(echo "($ticks - $idle_ticks) / $tick" | bc -l)
  reference=$(djpeg_cost "$file")
  printf '%-40s %9.3f s %9.3f s %6.2fx %8d MiB\n' "$name" "$draw" "$reference" \
    "$(echo "$draw / $reference" | bc -l)" $(((peak - idle_peak) / 1024))
done
