"""The package's own build backend (PEP 517), in the standard library alone,
so that `pip install` needs nothing from a package index: the package is one
pure-Python folder, and a wheel of it is a zip with three metadata files.

It builds wheels (also editable ones) and source archives. When the package
folder holds module_path.txt with a relative path (as `cmake --install`
writes it, pointing at the installation's library), the wheel gets the
absolute path instead, since the installed package no longer sits beside
the library.
"""

import base64
import hashlib
import io
import os
import pathlib
import re
import tarfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
PACKAGE = ROOT / "korvo"
NAME = "korvo"
SUMMARY = "Korvo, the in-process graph store, from Python (ctypes)"


def _version():
    text = (PACKAGE / "__init__.py").read_text(encoding="utf-8")
    return re.search(r'^__version__ = "([^"]+)"', text, re.M).group(1)


def _metadata():
    readme = ROOT / "README.md"
    lines = ["Metadata-Version: 2.1", f"Name: {NAME}", f"Version: {_version()}",
             f"Summary: {SUMMARY}", "License: MIT", "Requires-Python: >=3.8",
             "Provides-Extra: networkx", "Requires-Dist: networkx; extra == \"networkx\""]
    text = "\n".join(lines) + "\n"
    if readme.is_file():
        text += "Description-Content-Type: text/markdown\n\n" + readme.read_text(encoding="utf-8")
    return text


def _package_files():
    """(name in the wheel, bytes) of the package's files."""
    files = []
    for path in sorted(PACKAGE.rglob("*")):
        if path.is_dir() or "__pycache__" in path.parts or path.suffix == ".pyc":
            continue
        data = path.read_bytes()
        if path.name == "module_path.txt":
            recorded = pathlib.Path(data.decode("utf-8").strip())
            if not recorded.is_absolute():
                recorded = (PACKAGE / recorded).resolve()
            if not recorded.is_file():
                continue
            data = (str(recorded) + "\n").encode("utf-8")
        files.append((path.relative_to(ROOT).as_posix(), data))
    return files


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _write_wheel(directory, files):
    version = _version()
    dist_info = f"{NAME}-{version}.dist-info"
    files = list(files) + [
        (f"{dist_info}/METADATA", _metadata().encode("utf-8")),
        (f"{dist_info}/WHEEL", b"Wheel-Version: 1.0\nGenerator: korvo_backend\n"
                               b"Root-Is-Purelib: true\nTag: py3-none-any\n"),
    ]
    # Beside the package in an installation, at the top of the source tree.
    for licence in (ROOT / "LICENSE", ROOT.parents[1] / "LICENSE"):
        if licence.is_file():
            files.append((f"{dist_info}/LICENSE", licence.read_bytes()))
            break
    record = "\n".join(_record_line(name, data) for name, data in files)
    record += f"\n{dist_info}/RECORD,,\n"
    wheel_name = f"{NAME}-{version}-py3-none-any.whl"
    with zipfile.ZipFile(os.path.join(directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            wheel.writestr(zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0)), data)
        wheel.writestr(f"{dist_info}/RECORD", record)
    return wheel_name


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    return _write_wheel(wheel_directory, _package_files())


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    # A path file that puts this folder on sys.path: edits show at once.
    return _write_wheel(wheel_directory, [(f"_{NAME}_editable.pth", f"{ROOT}\n".encode())])


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz") as sdist:
        for path in sorted(ROOT.rglob("*")):
            relative = path.relative_to(ROOT)
            if path.is_dir() or "__pycache__" in relative.parts or relative.parts[0] == "build":
                continue
            sdist.add(path, f"{base}/{relative.as_posix()}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode("utf-8")
        info.size = len(data)
        sdist.addfile(info, io.BytesIO(data))
    return name
