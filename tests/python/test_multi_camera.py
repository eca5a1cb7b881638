"""Several cameras in one process, bounds on buffer memory, and failure texts that stay short."""
import threading

import numpy as np
import pytest

import kdga
from conftest import SIM_PRODUCER, expected_image

FRAME_BYTES = 640 * 480


def test_two_cameras_grab_at_once_while_the_devices_are_listed(sim):
    with kdga.open_camera("SimDev0") as left, kdga.open_camera("SimDev1") as right:
        assert [d.id for d in kdga.devices()] == ["SimDev0", "SimDev1"]
        results = {}

        def grab(name, cam):
            ids = []
            for frame in cam.frames(50, timeout=2.0):
                assert np.array_equal(frame.array, expected_image(frame.id, 640, 480))
                ids.append(frame.id)
            results[name] = ids

        threads = [threading.Thread(target=grab, args=pair) for pair in (("l", left), ("r", right))]
        for thread in threads:
            thread.start()
        for _ in range(3):
            assert len(kdga.devices()) == 2
        for thread in threads:
            thread.join()
        for ids in results.values():
            assert len(ids) == 50 and ids == sorted(set(ids))
        assert len(results) == 2


def test_an_array_kept_after_close_holds_only_its_own_device(sim):
    cam = kdga.open_camera()
    cam.start(buffers=2)
    frame = cam.take(timeout=2.0)
    image = frame.array
    cam.close()
    with kdga.open_camera() as other:
        assert other.device.id == "SimDev1", "the next free device"
        with pytest.raises(kdga.Error) as failure:
            kdga.open_camera("SimDev0")
        text = str(failure.value)
        assert "device 'SimDev0' is open in this process already" in text
        assert "the closed camera 'SimDev0' stays open while 1 of its frames" in text
    del image, frame
    with kdga.open_camera("SimDev0") as again:
        assert again.device.id == "SimDev0"


def test_buffers_over_the_memory_limit_are_refused(sim):
    with kdga.open_camera() as cam:
        with pytest.raises(kdga.Error, match="100000 buffers of 307200 bytes exceed the buffer "
                           "memory limit of 4294967296 bytes"):
            next(iter(cam.frames(1, buffers=100000)))
        assert not cam.acquiring
    with kdga.open_camera(buffer_memory_limit=3 * FRAME_BYTES) as cam:
        with pytest.raises(kdga.Error, match="exceed the buffer memory limit"):
            cam.start(buffers=4)
        cam.start(buffers=3)
        assert cam.take(timeout=2.0) is not None


def test_an_error_over_many_broken_producers_names_the_first_lines(sim, tmp_path, monkeypatch):
    for i in range(30):
        (tmp_path / f"Broken{i:02}.cti").write_bytes(b"not a library")
    monkeypatch.setenv("GENICAM_GENTL64_PATH", str(tmp_path))
    with pytest.raises(kdga.Error) as failure:
        kdga.open_camera()
    log = failure.value.log
    assert len(log) == 31, "a line for each producer and the camera's own"
    assert "and 20 more" in log[-1], "the camera's line names ten producers"
    text = str(failure.value)
    assert text.count("\n") == 21 and text.endswith("and 11 more lines (in .log)")
