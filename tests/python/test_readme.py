"""The README's Python example runs as written, and shows each step of a consumer's workflow."""
import pathlib
import re

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def test_the_readme_example_runs(sim, capsys):
    blocks = re.findall(r"^```python\n(.*?)^```", README.read_text(), re.M | re.S)
    assert len(blocks) == 1
    example = blocks[0]
    # Producers, devices, a camera by serial number, features as attributes, a callback, the
    # numpy data of every part of a buffer held by `with`, and the statistics.
    for step in ("kdga.producers()", "kdga.devices()", 'open_camera("SN-SimDev0")', "cam.features.Width",
                 "set_callback", "with cam.take(", "part.array", "cam.statistics"):
        assert step in example, step
    names = {}
    exec(compile(example, "README.md", "exec"), names)
    # The example's last array still holds its buffer, and so its camera and the producer
    # shared by this process: they go with it, before the next test resets the producer.
    names.clear()
    out = capsys.readouterr().out
    assert "SimDev0 SN-SimDev0 SimCam" in out and "SimDev1 SN-SimDev1 SimCam" in out
    assert "320 1 4096" in out and "Width changed" in out
    assert "(480, 320) uint16" in out
    assert "Mono16 (480, 320) uint16" in out and "Coord3D_C16 (480, 320) uint16" in out
    assert re.search(r"<kdga.Statistics 1 delivered, 0 incomplete, \d+ lost.*acquiring>", out)
