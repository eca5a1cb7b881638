import numpy as np
import pytest

import kdga
from conftest import SIM_PRODUCER, expected_image


def test_a_released_frame_gives_no_array(camera):
    camera.start(buffers=2)
    frame = camera.take()
    frame.release()
    assert frame.released
    for use in (lambda: frame.array, lambda: frame.id, lambda: frame.convert("Mono8")):
        with pytest.raises(kdga.Error):
            use()


def test_an_array_keeps_its_buffer_out_of_the_queue_until_it_goes(camera):
    camera.start(buffers=2)
    with camera.take() as frame:
        kept = frame.array
        frame_id = frame.id
    for _ in range(20):  # the other buffer keeps the stream going
        with camera.take() as later:
            assert later.id != frame_id
    np.testing.assert_array_equal(kept, expected_image(frame_id, 640, 480))
    assert camera.take(timeout=0.05) is not None  # still only one buffer in use
    del kept


def test_closing_under_an_open_stream(camera, sim):
    frames = camera.frames(None)
    first = next(frames)
    kept = first.array
    frame_id = first.id
    camera.close()
    assert camera.closed
    with pytest.raises(kdga.Error):
        next(frames)
    with pytest.raises(kdga.Error):
        camera.features
    # The array stays valid, and the device stays open, until the array goes.
    np.testing.assert_array_equal(kept, expected_image(frame_id, 640, 480))
    with pytest.raises(kdga.Error):
        kdga.open_camera("SimDev0", producer=SIM_PRODUCER)
    del kept, first, frames
    with kdga.open_camera("SimDev0", producer=SIM_PRODUCER) as again:
        assert again.device.id == "SimDev0"
