"""The README's host snippets, taken from README.md and compiled or run, so that
they cannot drift from what works; and the release archive, unpacked in a
folder of its own and used the way the README says.

A fenced block's info string names its kind (c, cmake, sh, python, csharp);
a "text" block right after a snippet is what the snippet must print.

Environment (ctest sets it): KORVO_BUILD_DIR (the build tree), KORVO_MODULE
(the module in it), CC (the C compiler), CMAKE_COMMAND, CPACK_COMMAND.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
README = ROOT / "README.md"
BUILD = pathlib.Path(os.environ.get("KORVO_BUILD_DIR", ROOT / "build"))
MODULE = os.environ.get("KORVO_MODULE", str(BUILD / "bin" / "libkorvo.so"))
CC = os.environ.get("CC", "cc")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
PLACEHOLDER = "/path/to/korvo"


def blocks(document=README):
    """(kind, text) of every fenced block of a Markdown file, in order."""
    text = document.read_text(encoding="utf-8")
    return [(m.group(1), m.group(2))
            for m in re.finditer(r"^```(\w*)[^\n]*\n(.*?)^```$", text, re.M | re.S)]


def snippet(kind, containing="", document=README):
    """The first block of `kind` holding `containing`, and the output that the
    document shows for it (None if it shows none)."""
    found = blocks(document)
    for i, (k, text) in enumerate(found):
        if k == kind and containing in text:
            shown = found[i + 1][1] if i + 1 < len(found) and found[i + 1][0] == "text" else None
            return text, shown
    raise AssertionError(f"{document.name} has no {kind} block holding {containing!r}")


def run(args, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, timeout=600, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{args} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done.stdout


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="korvo-readme-"))
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def write_host(self, folder):
        code, shown = snippet("c")
        (folder / "host.c").write_text(code)
        return shown

    def install(self):
        prefix = self.tmp / "prefix"
        run([CMAKE, "--install", str(BUILD), "--prefix", str(prefix)])
        return prefix

    def run_pkg_config_snippet(self, prefix, folder):
        """Runs the README's pkg-config lines with the placeholder replaced."""
        shown = self.write_host(folder)
        script, _ = snippet("sh", "pkg-config")
        env = dict(os.environ, CC=CC)
        env.pop("LD_LIBRARY_PATH", None)
        env.pop("PKG_CONFIG_PATH", None)
        script = script.replace(PLACEHOLDER, str(prefix)).replace("cc ", '"$CC" ', 1)
        self.assertEqual(run(["bash", "-euo", "pipefail", "-c", script], cwd=folder, env=env), shown)

    def venv_python(self):
        venv = self.tmp / "venv"
        run([sys.executable, "-m", "venv", str(venv)])
        return str(venv / "bin" / "python")

    def pip_install(self, python, project):
        """The README's pip line, with the venv's Python and `project` in it."""
        line, _ = snippet("sh", "pip install")
        args = line.split()
        self.assertEqual(args[:2], ["python3", "-m"])
        args = [python] + args[1:-1] + [str(project)]
        run(args, cwd=ROOT)

    def run_python_snippet(self, python, module):
        code, shown = snippet("python")
        env = dict(os.environ)
        if module:
            env["KORVO_MODULE"] = module
        else:
            env.pop("KORVO_MODULE", None)
        self.assertEqual(run([python, "-c", code], cwd=self.tmp, env=env), shown)


class CHostTest(TempDirTest):
    def test_c_snippet_against_the_build_tree(self):
        shown = self.write_host(self.tmp)
        module_dir = pathlib.Path(MODULE).parent
        run([CC, "-Wall", "-Wextra", "-Werror", "-I", str(ROOT / "include"), "host.c",
             "-L", str(module_dir), f"-Wl,-rpath,{module_dir}", "-lkorvo", "-o", "host"],
            cwd=self.tmp)
        self.assertEqual(run([str(self.tmp / "host")]), shown)


class InstalledHostTest(TempDirTest):
    def test_cmake_and_pkg_config_snippets(self):
        prefix = self.install()
        project = self.tmp / "cmake-host"
        project.mkdir()
        shown = self.write_host(project)
        cmake_lists, _ = snippet("cmake", "find_package")
        (project / "CMakeLists.txt").write_text(cmake_lists)
        run([CMAKE, "-S", str(project), "-B", str(project / "build"),
             f"-DCMAKE_PREFIX_PATH={prefix}", f"-DCMAKE_C_COMPILER={CC}"])
        run([CMAKE, "--build", str(project / "build")])
        self.assertEqual(run([str(project / "build" / "host")]), shown)

        folder = self.tmp / "pkg-config-host"
        folder.mkdir()
        self.run_pkg_config_snippet(prefix, folder)


