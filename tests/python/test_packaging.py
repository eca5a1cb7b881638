"""Installing the package: cmake --install where the interpreter looks, pip install . and a
wheel from python3 -m build, offline with Debian's tools. The installs and builds run only
where KDGA_PACKAGING_BUILD names the build tree (the plain build's ctest sets it)."""
import os
import pathlib
import shutil
import subprocess
import sys
import venv

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = os.environ.get("KDGA_PACKAGING_BUILD")
needs_build = pytest.mark.skipif(not BUILD, reason="KDGA_PACKAGING_BUILD names no build tree")

# Opens the simulated camera found beside the installed library and grabs a frame.
GRAB = (
    "import kdga, pathlib; "
    "cam = kdga.open_camera(); frames = cam.frames(1); frame = next(frames); "
    "print(pathlib.Path(kdga.__file__).parent, frame.array.shape, kdga.__version__, cam.device.producer)"
)


# Nothing of the test's own set-up reaches the programs it runs: not the build tree's package,
# nor a sanitizer's runtime preloaded into the interpreter.
LEFT_OUT = ("PYTHONPATH", "GENICAM_GENTL64_PATH", "LD_PRELOAD", "ASAN_OPTIONS", "TSAN_OPTIONS")


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in LEFT_OUT}
    env.update(extra)
    return env


def run(command, env=None, **kwargs):
    env = clean_env() if env is None else env
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600, **kwargs)
    assert result.returncode == 0, f"{command}\n{result.stdout}\n{result.stderr}"
    return result.stdout


def fake_interpreter(folder):
    """A python3 without site packages: no numpy, no pybind11."""
    folder.mkdir()
    fake = folder / "python3"
    fake.write_text(f"#!/bin/sh\nexec {sys.executable} -S \"$@\"\n")
    fake.chmod(0o755)
    return fake


def probe(path=None, **definitions):
    command = ["cmake"] + [f"-D{k}={v}" for k, v in definitions.items()]
    env = clean_env(**({"PATH": path} if path else {}))
    return run(command + ["-P", str(ROOT / "python" / "PythonInterpreter.cmake")], env=env)


def test_configuring_names_the_interpreter_and_what_another_lacks(tmp_path):
    fake = fake_interpreter(tmp_path / "shims")
    assert probe(INTERPRETER=fake).strip() == "-- missing: numpy"
    out = probe(path=f"{fake.parent}:{os.path.dirname(sys.executable)}:/usr/bin:/bin")
    assert f"passing over {fake}, which has no numpy" in out
    assert f"chosen: {os.path.dirname(sys.executable)}/python3" in out


def test_the_default_prefix_is_where_the_interpreter_looks():
    relative = run([sys.executable, str(ROOT / "python" / "site_dir.py"), "/usr/local"]).strip()
    searched = run([sys.executable, "-c", "import sys; print('\\n'.join(sys.path))"], env=clean_env())
    assert os.path.join("/usr/local", relative) in searched.split("\n")


@needs_build
def test_cmake_install_puts_the_package_where_the_interpreter_imports_it(tmp_path):
    base = tmp_path / "userbase"
    env = clean_env(PYTHONUSERBASE=str(base))
    run(["cmake", "--install", BUILD, "--prefix", str(base)], env=env)
    out = run([sys.executable, "-c", GRAB], env=env, cwd=tmp_path)
    site = run([sys.executable, "-c", "import site; print(site.getusersitepackages())"], env=env).strip()
    assert out.split()[0] == os.path.join(site, "kdga")
    assert "(480, 640)" in out
    # The simulated producer beside the installed library: the extension loaded that library.
    assert out.split()[-1] == str(base / "lib" / "KdGenericDeviceAccess" / "KdSimProducer.cti")


def source_copy(tmp_path):
    """The repository's sources without build trees, as a fresh clone has them."""
    copy = tmp_path / "source"
    shutil.copytree(ROOT, copy, ignore=shutil.ignore_patterns("build*", ".git", "dist", "*.egg-info", "__pycache__"))
    return copy


def environment(path):
    venv.EnvBuilder(system_site_packages=True, with_pip=False).create(path)
    return path / "bin" / "python"


@needs_build
def test_pip_install_and_a_wheel_from_build(tmp_path):
    source = source_copy(tmp_path)
    env = clean_env()
    python = environment(tmp_path / "pip-env")
    run([str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps", str(source)], env=env)
    assert "pip-env" in run([str(python), "-c", GRAB], env=env, cwd=tmp_path)

    run([sys.executable, "-m", "build", "--no-isolation", "--outdir", str(tmp_path / "dist"), str(source)], env=env)
    wheels = list((tmp_path / "dist").glob("kdga-*.whl"))
    assert len(wheels) == 1 and list((tmp_path / "dist").glob("kdga-*.tar.gz"))
    python = environment(tmp_path / "wheel-env")
    run([str(python), "-m", "pip", "install", "--no-index", "--no-deps", str(wheels[0])], env=env)
    out = run([str(python), "-c", GRAB], env=env, cwd=tmp_path)
    assert "wheel-env" in out and "(480, 640)" in out
    assert out.split()[-1].startswith(out.split()[0]), "the wheel's own simulated producer"
