import sys

import pytest

import kdga


def test_integer_value_range_and_refused_write(camera):
    width = camera.features["Width"]
    assert width.kind == "integer"
    assert (width.min, width.max, width.inc) == (1, 4096, 1)
    camera.features["Width"].value = 320
    assert camera.features.Width.value == 320
    with pytest.raises(kdga.Error) as refused:
        width.value = 5000
    assert refused.value.log and "Width" in str(refused.value)
    assert width.value == 320, "a refused write changes nothing"
    with pytest.raises(TypeError):
        width.value = 3.5


def test_enumeration_entries_and_choice(camera):
    pixel_format = camera.features.PixelFormat
    assert pixel_format.kind == "enumeration"
    assert pixel_format.entries[:3] == ["Mono8", "Mono16", "RGB8"]
    assert {"BayerRG8", "Mono12p", "YCbCr422_8"} <= set(pixel_format.entries)
    pixel_format.value = "Mono16"
    assert pixel_format.value == "Mono16"
    with pytest.raises(kdga.Error):
        pixel_format.value = "Mono12"


def test_float_string_and_command(camera):
    exposure = camera.features.ExposureTime
    assert exposure.kind == "float"
    assert exposure.min <= exposure.value <= exposure.max
    with pytest.raises(kdga.Error, match="no increment"):
        exposure.inc
    assert camera.features.DeviceVendorName.value == "KdSim"
    assert camera.features.DeviceVendorName.kind == "string"
    stop = camera.features.AcquisitionStop
    assert stop.kind == "command"
    stop.execute()
    with pytest.raises(TypeError):
        stop.value
    with pytest.raises(TypeError):
        camera.features.Width.execute()
    with pytest.raises(TypeError):
        camera.features.PixelFormat.min


def test_unknown_names_and_module_maps(camera):
    with pytest.raises(KeyError):
        camera.features["NoSuchFeature"]
    with pytest.raises(AttributeError):
        camera.features.NoSuchFeature
    assert "Width" in camera.features and "NoSuchFeature" not in camera.features
    assert len(camera.features) == len(camera.features.names()) > 10
    for module in ("system", "interface", "device", "stream"):
        assert len(getattr(camera, module + "_features")) > 0


def test_callback_runs_on_change_and_can_be_removed(camera):
    seen = []
    width = camera.features.Width
    width.set_callback(lambda feature: seen.append(feature.name))
    width.value = 256
    assert "Width" in seen
    count = len(seen)
    width.set_callback(None)
    width.value = 128
    assert len(seen) == count


def test_a_failing_callback_does_not_break_the_write(camera, monkeypatch):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda failure: reported.append(failure.exc_value))

    def broken(feature):
        raise ValueError("from the callback")

    camera.features.Width.set_callback(broken)
    camera.features.Width.value = 200
    assert camera.features.Width.value == 200
    assert reported and isinstance(reported[0], ValueError)
    camera.features.Width.set_callback(None)
