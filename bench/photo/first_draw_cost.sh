#!/usr/bin/env bash
# What the real program spends on a photo: started with a Kvadrel.ini that
# names the photo, on Qt's offscreen platform, until it has been idle for
# half a second (the decode and first draw done); then ended with SIGTERM.
# Prints, for each photo, the time until idle, the processor time spent by
# then (which other work on the machine does not inflate) and the peak
# resident memory.
#   bench/photo/first_draw_cost.sh build/kvadrel photo.jpg ...
# A fuzz seed (tests/fuzz/.../seed-jpg-*) is taken without its first byte,
# which only picks the extension for the fuzz target.
set -euo pipefail
program=$(realpath "$1")
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$program" "$scratch/kvadrel"
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo -1; }
now_ms() { date +%s%3N; }

printf '%-48s %8s %7s %10s\n' photo "idle(s)" "cpu(s)" "peak(MiB)"
for photo in "$@"; do
  name=$(basename "$photo")
  case $name in
    seed-*) tail -c +2 "$photo" >"$scratch/photo.jpg" ;;
    *) cp "$photo" "$scratch/photo.jpg" ;;
  esac
  printf '[Foto]\nbilledfil=%s\n' "$scratch/photo.jpg" >"$scratch/Kvadrel.ini"
  start=$(now_ms)
  QT_QPA_PLATFORM=offscreen "$scratch/kvadrel" >/dev/null 2>&1 &
  pid=$!
  last=-1 busy_until=$start peak=0
  while kill -0 "$pid" 2>/dev/null; do
    ticks=$(cpu_ticks "$pid")
    hwm=$(awk '/VmHWM/{print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    t=$(now_ms)
    if [ "$ticks" != "$last" ]; then
      last=$ticks busy_until=$t
    elif [ $((t - busy_until)) -ge 500 ]; then
      break
    fi
    sleep 0.02
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  printf '%-48s %8.2f %7.2f %10d\n' "$name" "$(echo "($busy_until - $start) / 1000" | bc -l)" \
    "$(echo "$last / $tick" | bc -l)" $((peak / 1024))
done
