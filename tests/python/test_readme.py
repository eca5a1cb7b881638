"""The README's Python example runs as written."""
import pathlib
import re

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def test_the_readme_example_runs(sim, capsys):
    blocks = re.findall(r"^```python\n(.*?)^```", README.read_text(), re.M | re.S)
    assert len(blocks) == 1
    names = {}
    exec(compile(blocks[0], "README.md", "exec"), names)
    # The example's last array still holds its buffer, and so its camera and the producer
    # shared by this process: they go with it, before the next test resets the producer.
    names.clear()
    out = capsys.readouterr().out
    assert "320 1 4096" in out and "Width changed" in out
    assert "(480, 320) uint16" in out
