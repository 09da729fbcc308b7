"""Builds the compiled module tessary._core with the project's CMake build.

`pip install --no-build-isolation .` lands here: CMake configures the tree
with TESSARY_PYTHON on and the tests off, builds only the module, and writes
it where setuptools packs the extension.  The package's metadata is in
pyproject.toml.
"""
import os
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DTESSARY_PYTHON=ON",
            "-DTESSARY_BUILD_TESTS=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DTESSARY_PYTHON_MODULE_DIR={target.parent}",
        ]
        if subprocess.run(["ninja", "--version"], capture_output=True).returncode == 0:
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "tessary_python", "-j", jobs],
                       check=True)
        # CMake names the module with the interpreter's suffix, as setuptools does.
        if not target.exists():
            raise RuntimeError(f"the build did not write {target}")


setup(ext_modules=[Extension("tessary._core", sources=[])], cmdclass={"build_ext": CMakeBuild})