class PythonTest(TempDirTest):
    def test_pip_install_from_the_tree(self):
        python = self.venv_python()
        self.pip_install(python, ROOT / "bindings" / "python")
        self.run_python_snippet(python, MODULE)

    def test_pip_install_from_an_installation_finds_its_module(self):
        prefix = self.install()
        python = self.venv_python()
        self.pip_install(python, prefix / "share" / "korvo" / "python")
        self.run_python_snippet(python, None)


    def test_python_guide_example(self):
        python = self.venv_python()
        self.pip_install(python, ROOT / "bindings" / "python")
        guide = (ROOT / "docs" / "python.md").read_text(encoding="utf-8")
        found = re.search(r"^```python\n(.*?)^```\n\n```text\n(.*?)^```$", guide, re.M | re.S)
        code, shown = found.groups()
        self.assertEqual(run([python, "-c", code], cwd=self.tmp,
                             env=dict(os.environ, KORVO_MODULE=MODULE)), shown)


class CSharpTest(TempDirTest):
    def test_csharp_snippet(self):
        code, shown = snippet("csharp")
        (self.tmp / "Host.cs").write_text(code)
        run(["mcs", "-warnaserror", "-out:Host.exe", "Host.cs",
             str(ROOT / "bindings" / "csharp" / "Korvo.cs")], cwd=self.tmp)
        env = dict(os.environ, LD_LIBRARY_PATH=str(pathlib.Path(MODULE).parent))
        self.assertEqual(run(["mono", "Host.exe"], cwd=self.tmp, env=env), shown)

    def test_csharp_guide_program(self):
        # docs/csharp.md's whole program, built and run by its own commands.
        guide = ROOT / "docs" / "csharp.md"
        code, shown = snippet("csharp", "static void Main", guide)
        (self.tmp / "Host.cs").write_text(code)
        shutil.copyfile(ROOT / "bindings" / "csharp" / "Korvo.cs", self.tmp / "Korvo.cs")
        script, _ = snippet("sh", "mcs Host.cs", guide)
        script = script.replace(f"{PLACEHOLDER}/lib", str(pathlib.Path(MODULE).parent))
        env = {name: value for name, value in os.environ.items() if name != "LD_LIBRARY_PATH"}
        self.assertEqual(run(["bash", "-euo", "pipefail", "-c", script], cwd=self.tmp, env=env),
                         shown)

        # Without LD_LIBRARY_PATH: the message the guide shows, from the constructor.
        done = subprocess.run(["mono", "Host.exe"], cwd=self.tmp, env=env, capture_output=True,
                              text=True, timeout=600)
        self.assertNotEqual(done.returncode, 0)
        message, _ = snippet("text", "DllNotFoundException", guide)
        message = message.strip().replace("/home/you/host/", f"{self.tmp}/")
        self.assertIn(message, done.stderr)
        self.assertIn("KorvoModule..ctor", done.stderr)


class ArchiveTest(TempDirTest):
    """The archive that `make dist` makes, packed from this build tree, then
    unpacked elsewhere with the packing folder gone."""

    def test_unpacked_archive(self):
        packing = self.tmp / "packing"
        run([CPACK, "--config", str(BUILD / "CPackConfig.cmake"), "-G", "TGZ", "-B", str(packing)])
        [archive] = packing.glob("korvo-*.tar.gz")
        elsewhere = self.tmp / "elsewhere"
        with tarfile.open(archive) as tar:
            names = {name.split("/", 1)[1] for name in tar.getnames() if "/" in name}
            tar.extractall(elsewhere)
        shutil.rmtree(packing)
        for name in ["lib/libkorvo.so", "bin/korvo-shell", "include/korvo/korvo.h",
                     "lib/pkgconfig/korvo.pc", "lib/cmake/Korvo/KorvoConfig.cmake",
                     "share/doc/Korvo/LICENSE", "share/doc/Korvo/README.md",
                     "share/doc/Korvo/README.txt", "share/doc/Korvo/docs/commands.md",
                     "share/doc/Korvo/docs/python.md", "share/doc/Korvo/docs/csharp.md",
                     "share/doc/Korvo/examples/roads.korvo", "share/korvo/python/pyproject.toml",
                     "share/korvo/python/korvo/__init__.py", "share/korvo/csharp/Korvo.cs"]:
            self.assertIn(name, names)
        self.assertNotIn("README.txt", names)
        [prefix] = elsewhere.iterdir()

        folder = self.tmp / "host"
        folder.mkdir()
        self.run_pkg_config_snippet(prefix, folder)

        python = self.venv_python()
        self.pip_install(python, prefix / "share" / "korvo" / "python")
        self.run_python_snippet(python, None)

        session = run([str(prefix / "bin" / "korvo-shell"), str(ROOT / "examples" / "roads.korvo")])
        self.assertTrue(session)


if __name__ == "__main__":
    unittest.main()
