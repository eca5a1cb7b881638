#!/bin/sh
# Instructions per frame of the idle-producer loops (the short path against the raw loop that
# waits in EventGetData as it does), counted by callgrind inside TakeFrame
# only (the producer's work inside its calls included), for each buffer count.
# Usage: bench/acquisition/instructions_per_frame.sh build/release/bench/bench_acquisition
set -eu
bench=${1:?path of bench_acquisition}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for buffers in ${KDGA_BENCH_BUFFERS:-4 16 64 256}; do
  for loop in library raw camera rawwait; do
    case $loop in
      library) frame='*LibraryTree::TakeFrame*' ;;
      raw | rawwait) frame='*RawProducer::TakeFrame*' ;;
      camera) frame='*CameraLoop::TakeFrame*' ;;
    esac
    valgrind --tool=callgrind --fair-sched=yes --toggle-collect="$frame" \
      --callgrind-out-file="$out/cg.$loop.$buffers" "$bench" \
      --benchmark_filter="$loop/idle_producer/$buffers/" --benchmark_min_time=0.05 \
      >"$out/run.$loop.$buffers" 2>&1
    # Frames: the calls of TakeFrame (a call costs the same whether it found a frame or not;
    # the idle producer has the frames ready before the loop looks).
    frames=$(cat "$out/cg.$loop.$buffers"* | awk '
      /^c?fn=.*TakeFrame/ { match($0, /\([0-9]+\)/); id = substr($0, RSTART, RLENGTH) }
      /^cfn=/ { inFrame = (id != "" && index($0, "cfn=" id) == 1); next }
      /^calls=/ && inFrame { split($1, c, "="); n += c[2]; inFrame = 0 }
      END { print n }')
    total=$(grep -h '^totals:' "$out/cg.$loop.$buffers"* | awk '{s += $2} END {print s}')
    eval "${loop}=\$((total / frames))"
  done
  echo "buffers $buffers: library $library, raw $raw, above raw $((library - raw)), ratio $(echo "scale=3; $library / $raw" | bc)"
  echo "buffers $buffers: camera $camera, library $library, above library $((camera - library)), ratio $(echo "scale=3; $camera / $library" | bc)"
  echo "buffers $buffers: camera $camera, waiting raw $rawwait, above raw $((camera - rawwait)), ratio $(echo "scale=3; $camera / $rawwait" | bc)"
done
