"""The Python module over KdGevProducer.cti against Debian's fake GigE Vision camera and our own
device. Run by ctest inside a network namespace of its own (loopback up), with the launcher's,
the device program's and the producer's paths in the environment."""
import os
import subprocess
import time

import numpy as np
import pytest

import kdga

PRODUCER = os.environ["KDGEV_PRODUCER"]
LAUNCHER = os.environ["KDGIGE_FAKE_CAMERA"]
DEVICE_PROGRAM = os.environ["KDGEV_DEVICE_PROGRAM"]
OUR_SERIAL = "KDGEV0001"


def serve(command, ready):
    """Starts a device as a child process and waits until its first line says it serves."""
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    assert ready in process.stdout.readline()
    return process


def stop(process):
    process.stdin.close()
    process.terminate()
    process.wait(timeout=10)


@pytest.fixture
def fake_camera():
    process = serve([LAUNCHER, "127.0.0.1", "GV01", "120"], b"ready")
    yield
    stop(process)


@pytest.fixture
def our_device():
    process = serve([DEVICE_PROGRAM, "--address", "127.0.0.2", "--frame-rate", "100",
                     "--seconds", "120"], b"serving on")
    yield
    stop(process)


def our_pattern(size, block_id):
    """Byte i of the frame with block ID b from our device, as its README documents it."""
    i = np.arange(size, dtype=np.uint64) + block_id % 256
    return (((i * 2654435761) & 0xFFFFFFFF) >> 24).astype(np.uint8)


def threads_of_this_process():
    return len(os.listdir("/proc/self/task"))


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


# Each acquisition after a geometry or pixel-format change between them.
ACQUISITIONS = [
    (128, 64, "Mono8", np.uint8, 1),
    (40, 30, "Mono16", np.uint16, 2),
    (33, 17, "Mono8", np.uint8, 1),
]


def test_frames_are_our_devices_pattern_across_geometry_and_format_changes(our_device):
    with kdga.open_camera(OUR_SERIAL, producer=PRODUCER) as camera:
        assert camera.device.model == "KdGevDevice"
        for width, height, pixel_format, dtype, bytes_per_pixel in ACQUISITIONS:
            camera.features.Width.value = width
            camera.features.Height.value = height
            camera.features.PixelFormat.value = pixel_format
            ids = []
            for frame in camera.frames(4, timeout=3.0):
                assert not frame.incomplete
                assert (frame.width, frame.height) == (width, height)
                assert frame.pixel_format == pixel_format
                assert frame.array.shape == (height, width)
                assert frame.array.dtype == dtype
                size = width * height * bytes_per_pixel
                np.testing.assert_array_equal(frame.bytes, our_pattern(size, frame.id))
                ids.append(frame.id)
            assert ids == list(range(ids[0], ids[0] + 4)), ids


def test_our_devices_features_read_and_write(our_device):
    with kdga.open_camera(OUR_SERIAL, producer=PRODUCER) as camera:
        features = camera.features
        assert features.DeviceSerialNumber.value == OUR_SERIAL
        assert features.Width.max == features.WidthMax.value == 4096
        assert {"Mono8", "Mono16", "RGB8", "BayerRG8"} <= set(features.PixelFormat.entries)
        features.Width.value = 100
        features.Height.value = 20
        assert (features.Width.value, features.Height.value) == (100, 20)
        assert features.PayloadSize.value == 100 * 20
        features.DeviceUserID.value = "left"
        assert features.DeviceUserID.value == "left"
        with pytest.raises((kdga.Error, ValueError)):
            features.Width.value = 4097
        assert features.Width.value == 100


def test_closing_our_device_mid_acquisition_ends_its_threads_without_a_hang(our_device):
    before = threads_of_this_process()
    camera = kdga.open_camera(OUR_SERIAL, producer=PRODUCER)
    camera.features.Width.value = 64
    camera.features.Height.value = 48
    for frame in camera.frames(timeout=3.0):
        if frame.id >= 3:
            break  # the stream still runs when the camera closes
    camera.start()
    assert camera.acquiring
    started = time.monotonic()
    camera.close()
    assert time.monotonic() - started < 5
    assert camera.closed
    assert threads_of_this_process() == before
    with pytest.raises(kdga.Error, match="the camera is closed"):
        camera.features.Width.value
    # The device was released: another open takes control again at once.
    with kdga.open_camera(OUR_SERIAL, producer=PRODUCER) as again:
        assert next(iter(again.frames(1, timeout=3.0))).width == 64
