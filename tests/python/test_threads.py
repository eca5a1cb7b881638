import threading
import time

import pytest

import kdga


def test_a_reader_thread_while_grabbing(camera):
    stop = threading.Event()
    reads = []
    failures = []

    def reader():
        try:
            while not stop.is_set():
                reads.append((camera.features.Width.value, camera.features.PixelFormat.value))
        except Exception as error:  # reported below, on the test's thread
            failures.append(error)

    thread = threading.Thread(target=reader)
    thread.start()
    try:
        count = sum(1 for _ in camera.frames(300, timeout=2.0))
    finally:
        stop.set()
        thread.join()
    assert not failures
    assert count == 300
    assert len(reads) > 0 and set(reads) == {(640, "Mono8")}


def test_the_wait_lets_other_threads_run_and_a_close_ends_it(camera):
    camera.features.TriggerMode.value = "On"  # no frame will come
    camera.start(buffers=2)
    ticks = []

    def closer():
        for _ in range(5):
            ticks.append(time.monotonic())
            time.sleep(0.02)
        camera.close()

    thread = threading.Thread(target=closer)
    thread.start()
    with pytest.raises(kdga.Error, match="closed while waiting"):
        camera.take(timeout=1.0)
    thread.join()
    assert len(ticks) == 5, "the other thread ran while this one waited for a frame"
    assert camera.closed
