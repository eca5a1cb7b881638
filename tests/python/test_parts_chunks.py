"""Multi-part frames (frame.parts), chunk values (frame.chunks) and boolean features."""
import numpy as np
import pytest

import kdga
from conftest import expected_image


def expected_range(frame_id, width, height):
    """The range plane: Coord3D_C16 (g + 0x4000) & 0xFFFF, the frame ID in its first 8 bytes."""
    g = np.add.outer(np.arange(height), np.arange(width)) + frame_id
    plane = ((g + 0x4000) & 0xFFFF).astype(np.uint16)
    plane.reshape(-1).view(np.uint8)[:8] = np.frombuffer(int(frame_id).to_bytes(8, "little"), np.uint8)
    return plane


def enable_range(camera):
    camera.features.ComponentSelector.value = "Range"
    camera.features.ComponentEnable.value = True


@pytest.mark.parametrize(
    "selector, name, default",
    [(None, "ChunkModeActive", False), ("Range", "ComponentEnable", False)],
)
def test_boolean_features_read_and_write_as_bool(camera, selector, name, default):
    if selector:
        camera.features.ComponentSelector.value = selector
    feature = camera.features[name]
    assert feature.value is default
    for value in (not default, default):
        feature.value = value
        assert feature.value is value


def test_a_refused_boolean_write_raises_and_keeps_the_value(camera):
    camera.features.ComponentSelector.value = "Intensity"  # the only enabled component
    with pytest.raises(kdga.Error):
        camera.features.ComponentEnable.value = False
    assert camera.features.ComponentEnable.value is True


def test_a_plain_frame_has_no_parts_and_no_chunks(small):
    for frame in small.frames(2):
        assert frame.parts == [] and frame.chunks == {}


def test_parts_view_each_plane_with_its_info(small):
    enable_range(small)
    for frame in small.frames(3):
        intensity, depth = frame.parts
        assert [p.index for p in frame.parts] == [0, 1]
        assert (intensity.pixel_format, depth.pixel_format) == ("Mono8", "Coord3D_C16")
        assert [p.data_purpose_id for p in (intensity, depth)] == [0, 1]
        for part in (intensity, depth):
            assert (part.width, part.height, part.delivered_image_height) == (64, 48, 48)
            assert (part.x_offset, part.y_offset, part.x_padding) == (0, 0, 0)
            assert part.pixel_format_namespace == 4
        assert depth.size == 64 * 48 * 2 and depth.data_type != intensity.data_type
        image, plane = intensity.array, depth.array
        assert not plane.flags.owndata and plane.dtype == np.uint16 and plane.shape == (48, 64)
        np.testing.assert_array_equal(image, expected_image(frame.id, 64, 48))
        np.testing.assert_array_equal(plane, expected_range(frame.id, 64, 48))


def test_a_part_view_keeps_the_buffer_and_a_released_part_raises(small):
    enable_range(small)
    small.start(buffers=2)
    with small.take() as frame:
        part = frame.parts[1]
        kept, frame_id = part.array, frame.id
    for _ in range(10):  # the other buffer keeps the stream going
        with small.take() as later:
            assert later.id != frame_id
    np.testing.assert_array_equal(kept, expected_range(frame_id, 64, 48))
    del kept
    for use in (lambda: part.array, lambda: part.width, lambda: frame.parts, lambda: frame.chunks):
        with pytest.raises(kdga.Error):
            use()


def test_chunks_follow_the_frame_and_the_enabled_chunks(small):
    small.features.ChunkModeActive.value = True
    small.start(buffers=3)
    for _ in range(3):
        with small.take() as frame:
            chunks = frame.chunks
            assert chunks["ChunkFrameID"] == frame.id
            assert chunks["ChunkTimestamp"] == frame.timestamp
            assert isinstance(chunks["ChunkExposureTime"], float)
            assert not {"ChunkModeActive", "ChunkSelector", "ChunkEnable"} & chunks.keys()
    small.stop()
    small.features.ChunkModeActive.value = False
    for frame in small.frames(1):
        assert frame.chunks == {}
