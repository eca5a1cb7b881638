"""Waits for frames: Ctrl-C, timeouts, stop() and close() from another thread, several
frames() loops on one camera, and buffers all held by live frames or arrays."""
import signal
import threading
import time

import pytest

import kdga


@pytest.fixture
def silent(camera):
    """A camera in trigger mode: no frame comes until the simulator is triggered."""
    camera.features.TriggerMode.value = "On"
    return camera


class Later:
    """Runs `action` on another thread after `delay` seconds, unless cancelled; `ran` is when."""

    def __init__(self, delay, action):
        self.ran = None
        self._timer = threading.Timer(delay, self._run, args=(action,))
        self._timer.start()

    def _run(self, action):
        self.ran = time.monotonic()
        action()

    def join(self):
        self._timer.join()

    def cancel(self):
        self._timer.cancel()
        self._timer.join()


def take_forever(cam):
    cam.start(buffers=2)
    cam.take(None)


def frames_forever(cam):
    next(iter(cam.frames(timeout=None)))


def frames_within_five_seconds(cam):
    next(iter(cam.frames(None, timeout=5.0)))


@pytest.mark.parametrize("wait", [take_forever, frames_forever, frames_within_five_seconds])
def test_ctrl_c_interrupts_a_wait_and_the_camera_stays_usable(silent, sim, wait):
    main = threading.get_ident()
    interrupt = Later(0.2, lambda: signal.pthread_kill(main, signal.SIGINT))
    # Should the interrupt not end the wait, a frame does, and the test fails instead of hanging.
    rescue = Later(3.0, lambda: sim.KdSimSoftwareTrigger(b"SimDev0"))
    with pytest.raises(KeyboardInterrupt):
        wait(silent)
    interrupted = time.monotonic()
    interrupt.join()
    rescue.cancel()
    assert interrupted - interrupt.ran < 0.5
    silent.stop()
    silent.features.TriggerMode.value = "Off"
    assert len([frame.id for frame in silent.frames(3)]) == 3


@pytest.mark.parametrize("timeout", [float("inf"), 1e300, 1e18, None])
def test_a_timeout_past_any_wait_waits_until_a_frame_comes(silent, sim, timeout):
    trigger = Later(0.3, lambda: sim.KdSimSoftwareTrigger(b"SimDev0"))
    silent.start(buffers=2)
    frame = silent.take(timeout)
    trigger.join()
    assert frame is not None and time.monotonic() - trigger.ran < 0.5
    frame.release()
    silent.stop()
    trigger = Later(0.3, lambda: sim.KdSimSoftwareTrigger(b"SimDev0"))
    assert next(iter(silent.frames(1, timeout=timeout))).id > 0
    trigger.join()


@pytest.mark.parametrize("timeout", [-0.001, -1, float("-inf"), float("nan")])
def test_a_negative_or_nan_timeout_is_a_value_error(camera, timeout):
    camera.start(buffers=2)
    with pytest.raises(ValueError, match="timeout"):
        camera.take(timeout)
    camera.stop()
    with pytest.raises(ValueError, match="timeout"):
        camera.frames(1, timeout=timeout)
    assert not camera.acquiring, "nothing started for a bad timeout"


def test_a_short_timeout_ends_in_time(silent):
    silent.start(buffers=2)
    started = time.monotonic()
    assert silent.take(0.12) is None
    assert 0.12 <= time.monotonic() - started < 0.4
    silent.stop()
    with pytest.raises(kdga.Timeout, match=r"no frame came within 0.05 s"):
        next(iter(silent.frames(1, timeout=0.05)))


@pytest.mark.parametrize(
    "end, text", [("stop", "acquisition was stopped while waiting"), ("close", "closed while waiting")]
)
def test_stop_or_close_from_another_thread_wakes_a_waiting_take(silent, end, text):
    silent.start(buffers=2)
    ender = Later(0.2, getattr(silent, end))
    with pytest.raises(kdga.Error, match=text):
        silent.take(10.0)
    woke = time.monotonic()
    ender.join()
    assert woke - ender.ran < 0.5
    assert not silent.acquiring


def test_stop_from_another_thread_ends_a_frames_loop(silent):
    stopper = Later(0.2, silent.stop)
    assert list(silent.frames(5, timeout=10.0)) == []
    stopper.join()
    assert time.monotonic() - stopper.ran < 0.5


def test_the_acquisition_runs_while_any_loop_holds_it(camera):
    first = camera.frames(None)
    second = camera.frames(None)  # joins the acquisition the first started
    next(first)
    next(second)
    first.close()
    assert camera.acquiring, "the second loop still holds it"
    assert next(second).id > 0
    second.close()
    assert not camera.acquiring, "the last holder let go"


def test_two_threads_iterate_one_camera_until_each_is_done(camera):
    counts = {}

    def loop(name, count):
        counts[name] = sum(1 for _ in camera.frames(count, timeout=2.0, buffers=8))

    threads = [threading.Thread(target=loop, args=(n, c)) for n, c in (("short", 5), ("long", 200))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert counts == {"short": 5, "long": 200}
    assert not camera.acquiring


def test_an_explicit_start_outlives_the_loops_until_stop(camera):
    camera.start(buffers=3)
    for _ in camera.frames(2):
        pass
    assert camera.acquiring
    assert camera.take() is not None
    camera.stop()
    assert not camera.acquiring


def test_held_buffers_are_named_as_the_reason(camera):
    kept = [frame.array for frame in camera.frames(2, buffers=2)]
    with pytest.raises(kdga.Error, match="live frames or arrays still hold 2 buffers of the stopped acquisition"):
        camera.frames(1)
    del kept
    assert len(list(camera.frames(1))) == 1

    camera.start(buffers=2)
    kept = [camera.take().array, camera.take().array]
    started = time.monotonic()
    with pytest.raises(kdga.Error, match="all 2 buffers are held by live frames or arrays"):
        camera.take(3.0)  # at once: no other thread could give a buffer back
    assert time.monotonic() - started < 0.5
    holder = threading.Thread(target=time.sleep, args=(0.3,))
    holder.start()  # another thread might release one: the wait runs to its end first
    with pytest.raises(kdga.Error, match="all 2 buffers are held"):
        camera.take(0.1)
    holder.join()
    del kept
    assert camera.take() is not None
