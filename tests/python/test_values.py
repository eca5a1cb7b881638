"""Feature values of the wrong type, strings, enumerations by integer, and features of a
closed camera."""
import numpy as np
import pytest

import kdga

MONO16 = 0x01100007  # the standard value of Mono16, as the simulated camera's entry has it


@pytest.mark.parametrize(
    "name, value, error, text",
    [
        ("Width", "320", TypeError, "Width is an integer feature: it takes an int, not str '320'"),
        ("Width", None, TypeError, "Width is an integer feature: it takes an int, not NoneType"),
        ("Width", 3.5, TypeError, "it takes an int, not float"),
        ("Width", True, TypeError, "it takes an int, not bool"),
        ("Width", 2**70, OverflowError, "Width is an integer feature: 1180591620717411303424 is outside the 64-bit range"),
        ("ExposureTime", "100", TypeError, "ExposureTime is a float feature: it takes an int or a float, not str"),
        ("ExposureTime", 10**400, OverflowError, "ExposureTime is a float feature"),
        ("ChunkModeActive", "yes", TypeError, "ChunkModeActive is a boolean feature: it takes True or False, not str 'yes'"),
        ("ChunkModeActive", 1, TypeError, "it takes True or False, not int"),
        ("PixelFormat", 1.0, TypeError, "PixelFormat is an enumeration feature: it takes an entry name (str) or an entry's integer value"),
        ("PixelFormat", 12345, ValueError, "PixelFormat has no entry of value 12345; its entries: Mono8 (17301505)"),
        ("PixelFormat", 2**70, ValueError, "PixelFormat has no entry of value"),
        ("DeviceUserID", b"\xff\xfe", TypeError, "DeviceUserID is a string feature: it takes a str, not bytes"),
        ("DeviceUserID", "a\0b", ValueError, "DeviceUserID is a string feature: its text cannot hold a NUL"),
        ("AcquisitionStop", 1, TypeError, "AcquisitionStop is a command feature: it has no value to set"),
        ("Width", "\u00e9" * 100, TypeError, "not str '\u00e9\u00e9"),
    ],
)
def test_a_value_of_the_wrong_type_names_the_feature_and_what_it_takes(camera, name, value, error, text):
    feature = camera.features[name]
    before = feature.value if feature.kind != "command" else None
    with pytest.raises(error) as raised:
        feature.value = value
    assert text in str(raised.value)
    assert "Unable to cast" not in str(raised.value)
    if before is not None:
        assert feature.value == before, "nothing was written"


def test_numbers_of_numpy_are_numbers(camera):
    camera.features.Width.value = np.int64(320)
    camera.features.ExposureTime.value = np.float32(2000.0)
    camera.features.ChunkModeActive.value = np.bool_(True)
    assert camera.features.Width.value == 320
    assert camera.features.ExposureTime.value == 2000.0
    assert camera.features.ChunkModeActive.value is True


def test_an_enumeration_takes_an_entry_name_or_its_integer_value(camera):
    camera.features.PixelFormat.value = MONO16
    assert camera.features.PixelFormat.value == "Mono16"
    camera.features.PixelFormat.value = np.uint32(0x01080001)
    assert camera.features.PixelFormat.value == "Mono8"


def test_strings_round_trip_and_their_limit_counts_bytes(camera):
    user_id = camera.features.DeviceUserID
    for text in ("", "camera 1", "Kamera \u00fcber K\u00fchler"):
        user_id.value = text
        assert user_id.value == text
    user_id.value = "\u00e9" * 16  # 32 bytes in UTF-8: exactly the register
    assert user_id.value == "\u00e9" * 16
    with pytest.raises(kdga.Error, match="text of 34 bytes is longer than the maximum 32"):
        user_id.value = "\u00e9" * 17


def test_a_feature_of_a_closed_camera_says_so(sim):
    cam = kdga.open_camera()
    width, features = cam.features.Width, cam.features
    cam.close()
    uses = [
        lambda: width.value,
        lambda: setattr(width, "value", 320),
        lambda: width.min,
        lambda: width.description,
        lambda: features.Width,
        lambda: features["Height"],
        lambda: len(features),
        lambda: cam.features,
        lambda: cam.statistics,
        lambda: cam.save_settings("unused.txt"),
    ]
    for use in uses:
        with pytest.raises(kdga.Error) as raised:
            use()
        assert str(raised.value) == "the camera is closed"
    assert "camera closed" in repr(width) and repr(cam) == "<kdga.Camera, closed>"


def test_texts_of_a_feature(camera):
    width = camera.features.Width
    assert width.display_name == "Width"
    assert width.description == width.tooltip == "Width of the image provided by the device, in pixels."
    assert (width.unit, width.visibility) == ("px", "beginner")
    assert camera.features.ExposureTime.unit == "us"
    assert {f.visibility for f in camera.features} <= {"beginner", "expert", "guru", "invisible"}


def test_a_refused_write_names_a_running_or_held_acquisition(camera):
    for frame in camera.frames(1):
        kept = frame.array
    with pytest.raises(kdga.Error, match=r"the stopped acquisition runs on while live frames or arrays hold 1 of its buffers"):
        camera.features.Width.value = 320
    del kept
    camera.features.Width.value = 320
    camera.start()
    with pytest.raises(kdga.Error, match=r"while the camera is acquiring"):
        camera.features.Width.value = 256
