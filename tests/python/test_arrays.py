"""Frame arrays hold the pixel values as measured, whatever the packing, and are read-only."""
import numpy as np
import pytest

from conftest import expected_image


def test_packed_grey_gives_the_measured_values(small):
    small.features.PixelFormat.value = "Mono12p"
    for frame in small.frames(2):
        image = frame.array
        assert image.dtype == np.uint16 and image.shape == (48, 64)
        g = np.add.outer(np.arange(48), np.arange(64)) + frame.id
        # The first 8 bytes (pixels 0-5) carry the frame ID stamp.
        np.testing.assert_array_equal(image.reshape(-1)[6:], (g & 0xFFF).reshape(-1)[6:])
        assert image.max() < 4096
        # Only a display conversion aligns to the top bit.
        np.testing.assert_array_equal(frame.convert("Mono16").reshape(-1)[6:], image.reshape(-1)[6:] << 4)


@pytest.mark.parametrize("pixel_format", ["Mono8", "Mono16", "RGB8", "Mono12p", "BayerRG8"])
def test_frame_arrays_are_read_only_and_copies_writeable(small, pixel_format):
    small.features.PixelFormat.value = pixel_format
    for frame in small.frames(1):
        for array in (frame.array, frame.bytes):
            assert not array.flags.writeable
            with pytest.raises(ValueError, match="read-only"):
                array[0] = 0
            copy = array.copy()
            copy[0] = 0
            assert copy.flags.writeable
        assert frame.convert("RGB8").flags.writeable, "an explicit conversion is the caller's copy"


def test_a_part_array_is_read_only(small):
    small.features.ComponentSelector.value = "Range"
    small.features.ComponentEnable.value = True
    for frame in small.frames(1):
        for part in frame.parts:
            assert not part.array.flags.writeable
        np.testing.assert_array_equal(frame.parts[0].array, expected_image(frame.id, 64, 48))
