"""The Python module over KdGevProducer.cti against Debian's fake GigE Vision camera. Run by
ctest inside a network namespace of its own (loopback up), with the launcher and the
producer's paths in the environment."""
import os
import subprocess

import numpy as np
import pytest

import kdga

PRODUCER = os.environ["KDGEV_PRODUCER"]
LAUNCHER = os.environ["KDGIGE_FAKE_CAMERA"]


@pytest.fixture
def fake_camera():
    process = subprocess.Popen([LAUNCHER, "127.0.0.1", "GV01", "120"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE)
    assert process.stdout.readline().strip() == b"ready"
    yield
    process.stdin.close()
    process.terminate()
    process.wait(timeout=10)


def test_frames_are_the_fake_cameras_ramp(fake_camera):
    with kdga.open_camera(producer=PRODUCER) as camera:
        camera.features.Width.value = 128
        camera.features.Height.value = 64
        ids = []
        for frame in camera.frames(5, timeout=3.0):
            ramp = (np.add.outer(np.arange(64), np.arange(128)) + frame.id) % 255
            np.testing.assert_array_equal(frame.array, ramp.astype(np.uint8))
            ids.append(frame.id)
        assert len(ids) == 5
