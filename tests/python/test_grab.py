import numpy as np
import pytest

import kdga
from conftest import expected_image


def test_a_thousand_frames_each_with_its_pattern(camera):
    ids = []
    for frame in camera.frames(1000, timeout=1.0):
        image = frame.array
        assert image.shape == (480, 640) and image.dtype == np.uint8
        assert not image.flags.owndata, "a view of the buffer, not a copy"
        np.testing.assert_array_equal(image, expected_image(frame.id, 640, 480))
        ids.append(frame.id)
    assert ids == list(range(ids[0], ids[0] + 1000)), "none lost, none twice"
    assert not camera.acquiring, "the loop stopped the acquisition it started"


@pytest.mark.parametrize(
    "pixel_format, shape, dtype, channels",
    [("Mono16", (240, 320), np.uint16, 1), ("RGB8", (240, 320, 3), np.uint8, 3)],
)
def test_shape_and_dtype_follow_the_pixel_format(camera, pixel_format, shape, dtype, channels):
    camera.features.Width.value = 320
    camera.features.Height.value = 240
    camera.features.PixelFormat.value = pixel_format
    for frame in camera.frames(5):
        assert frame.pixel_format == pixel_format
        assert (frame.width, frame.height) == (320, 240)
        assert frame.array.shape == shape and frame.array.dtype == dtype
        np.testing.assert_array_equal(frame.array, expected_image(frame.id, 320, 240, channels, dtype))
        assert frame.timestamp > 0


def test_conversion_gives_a_copy_in_the_target_format(camera):
    for frame in camera.frames(1):
        rgb = frame.convert("RGB8")
        assert rgb.shape == (480, 640, 3) and rgb.flags.owndata
        np.testing.assert_array_equal(rgb[..., 1], frame.array)
        with pytest.raises(ValueError):
            frame.convert("Mono7")


def test_take_returns_none_when_no_frame_comes_and_frames_raise_timeout(camera):
    camera.features.TriggerMode.value = "On"
    camera.start(buffers=2)
    assert camera.take(timeout=0.05) is None
    camera.stop()
    with pytest.raises(kdga.Timeout):
        next(iter(camera.frames(3, timeout=0.05)))
    assert not camera.acquiring
