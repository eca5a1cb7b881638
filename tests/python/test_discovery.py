import shutil

import pytest

import kdga
from conftest import SIM_PRODUCER


def test_default_is_the_bundled_producer_and_the_search_path_replaces_it(sim, tmp_path, monkeypatch):
    assert kdga.producers() == [SIM_PRODUCER]
    copy = tmp_path / "Maker.cti"
    shutil.copy(SIM_PRODUCER, copy)
    monkeypatch.setenv("GENICAM_GENTL64_PATH", f"{tmp_path}:{tmp_path / 'missing'}")
    assert kdga.producers() == [str(copy)]
    assert kdga.producers("/named.cti") == ["/named.cti"]


def test_devices_lists_every_device_with_its_texts(sim):
    devices = kdga.devices()
    assert [d.id for d in devices] == ["SimDev0", "SimDev1"]
    first = devices[0]
    assert (first.vendor, first.model, first.serial_number) == ("KdSim", "SimCam", "SN-SimDev0")
    assert (first.producer, first.interface, first.user_name) == (SIM_PRODUCER, "SimIF0", "")


@pytest.mark.parametrize("key", ["SimDev1", "SN-SimDev1"])
def test_open_camera_by_id_or_serial(sim, key):
    with kdga.open_camera(key) as cam:
        assert cam.device.id == "SimDev1"
        assert cam.features.DeviceSerialNumber.value == "SN-SimDev1"
    assert cam.closed


@pytest.mark.parametrize(
    "args, text",
    [
        ({"device": "SimDev7"}, "device 'SimDev7' not found; devices: SimDev0, SimDev1"),
        ({"producer": "/nowhere/Missing.cti"}, "Missing.cti"),
    ],
)
def test_a_camera_that_cannot_be_opened_raises_with_the_library_lines(sim, args, text):
    with pytest.raises(kdga.Error) as failure:
        kdga.open_camera(**args)
    assert failure.value.log, "the library's lines come with the exception"
    assert any(text in line for line in failure.value.log)
    assert text in str(failure.value)
