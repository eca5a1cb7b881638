"""What a Python user reaches for: the version, reprs, docstrings, help(), type stubs, tab
completion, settings files and statistics."""
import ast
import inspect
import pathlib
import pydoc
import re

import pytest

import kdga

ROOT = pathlib.Path(__file__).resolve().parents[2]
PACKAGE = pathlib.Path(kdga.__file__).parent


def public_members(cls):
    return {name for name in vars(cls) if not name.startswith("_")}


def test_the_version_is_the_projects():
    project = re.search(r"project\(KdGenericDeviceAccess VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    assert kdga.__version__ == project.group(1)


def test_reprs_say_what_each_thing_is(camera):
    assert repr(camera) == "<kdga.Camera SimDev0 (KdSim SimCam, serial SN-SimDev0)>"
    assert repr(camera.features.Width) == "<kdga.Feature Width (integer) = 640>"
    assert repr(camera.features.PixelFormat) == "<kdga.Feature PixelFormat (enumeration) = 'Mono8'>"
    assert repr(camera.features.AcquisitionStart) == "<kdga.Feature AcquisitionStart (command)>"
    camera.features.ComponentSelector.value = "Range"
    camera.features.ComponentEnable.value = True
    camera.start(buffers=2)
    assert repr(camera).endswith(", acquiring>")
    with camera.take() as frame:
        assert repr(frame) == f"<kdga.Frame {frame.id}: 640 x 480 Mono8, 2 parts>"
        assert repr(frame.parts[1]) == f"<kdga.Part 1 of frame {frame.id}: 640 x 480 Coord3D_C16>"
    assert repr(frame) == "<kdga.Frame, released>"
    assert repr(camera.statistics).startswith("<kdga.Statistics 1 delivered, 0 incomplete, 0 lost")
    assert repr(camera.device) == "<kdga.Device SimDev0 (KdSim SimCam, serial SN-SimDev0)>"


def test_every_public_member_has_a_docstring_and_help_reads_as_a_manual():
    missing = []
    for name in kdga.__all__:
        obj = getattr(kdga, name)
        if not (obj.__doc__ or "").strip():
            missing.append(name)
        if inspect.isclass(obj):
            for member in public_members(obj):
                if not (getattr(obj, member).__doc__ or "").strip():
                    missing.append(f"{name}.{member}")
    assert missing == []
    manual = pydoc.render_doc(kdga, renderer=pydoc.plaintext)
    for heading in ("Opening a camera", "Features", "Frames", "Waiting", "Who holds an acquisition"):
        assert heading in manual
    assert "class Camera" in manual and "open_camera(" in manual
    assert "microseconds" in kdga.Frame.timestamp.__doc__ or "nanoseconds" in kdga.Frame.timestamp.__doc__


def stub_classes():
    tree = ast.parse((PACKAGE / "__init__.pyi").read_text())
    classes = {}
    functions = set()
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            # Methods and properties; annotated names are instance attributes (Error.log).
            classes[node.name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
        elif isinstance(node, ast.FunctionDef):
            functions.add(node.name)
    return classes, functions


def test_the_stubs_match_the_module_and_are_installed_beside_it():
    assert (PACKAGE / "py.typed").exists()
    classes, functions = stub_classes()
    for name in kdga.__all__:
        obj = getattr(kdga, name)
        if inspect.isclass(obj):
            assert name in classes, name
            expected = public_members(obj) - {"args", "with_traceback", "add_note"}
            assert {m for m in classes[name] if not m.startswith("_")} == expected, name
        else:
            assert name in functions, name
    dunders = {m for m in classes["FeatureMap"] if m.startswith("__")}
    assert dunders <= set(dir(kdga.FeatureMap))


def test_dir_of_a_feature_map_completes_feature_names(camera):
    names = dir(camera.features)
    assert {"Width", "Height", "PixelFormat", "ExposureTime", "names"} <= set(names)
    assert set(camera.features.names()) <= set(names)


def test_settings_save_and_load_with_the_librarys_report(camera, tmp_path):
    path = tmp_path / "camera.txt"
    camera.features.Width.value = 320
    saved = camera.save_settings(path)
    assert saved.written > 0 and saved.issues == []
    assert "Width\t320" in path.read_text()
    camera.features.Width.value = 640
    loaded = camera.load_settings(bytes(path))
    assert loaded.written == saved.written and camera.features.Width.value == 320
    path.write_text("Width\t320\nNoSuchFeature\t1\nHeight\tmany\n")
    report = camera.load_settings(path)
    assert [(i.kind, i.line, i.name) for i in report.issues] == [("unknown", 2, "NoSuchFeature"), ("bad value", 3, "Height")]
    assert "<kdga.SettingsReport 1 written, 2 issues>" == repr(report)
    with pytest.raises(kdga.Error, match="cannot load the settings from") as failure:
        camera.load_settings(tmp_path / "missing.txt")
    assert failure.value.log


def test_statistics_count_the_running_acquisition(camera, sim):
    assert camera.statistics.delivered == 0 and not camera.statistics.acquiring
    camera.start(buffers=4)
    sim.KdSimForceIncompleteFrame(b"SimDev0")
    for _ in range(20):
        camera.take().release()
    running = camera.statistics
    assert running.acquiring and running.delivered == 20 and running.incomplete == 1
    assert running.fps > 0 and running.seconds > 0 and running.lost >= 0
    camera.stop()
    stopped = camera.statistics
    assert not stopped.acquiring and stopped.delivered == 20
    assert stopped.seconds == camera.statistics.seconds, "frozen at the stop"
    for _ in camera.frames(3):
        pass
    assert camera.statistics.delivered == 3, "a new acquisition counts anew"
