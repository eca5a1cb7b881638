"""Per-frame cost of the Python module's loop on the simulated camera with tiny frames.

Usage: PYTHONPATH=build/release/python python3 bench/python/frames.py [frames] [repetitions]
Prints the median nanoseconds per frame of each loop; compare them with
acquisition/camera/free_running/16 of bench_acquisition, the same loop in C++.
"""
import statistics
import sys
import time

import kdga

FRAMES = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
REPETITIONS = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def ids_only(frame):
    return frame.id


def with_array(frame):
    return frame.array[0, 0]


def per_frame_ns(camera, use):
    times = []
    for _ in range(REPETITIONS):
        start = time.perf_counter_ns()
        for frame in camera.frames(FRAMES, timeout=1.0, buffers=16):
            use(frame)
        times.append((time.perf_counter_ns() - start) / FRAMES)
    return statistics.median(times)


def main():
    with kdga.open_camera() as camera:
        camera.features.Width.value = 16
        camera.features.Height.value = 4
        for name, use in (("frame.id", ids_only), ("frame.array", with_array)):
            print(f"python/free_running/16 {name}: {per_frame_ns(camera, use):.0f} ns per frame")


if __name__ == "__main__":
    main()
