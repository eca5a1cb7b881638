"""Shared fixtures: the simulated producer, reset around every test, and a camera on it."""
import ctypes
import os

import numpy as np
import pytest

import kdga

SIM_PRODUCER = os.environ["KDGA_SIM_PRODUCER"]


@pytest.fixture
def sim():
    """The simulated producer's control functions (the same loaded copy the library uses)."""
    control = ctypes.CDLL(SIM_PRODUCER)
    control.KdSimReset()
    yield control
    control.KdSimReset()


@pytest.fixture
def camera(sim):
    with kdga.open_camera(producer=SIM_PRODUCER) as cam:
        yield cam


@pytest.fixture
def small(camera):
    """The camera with 64 x 48 frames."""
    camera.features.Width.value = 64
    camera.features.Height.value = 48
    return camera


def expected_image(frame_id, width, height, channels=1, dtype=np.uint8):
    """The simulator's test pattern: g = x + y + frame ID, then the frame ID in the first 8 bytes."""
    g = np.add.outer(np.arange(height), np.arange(width)) + frame_id
    if channels == 3:
        g = np.stack([g, g + 85, g + 170], axis=-1)
    image = (g & (0xFFFF if dtype == np.uint16 else 0xFF)).astype(dtype)
    stamp = np.frombuffer(int(frame_id).to_bytes(8, "little"), dtype=np.uint8)
    image.reshape(-1).view(np.uint8)[:8] = stamp
    return image
