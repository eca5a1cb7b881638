"""Builds the kdga package with CMake for pip and build (see pyproject.toml): the extension,
the library beside it and the simulated producer where the library looks for it."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).parent.resolve()
# The project's one version, as CMakeLists.txt gives it.
VERSION = re.search(
    r"project\(KdGenericDeviceAccess VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()
).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        package = pathlib.Path(self.get_ext_fullpath(ext.name)).parent.resolve()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython3_EXECUTABLE={sys.executable}",
            "-DKDGA_PYTHON_SELF_CONTAINED=ON",
            "-DKDGA_BUILD_BENCH=OFF",
            "-DKDGA_TEST_SUITES=none",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "--build", str(build), "--target", "kdga_python", "-j", jobs], check=True)
        built = build / "python" / "kdga"
        package.mkdir(parents=True, exist_ok=True)
        for item in built.iterdir():
            if item.name in ("__init__.py", "__init__.pyi", "py.typed"):
                continue  # the package's own files come from python/kdga
            if item.is_dir():
                shutil.copytree(item, package / item.name, dirs_exist_ok=True)
            else:
                shutil.copy2(item, package / item.name)


setup(
    version=VERSION,
    packages=["kdga"],
    package_dir={"kdga": "python/kdga"},
    package_data={"kdga": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("kdga._kdga", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
