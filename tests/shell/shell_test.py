"""korvo-shell run as a program: golden transcripts and behaviour tests.

Golden cases: every NAME.korvo in this folder is a script with the expected
standard output in NAME.out and, when anything is expected there, standard
error in NAME.err. Comment lines of the form "#: WORD ..." direct the run:

  #: args ARGS...      the shell's arguments (default: the script); {script}
                       is the script file, {module} the module, {lacks_recv}
                       a module without RecvString, {src} this folder, {root}
                       the repository
  #: stdin             feed the script on standard input instead
  #: status N          the expected exit status (default 0)
  #: expect-file NAME  the run writes NAME, which must equal NAME.korvo's
                       sibling CASE.NAME (CASE being the script's stem)

Each case runs in a fresh temporary folder that holds a copy of the script,
with the placeholders filled in, and of the scripts/ folder; {tmp} in
expected texts names that folder.

The shell, the module and the stand-in come from the environment variables
KORVO_SHELL, KORVO_MODULE and KORVO_LACKS_RECV (ctest sets them).
"""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
SHELL = os.environ.get("KORVO_SHELL", "korvo-shell")
MODULE = os.environ.get("KORVO_MODULE", "")
LACKS_RECV = os.environ.get("KORVO_LACKS_RECV", "")

# Cases that need the path search to answer (all others must pass with any
# GETWAY, even one that always answers NOWAY).
NEEDS_WAY = {"dot_way", "example_way"}


def run_shell(args, stdin=b"", cwd=None, env=None, timeout=60):
    """Runs the shell; returns (status, stdout bytes, stderr bytes)."""
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    done = subprocess.run([SHELL, *args], input=stdin, capture_output=True, cwd=cwd,
                          env=full_env, timeout=timeout)
    return done.returncode, done.stdout, done.stderr


def module_args():
    return ["--module", MODULE] if MODULE else []


class GoldenCase:
    """One NAME.korvo with its directives and expected texts."""

    def __init__(self, path):
        self.path = path
        self.name = path.stem
        self.text = path.read_bytes()
        self.args = None
        self.stdin = False
        self.status = 0
        self.files = []
        for line in self.text.decode("utf-8", "replace").splitlines():
            match = re.match(r"#: (\S+) ?(.*)$", line)
            if not match:
                continue
            word, rest = match.groups()
            if word == "args":
                self.args = rest
            elif word == "stdin":
                self.stdin = True
            elif word == "status":
                self.status = int(rest)
            elif word == "expect-file":
                self.files.append(rest.strip())
            else:
                raise ValueError(f"{path}: unknown directive {word}")

    def places(self, tmp):
        return {"{script}": f"{self.name}.korvo", "{module}": MODULE, "{lacks_recv}": LACKS_RECV,
                "{src}": str(HERE), "{root}": str(HERE.parents[1]), "{tmp}": str(tmp)}

    @staticmethod
    def fill(data, places):
        for key, value in places.items():
            data = data.replace(key.encode(), value.encode())
        return data

    def expected(self, suffix, places):
        path = self.path.with_suffix(suffix)
        return self.fill(path.read_bytes(), places) if path.exists() else b""


class GoldenTest(unittest.TestCase):
    """Every golden case but those that need the path search."""

    selected = staticmethod(lambda name: name not in NEEDS_WAY)

    def test_golden_cases(self):
        cases = [p for p in sorted(HERE.glob("*.korvo")) if self.selected(p.stem)]
        self.assertTrue(cases, "no golden cases found")
        for path in cases:
            case = GoldenCase(path)
            with self.subTest(case=case.name), tempfile.TemporaryDirectory() as tmp:
                self.run_case(case, pathlib.Path(tmp))

    def run_case(self, case, tmp):
        places = case.places(tmp)
        script = case.fill(case.text, places)
        (tmp / f"{case.name}.korvo").write_bytes(script)
        shutil.copytree(HERE / "scripts", tmp / "scripts")
        if case.args is not None:
            args = [case.fill(a.encode(), places).decode() for a in shlex.split(case.args)]
        else:
            args = [] if case.stdin else [f"{case.name}.korvo"]
        if not any(a == "--module" or a.startswith("--module=") for a in args):
            args = module_args() + args
        status, out, err = run_shell(args, stdin=script if case.stdin else b"", cwd=tmp)
        self.assertEqual(out, case.expected(".out", places), f"{case.name}: standard output")
        self.assertEqual(err, case.expected(".err", places), f"{case.name}: standard error")
        self.assertEqual(status, case.status, f"{case.name}: exit status")
        for name in case.files:
            expected = case.fill((HERE / f"{case.name}.{name}").read_bytes(), places)
            written = tmp / name
            self.assertTrue(written.exists(), f"{case.name}: {name} was not written")
            self.assertEqual(written.read_bytes(), expected, f"{case.name}: {name}")


class ExitStatusTest(unittest.TestCase):
    """Exit statuses and messages of runs that cannot go on."""

    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tmp)
        self.script = self.tmp / "ok.korvo"
        self.script.write_bytes(b"HELP\n")

    def test_runs_that_fail(self):
        cases = [
            # (name, arguments, status, text standard error must hold)
            ("module missing", ["--module", str(self.tmp / "none.so"), str(self.script)], 1,
             "cannot load module '" + str(self.tmp / "none.so") + "'"),
            ("module not a library", ["--module", str(self.script), str(self.script)], 1,
             "cannot load module"),
            ("export missing", ["--module", LACKS_RECV, str(self.script)], 1,
             "lacks the export RecvString"),
            ("script missing", module_args() + [str(self.tmp / "none.korvo")], 1,
             "cannot read '" + str(self.tmp / "none.korvo") + "': No such file or directory"),
            ("script is a folder", module_args() + [str(self.tmp)], 1,
             "cannot read '" + str(self.tmp) + "': Is a directory"),
            ("second script missing", module_args() + [str(self.script), "none.korvo"], 1,
             "cannot read 'none.korvo'"),
            ("unknown option", module_args() + ["--colour"], 2, "unknown option '--colour'"),
            ("option without its value", module_args() + ["--encoding"], 2,
             "option --encoding needs a value"),
            ("unknown encoding", module_args() + ["--encoding", "koi8"], 2,
             "unknown encoding 'koi8'"),
        ]
        for name, args, status, message in cases:
            with self.subTest(name):
                got, out, err = run_shell(args, cwd=self.tmp)
                self.assertEqual(got, status, err)
                self.assertIn(message.encode(), err)
                self.assertTrue(err.startswith(b"korvo-shell: "), err)

    def test_scripts_before_a_failing_one_have_run(self):
        status, out, err = run_shell(module_args() + [str(self.script), "none.korvo"],
                                     cwd=self.tmp)
        self.assertEqual(status, 1)
        self.assertEqual(out, b"FUNCTIONS:new\n")

    def test_help_and_version_succeed(self):
        for option, text in (("--help", b"usage: korvo-shell"), ("--version", b"korvo-shell ")):
            with self.subTest(option):
                status, out, err = run_shell([option])
                self.assertEqual(status, 0)
                self.assertTrue(out.startswith(text), out)
                self.assertEqual(err, b"")


class ScriptErrorTest(unittest.TestCase):
    """Each error in a script: its message, with the line, and the end of the run."""

    CASES = [
        # (name, the line that fails, text standard error must hold)
        ("unknown dot-command", ".frobnicate", "unknown command '.frobnicate'"),
        ("too many words", ".dump a b", "usage: .dump [FILE]"),
        ("missing word", ".read", "usage: .read FILE"),
        ("unclosed quote", '.dot "g.dot', ".dot: a quoted word is not closed"),
        ("help for nothing", ".help frob", ".help: no command 'frob'"),
        ("dot without a file", ".dot --way A B",
         ".dot: no file named; usage: .dot FILE [--way START GOAL] [--around UNIT [--depth K]]"),
        ("way without its values", ".dot g.dot --way A", ".dot: --way needs a start and a goal value"),
        ("around without a unit", ".dot g.dot --around x", ".dot: --around needs a unit number"),
        ("depth alone", ".dot g.dot --depth 2", ".dot: --depth goes with --around or --way"),
        ("around a unit no element names", ".dot g.dot --around 9",
         ".dot: no link or marker names unit 9"),
        ("bail without on or off", ".bail maybe", "usage: .bail on|off"),
        ("import of a missing file", ".import none.csv", ".import: cannot read 'none.csv'"),
        ("open of a missing file", ".open none.korvo", ".open: cannot read 'none.korvo'"),
        ("way value no marker has", ".dot g.dot --way A Z", ".dot: no marker has the value 'Z'"),
        ("bad escape", ".send NET(1,-,%G1,-,2)", ".send: '%' at byte 9 is not followed by two hex"),
        ("zero byte escape", ".send NET(1,-,%00,-,2)", ".send: %00: a command cannot hold a zero byte"),
        ("zero byte in a line", "NET(1,-,a\0b,-,2)", "the command holds a zero byte"),
        ("unwritable dump", ".dump no/such/folder/g.korvo",
         ".dump: cannot write 'no/such/folder/g.korvo': No such file or directory"),
        ("unwritable dot", ".dot no/such/folder/g.dot",
         ".dot: cannot write 'no/such/folder/g.dot': No such file or directory"),
    ]

    def test_errors_are_reported_with_their_line(self):
        # The run goes on after the error, or with --bail stops there; the
        # status is 1 either way.
        for name, line, message in self.CASES:
            for bail in (False, True):
                with self.subTest(name, bail=bail), tempfile.TemporaryDirectory() as tmp:
                    script = b"new\nMARKER(1,-,m,-,A)\n# a comment\n" + line.encode() + b"\nHELP\n"
                    pathlib.Path(tmp, "s.korvo").write_bytes(script)
                    args = module_args() + (["--bail"] if bail else []) + ["s.korvo"]
                    status, out, err = run_shell(args, cwd=tmp)
                    self.assertEqual(status, 1, err)
                    self.assertTrue(err.startswith(b"korvo-shell: s.korvo:4: " + message.encode()),
                                    err)
                    self.assertEqual(err.count(b"\n"), 1, err)
                    self.assertEqual(out, b"" if bail else b"FUNCTIONS:new\n")

    def test_no_active_graph(self):
        for line in (".dump", ".dot g.dot", ".svg g.svg"):
            with self.subTest(line), tempfile.TemporaryDirectory() as tmp:
                status, out, err = run_shell(module_args(), stdin=line.encode() + b"\n", cwd=tmp)
                self.assertEqual(status, 1)
                self.assertIn(b"there is no active graph (send new first)", err)
                self.assertEqual(list(pathlib.Path(tmp).iterdir()), [])


def quote(text):
    """The quoted form in which commands take any text (bytes)."""
    return b'"' + text.replace(b"\\", b"\\\\").replace(b'"', b'\\"') + b'"'


class DumpRoundTripTest(unittest.TestCase):
    """.dump, then the dump read into a fresh module: every query answers the same."""

    UNITS = [-3, 0, 1, 2, 3, 4, 7]
    LABELS = [b"road", b"", b'a"b', b"back\\slash", b"a,b)", b" blank ", b"100%", b"two\nlines",
              b"cr\rin", b"\xd0\xb4\xd0\xbe", b"\xe4\xee"]
    VALUES = [b"A", b"B", b"", b'say "hi"', b"x)y", b"two\nlines", b"\xff\xfe"]

    def build_script(self):
        lines = [b"new", b"NET(1,-,old,>,2)", b"new", b"getNewUnitNumber"]
        ends = [(b"-", b"-"), (b"<", b"-"), (b"-", b">"), (b"<", b">")]
        for i, label in enumerate(self.LABELS):
            first, second = ends[i % 4]
            u, v = self.UNITS[i % len(self.UNITS)], self.UNITS[(i * 3 + 1) % len(self.UNITS)]
            lines.append(b"NET(%d,%s,%s,%s,%d)" % (u, first, quote(label), second, v))
        lines += [b"NET(2,-,road,>,2)", b"NET(1,-,road,>,2)", b"NET(1,-,road,>,2)"]
        for i, value in enumerate(self.VALUES):
            first, second = ends[(i + 1) % 4]
            label = self.LABELS[i % len(self.LABELS)]
            lines.append(b"MARKER(%d,%s,%s,%s,%s)" % (self.UNITS[i % len(self.UNITS)], first,
                                                       quote(label), second, quote(value)))
        return b"".join(self.script_line(line) + b"\n" for line in lines)

    @staticmethod
    def script_line(command):
        """A plain line, or the .send form for a command holding a line break."""
        if b"\n" not in command and b"\r" not in command:
            return command
        return b".send " + command.replace(b"%", b"%25").replace(b"\n", b"%0A").replace(
            b"\r", b"%0D")

    def battery(self):
        """Queries over every unit, label and value, and ways between values."""
        queries = [b"GETNET(,,,,)", b"GETMARKER(,,,,)", b"GETNET(,<,,,)", b"GETNET(,-,,>,)",
                   b"GETMARKER(,<,,,)", b"GETMARKER(,,,>,)"]
        for unit in self.UNITS:
            queries += [b"GETNET(%d,,,,)" % unit, b"GETNET(,,,,%d)" % unit,
                        b"GETNET(%d,-,,>,)" % unit, b"GETMARKER(%d,,,,)" % unit]
        for label in self.LABELS:
            queries += [b"GETNET(,," + quote(label) + b",,)", b"GETMARKER(,," + quote(label) + b",,)"]
        for value in self.VALUES:
            queries.append(b"GETMARKER(,,,," + quote(value) + b")")
            for goal in self.VALUES:
                queries.append(b"GETWAY(" + quote(value) + b"," + quote(goal) + b")")
        # HELP first, so that both runs start the battery from the same reply.
        return b"HELP\n" + b"".join(self.script_line(q) + b"\n" for q in queries)

    def test_dump_read_back_answers_the_same(self):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            (tmp / "build.korvo").write_bytes(self.build_script() + b".dump dump.korvo\n")
            (tmp / "battery.korvo").write_bytes(self.battery())
            (tmp / "reread.korvo").write_bytes(b".read dump.korvo\n.dump again.korvo\n")
            status, original, err = run_shell(module_args() + ["--raw", "build.korvo", "battery.korvo"],
                                              cwd=tmp)
            self.assertEqual(status, 0, err)
            original = original[original.index(b"FUNCTIONS:new\n"):]
            dump = (tmp / "dump.korvo").read_bytes()
            self.assertTrue(dump.startswith(b"# korvo-shell dump of graph 2: 14 links, 7 markers\nnew\n"),
                            dump)
            self.assertIn(b".send NET(", dump, "a line break needs the .send form")

            for args in (["--raw", "dump.korvo", "battery.korvo"],
                         ["--raw", "reread.korvo", "battery.korvo"]):
                with self.subTest(args=args):
                    status, answers, err = run_shell(module_args() + args, cwd=tmp)
                    self.assertEqual(status, 0, err)
                    self.assertEqual(answers, original)
            again = (tmp / "again.korvo").read_bytes()
            self.assertEqual(again.replace(b"graph 1:", b"graph 2:", 1), dump)

    def test_dump_to_standard_output(self):
        script = b"new\nNET(1,<,road,-,2)\nMARKER(2,-,m,-,v)\n.dump\n"
        status, out, err = run_shell(module_args(), stdin=script)
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, b'# korvo-shell dump of graph 1: 1 link, 1 marker\nnew\n'
                              b'NET(1,<,"road",-,2)\nMARKER(2,-,"m",-,"v")\n')


def cp1251_text(data):
    """Windows-1251 bytes as text, the unused byte 0x98 as U+0098."""
    return "".join("\x98" if b == 0x98 else bytes([b]).decode("cp1251") for b in data)


class EncodingTest(unittest.TestCase):
    """--encoding cp1251 on every byte above 127, both ways."""

    HIGH = bytes(range(0x80, 0x100))

    def test_module_bytes_shown_as_utf8(self):
        script = b'new\n.send MARKER(1,-,m,-,"' + b"".join(b"%%%02X" % b for b in self.HIGH) + \
                 b'")\nGETMARKER(1,-,m,-,)\n'
        status, out, err = run_shell(module_args() + ["--encoding", "cp1251", "-"], stdin=script)
        self.assertEqual((status, err), (0, b""))
        expected = '1\n  "' + cp1251_text(self.HIGH) + '"\n'
        self.assertEqual(out.decode("utf-8"), expected)

    def test_utf8_input_reaches_the_module_as_cp1251(self):
        text = cp1251_text(self.HIGH).replace('"', "")
        script = f'new\nMARKER(1,-,m,-,"{text}")\nGETMARKER(,,,,"{text}")\n' \
                 f'.send GETMARKER(,,,,"' + "".join("%%%02X" % b for b in self.HIGH) + '")\n'
        status, out, err = run_shell(module_args() + ["--encoding", "cp1251", "-"],
                                     stdin=script.encode("utf-8"))
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out, b'1\n  1,-,"m",-\n' * 2)

    def test_dump_round_trip_in_cp1251(self):
        with tempfile.TemporaryDirectory() as tmp:
            text = cp1251_text(self.HIGH)
            script = f'new\nNET(1,-,"{text}",>,2)\n.dump d.korvo\n'.encode("utf-8")
            status, _, err = run_shell(module_args() + ["--encoding", "cp1251", "-"], stdin=script,
                                       cwd=tmp)
            self.assertEqual((status, err), (0, b""))
            dump = pathlib.Path(tmp, "d.korvo").read_bytes().decode("utf-8")
            self.assertIn(f'NET(1,-,"{text}",>,2)', dump)
            status, out, err = run_shell(module_args() + ["--raw", "d.korvo", "-"],
                                         stdin=b"GETNET(,,,,)\n", cwd=tmp)
            self.assertEqual(status, 0, err)
            # Read without --encoding, the dump's UTF-8 goes in as it stands.
            self.assertEqual(out, b'1\n1,-,"' + text.encode("utf-8") + b'",>,2\n')

    def test_text_that_has_no_cp1251_form(self):
        for name, line, message in (
                ("not UTF-8", b"NET(1,-,\xff,-,2)", b"the text is not valid UTF-8 (byte 9)"),
                ("not in cp1251", "NET(1,-,中,-,2)".encode(), b"the character at byte 9 has no Windows-1251 form")):
            with self.subTest(name):
                status, out, err = run_shell(module_args() + ["--encoding", "cp1251", "-"],
                                             stdin=b"new\n" + line + b"\nGETNET(,,,,)\n")
                self.assertEqual(status, 1)
                self.assertIn(b"<stdin>:2: the command was not sent: " + message, err)
                self.assertEqual(out, b"0\n", "the run goes on")


@unittest.skipIf(shutil.which("dot") is None, "Graphviz's dot is not installed")
class SvgTest(unittest.TestCase):
    """.svg runs Graphviz's dot with an argument array."""

    GRAPH = b"new\nNET(1,-,road,>,2)\nMARKER(1,-,m,-,A)\n"

    def run_in(self, tmp, lines, env=None):
        return run_shell(module_args(), stdin=self.GRAPH + lines, cwd=tmp, env=env)

    def test_renders_svg(self):
        with tempfile.TemporaryDirectory() as tmp:
            status, out, err = self.run_in(tmp, b".svg graph.svg\n")
            self.assertEqual((status, err), (0, b""))
            svg = pathlib.Path(tmp, "graph.svg").read_text()
            self.assertIn("<svg", svg)
            self.assertIn(">road</text>", svg)
            self.assertIn(">m: A</text>", svg)

    def test_file_names_are_never_commands(self):
        names = ["x.svg; touch pwned", "$(touch pwned).svg", "`touch pwned`.svg", "-Tpng.svg",
                 "a b|touch pwned"]
        with tempfile.TemporaryDirectory() as tmp:
            lines = b"".join(b'.svg "' + n.encode() + b'"\n' for n in names)
            status, out, err = self.run_in(tmp, lines)
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(sorted(os.listdir(tmp)), sorted(names))
            for name in names:
                self.assertIn("<svg", pathlib.Path(tmp, name).read_text())

    def test_dot_missing_or_failing(self):
        for program, message in (("/nonexistent/dot", b".svg: cannot run '/nonexistent/dot'"),
                                 ("false", b".svg: false failed with exit status 1")):
            with self.subTest(program), tempfile.TemporaryDirectory() as tmp:
                status, out, err = self.run_in(tmp, b".svg g.svg\nHELP\n", env={"KORVO_DOT": program})
                self.assertEqual(status, 1)
                self.assertIn(message, err)
                self.assertEqual(out, b"FUNCTIONS:new\n", "the run goes on")


class DrawingTest(unittest.TestCase):
    """What .dot draws: the whole graph, a neighbourhood, a way on a large
    graph, and the refusal above the limit of 500 units."""

    @staticmethod
    def chain(units):
        """Units 1..units in a row, each link leading to the next; markers S on
        1 and T on the last."""
        lines = ["new"] + [f"NET({i},-,e,>,{i + 1})" for i in range(1, units)]
        lines += ["MARKER(1,-,m,-,S)", f"MARKER({units},-,m,-,T)", "MARKER(3,-,m,-,M)"]
        return "\n".join(lines) + "\n"

    @staticmethod
    def drawn_units(dot):
        return sorted(int(u) for u in re.findall(r'^  "(-?\d+)" \[label', dot, re.M))

    def test_parts_and_the_limit(self):
        cases = [
            # (name, units, the .dot line, status, units drawn or None, standard error holds)
            ("whole small graph", 10, ".dot g.dot", 0, list(range(1, 11)), ""),
            ("around, depth 1", 10, ".dot g.dot --around 5", 0, [4, 5, 6], ""),
            ("around, depth 2", 10, ".dot g.dot --around 5 --depth 2", 0, [3, 4, 5, 6, 7], ""),
            ("around, depth 0", 10, ".dot g.dot --around 1 --depth 0", 0, [1], ""),
            ("at the limit", 500, ".dot g.dot", 0, list(range(1, 501)), ""),
            ("above the limit", 501, ".dot g.dot", 1, None,
             ".dot: the graph has 501 units, more than the 500 a drawing can show; draw a part: "
             "--around UNIT [--depth K] or --way START GOAL"),
            ("around on a large graph", 2000, ".dot g.dot --around 1000 --depth 3", 0,
             list(range(997, 1004)), ""),
            ("neighbourhood too large", 2000, ".dot g.dot --around 1000 --depth 300", 1, None,
             "the neighbourhood of unit 1000 has 601 units, more than the 500 a drawing can show; "
             "draw a part: --around UNIT [--depth K] with a smaller depth"),
            ("way on a large graph", 600, ".dot g.dot --way M 4", 1, None,
             ".dot: no marker has the value '4'"),
            ("way on a small graph", 20, ".dot g.dot --way S M", 0, list(range(1, 21)), ""),
        ]
        for name, units, line, status, drawn, message in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                script = (self.chain(units) + line + "\n").encode()
                got, out, err = run_shell(module_args(), stdin=script, cwd=tmp)
                self.assertEqual(got, status, err)
                self.assertIn(message.encode(), err)
                written = pathlib.Path(tmp, "g.dot")
                self.assertEqual(written.exists(), drawn is not None)
                if drawn is not None:
                    self.assertEqual(self.drawn_units(written.read_text()), drawn)

    @classmethod
    def dense(cls, units, links, among=(1, 2)):
        """The chain of `units` units, then more links back and forth between
        the units `among` up to `links` links in all."""
        first, last = among
        extra = [f"NET({first + i % (last - first + 1)},-,d,>,{last - i % (last - first + 1)})"
                 for i in range(links - (units - 1))]
        return cls.chain(units) + "\n".join(extra) + "\n"

    def test_the_limit_counts_links(self):
        cases = [
            # (name, script, the .dot line, status, units drawn or None, standard error)
            ("links at the limit", self.dense(40, 3000), ".dot g.dot", 0, list(range(1, 41)), b""),
            ("links above the limit", self.dense(40, 3001), ".dot g.dot", 1, None,
             b"korvo-shell: <stdin>:3006: .dot: the graph has 3001 links among 40 units, more than "
             b"the 3000 links a drawing can show within a second; draw a part: --around UNIT "
             b"[--depth K] or --way START GOAL\n"),
            ("a dense neighbourhood", self.dense(40, 3100, among=(20, 30)),
             ".dot g.dot --around 25 --depth 5", 1, None,
             b".dot: the neighbourhood of unit 25 has 3071 links among 11 units, more than the "
             b"3000 links a drawing can show within a second; draw a part: --around UNIT "
             b"[--depth K] with a smaller depth\n"),
            ("a sparse neighbourhood of a dense graph", self.dense(40, 3100, among=(20, 30)),
             ".dot g.dot --around 5", 0, [4, 5, 6], b""),
            ("the way on a dense graph", self.dense(400, 3100, among=(200, 400)),
             ".dot g.dot --way S M", 0, [1, 2, 3, 4],
             b"korvo-shell: <stdin>:3105: .dot: the graph has 3100 links among 400 units; drawn: "
             b"the way and its neighbours (4 units)\n"),
        ]
        for name, script, line, status, drawn, message in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                got, out, err = run_shell(module_args(), stdin=(script + line + "\n").encode(),
                                          cwd=tmp)
                self.assertEqual(got, status, err)
                self.assertIn(message, err)
                written = pathlib.Path(tmp, "g.dot")
                self.assertEqual(written.exists(), drawn is not None)
                if drawn is not None:
                    self.assertEqual(self.drawn_units(written.read_text()), drawn)

    def test_way_and_its_neighbours_on_a_large_graph(self):
        with tempfile.TemporaryDirectory() as tmp:
            script = self.chain(600) + "NET(2,-,side,-,900)\n.dot g.dot --way S M\n"
            status, out, err = run_shell(module_args(), stdin=script.encode(), cwd=tmp)
            self.assertEqual(status, 0, err)
            self.assertEqual(err, b"korvo-shell: <stdin>:605: .dot: the graph has 601 units; "
                                  b"drawn: the way and its neighbours (5 units)\n")
            dot = pathlib.Path(tmp, "g.dot").read_text()
            self.assertEqual(self.drawn_units(dot), [1, 2, 3, 4, 900])
            self.assertIn('label="way from S to M: 1, 2, 3"', dot)

    def test_large_drawings_ask_for_a_force_directed_layout(self):
        with tempfile.TemporaryDirectory() as tmp:
            # The layered layout's time grows steeply with the links: a few
            # units with many links are spread by sfdp too.
            script = (self.dense(100, 260, among=(1, 10)) + ".dot big.dot\n"
                      ".dot small.dot --around 50\n.dot dense.dot --around 5 --depth 3\n")
            status, out, err = run_shell(module_args(), stdin=script.encode(), cwd=tmp)
            self.assertEqual((status, err), (0, b""))
            self.assertIn("layout=sfdp", pathlib.Path(tmp, "big.dot").read_text())
            self.assertNotIn("layout=", pathlib.Path(tmp, "small.dot").read_text())
            self.assertIn("layout=sfdp", pathlib.Path(tmp, "dense.dot").read_text())


class TimerTest(unittest.TestCase):
    """.timer on prints the time of each command after its answer."""

    def test_timer(self):
        script = b"new\n.timer on\ngetActivNumber\n.timer off\ngetActivNumber\n"
        status, out, err = run_shell(module_args(), stdin=script)
        self.assertEqual((status, err), (0, b""))
        # .timer on is timed itself, .timer off is not.
        self.assertRegex(out.decode(), r"^time: \d+\.\d{6} s\n1\ntime: \d+\.\d{6} s\n1\n$")

    def test_init_file_then_the_input(self):
        with tempfile.TemporaryDirectory() as tmp:
            pathlib.Path(tmp, "init.korvo").write_bytes(b"new\nNET(1,-,a,>,2)\n")
            status, out, err = run_shell(module_args() + ["-init", "init.korvo"],
                                         stdin=b"GETNET(,,,,)\n", cwd=tmp)
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(out, b'1\n  1,-,"a",>,2\n')


class HelpTest(unittest.TestCase):
    """.help: every line within 100 columns, and names in any case."""

    def help(self, *names):
        script = "".join(f".help {name}\n" for name in names).encode()
        status, out, err = run_shell(module_args(), stdin=script)
        self.assertEqual((status, err), (0, b""), names)
        return out.decode()

    def test_every_help_line_fits_in_100_columns(self):
        listing = self.help("")
        # The names as the listing shows them: ".read FILE" and "GETNET(first unit, ...".
        names = [re.match(r"  ([.\w:]+)", line).group(1) for line in listing.splitlines()
                 if re.match(r"  [.A-Za-z]", line)]
        self.assertIn(".import", names)
        self.assertIn("GETWAY", names)
        for name in ["", *names]:
            with self.subTest(name):
                for line in self.help(name).splitlines():
                    self.assertLessEqual(len(line), 100, line)

    def test_names_in_any_case(self):
        cases = [
            # (name as typed, the name it means)
            ("net", "NET"), ("GetWay(", "GETWAY"), ("help:new", "HELP:new"),
            (".READ", ".read"), ("Dump", ".dump"),
        ]
        for typed, meant in cases:
            with self.subTest(typed):
                out = self.help(typed)
                self.assertTrue(out.startswith(self.help(meant)), out)
        # A module word in another case gets one line more: how to type it.
        self.assertTrue(self.help("net").endswith("The module takes it only as NET, not as net.\n"))
        # An exact name comes first: .help help is the shell's own.
        self.assertTrue(self.help("help").startswith("usage: .help"))
        self.assertTrue(self.help("HELP").startswith("HELP\n"))


def big_script(markers=15000, queries=20000):
    """A script that runs for about a second: queries that scan many markers."""
    lines = ["new"] + [f"MARKER({i},-,m,-,v{i})" for i in range(markers)]
    lines += ["GETMARKER(,,,,none)"] * queries
    return ("\n".join(lines) + "\n").encode()


def many_links(links):
    """A script that builds a chain of `links` links."""
    return ("new\n" + "".join(f"NET({i},-,e,>,{i + 1})\n" for i in range(1, links + 1))).encode()


def line_editing():
    try:
        status, out, _ = run_shell(["--version"])
    except OSError:  # no Linux shell, as when only the Windows tests run
        return False
    return b"line editing: libedit" in out


def tracing_works():
    """strace is there and may trace (a container may forbid ptrace)."""
    if shutil.which("strace") is None:
        return False
    return subprocess.run(["strace", "-o", os.devnull, "true"], capture_output=True).returncode == 0


# The prompt as tmux shows it: a captured screen drops trailing blanks.
PROMPT = "korvo>"


class TmuxPane:
    """A terminal driven through a tmux server of the test's own, with the
    shell in its pane."""

    # Seconds for the first prompt to show.
    startup_timeout = 20

    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tmp)
        # A server of each test's own, so that no test meets another's.
        self.socket = f"korvo-shell-test-{os.getpid()}-{self.tmp.name}"
        config = self.tmp / "tmux.conf"
        # TERM pinned to a terminal description that every Debian machine
        # has, whatever the outer TERM (CI has none) or tmux's own default.
        config.write_text("set -g remain-on-exit on\nset -g history-limit 5000\n"
                          "set -g default-terminal screen\n")
        self.tmux_base = ["tmux", "-L", self.socket, "-f", str(config)]
        self.addCleanup(self.stop_server)

    def stop_server(self):
        # kill-server leaves the socket file behind: taken away too, so that
        # runs do not pile them up in the shared socket folder.
        where = subprocess.run(self.tmux_base + ["display-message", "-p", "-t", "korvo",
                                                 "#{socket_path}"], capture_output=True, text=True)
        subprocess.run(self.tmux_base + ["kill-server"], capture_output=True)
        if where.returncode == 0 and where.stdout.strip():
            pathlib.Path(where.stdout.strip()).unlink(missing_ok=True)

    def tmux(self, *args):
        done = subprocess.run(self.tmux_base + list(args), capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, f"tmux {' '.join(args)}: {done.stderr}")
        return done.stdout

    def new_session(self, command):
        """Runs the sh command line `command` in the pane."""
        self.tmux("new-session", "-d", "-s", "korvo", "-x", "200", "-y", "60", "-c", str(self.tmp),
                  "sh -c " + shlex.quote(command))

    def shell_command(self, wrapper=(), env=()):
        """The shell's command line, behind `wrapper` (a command that runs it).
        HOME is the test's folder, so that the history file is the test's."""
        return " ".join(shlex.quote(a) for a in ["env", f"HOME={self.tmp}", *env, *wrapper, SHELL]
                        + module_args())

    def start(self, wrapper=(), env=()):
        """Starts the shell in the pane and waits for its first prompt."""
        # The exit status is printed by a wrapping sh: tmux's own record of
        # it is not always filled in when the pane's program ends.
        # The sh survives a Ctrl-C meant for the shell (a trap, unlike an
        # ignored signal, is not passed on to the programs it runs).
        self.new_session("trap : INT; " + self.shell_command(wrapper, env) +
                         '; echo "[exit status $?]"')
        self.wait_for(PROMPT, timeout=self.startup_timeout)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-S", "-", "-t", "korvo")

    def wait_for(self, text, count=1, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.screen()
            if screen.count(text) >= count:
                return screen
            time.sleep(0.05)
        self.fail(f"{text!r} (x{count}) never appeared on the screen:\n{self.screen()}")

    def enter_line(self, text):
        """Types `text` and Enter, without waiting for an answer."""
        self.tmux("send-keys", "-t", "korvo", "-l", text)
        self.tmux("send-keys", "-t", "korvo", "Enter")

    def type_line(self, text, then_prompts):
        self.enter_line(text)
        return self.wait_for(PROMPT, then_prompts)

    def wait_for_match(self, pattern, timeout=20):
        """The first match of `pattern` once the screen has one."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = re.search(pattern, self.screen())
            if found:
                return found
            time.sleep(0.05)
        self.fail(f"{pattern!r} never matched the screen:\n{self.screen()}")

    def exit_status(self, timeout=20):
        # The whole line, digits and bracket: a screen caught halfway through
        # it would otherwise give a cut-off number.
        return int(self.wait_for_match(r"\[exit status (\d+)\]", timeout).group(1))


@unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
class InteractiveTest(TmuxPane, unittest.TestCase):
    """A session on a terminal, driven through a tmux server of the test's own."""

    def test_session(self):
        (self.tmp / "big.korvo").write_bytes(big_script(markers=100, queries=100))
        self.start()
        screen = self.screen()
        self.assertIn("korvo-shell ", screen)
        self.assertIn(".help lists the commands; Ctrl-C stops a command", screen)
        prompts = 1
        for line in ["new", "NET(1,-,road,>,2)", "GETNET(1,,,,)", "HELP", "help", ".dump a b",
                     "getActivNumber", "GETNET(1,-)", "GETWAY(A,B)", ".help", ".read big.korvo"]:
            prompts += 1
            screen = self.type_line(line, prompts)
        self.assertIn('korvo> GETNET(1,,,,)\n1\n  -,"road",>,2\nkorvo> ', screen)
        self.assertIn("korvo> HELP\nFUNCTIONS:new\n", screen)
        self.assertIn("korvo> help\nkorvo-shell: the module ignores this: 'help' is not a command "
                      "word (did you mean HELP?)\n", screen)
        self.assertIn("korvo> .dump a b\nkorvo-shell: usage: .dump [FILE]\nkorvo> getActivNumber\n1\n",
                      screen)
        self.assertIn("korvo> GETNET(1,-)\nkorvo-shell: the module ignores this: no ',' after the "
                      "first end field (GETNET(", screen)
        self.assertIn("korvo> GETWAY(A,B)\nkorvo-shell: no marker has the value 'A'; GETWAY gives "
                      "no answer\n", screen)
        self.assertIn("  .read FILE ", screen)
        self.assertRegex(screen, r"big\.korvo: 201 commands in [0-9.]+ s \([0-9-]+ commands/s\)")
        self.type_line(".quit", prompts)
        self.assertEqual(self.exit_status(), 0)

    @unittest.skipUnless(line_editing(), "korvo-shell was built without libedit")
    def test_line_editing_and_history(self):
        self.start()
        self.type_line("new", 2)
        self.type_line("getNewUnitNumber", 3)
        self.tmux("send-keys", "-t", "korvo", "Up", "Enter")
        screen = self.wait_for(PROMPT, 4)
        self.assertIn("korvo> getNewUnitNumber\n1\nkorvo> getNewUnitNumber\n2\n", screen)
        # Typed without its first letter and with a wrong last one, then
        # mended at both ends before Enter.
        self.tmux("send-keys", "-t", "korvo", "-l", "etActivNumbex")
        self.tmux("send-keys", "-t", "korvo", "C-a", "g", "C-e", "BSpace", "r", "Enter")
        screen = self.wait_for(PROMPT, 5)
        self.assertIn("korvo> getActivNumber\n1\n", screen)
        # Tab completes command words at the start of a line.
        self.tmux("send-keys", "-t", "korvo", "-l", "getNewU")
        self.tmux("send-keys", "-t", "korvo", "Tab", "Enter")
        screen = self.wait_for(PROMPT, 6)
        self.assertIn("korvo> getNewUnitNumber\n3\n", screen)

    @unittest.skipUnless(line_editing(), "korvo-shell was built without libedit")
    @unittest.skipUnless(tracing_works(), "strace is missing or may not trace here")
    def test_keys_sent_as_the_prompt_shows(self):
        # Every ioctl held up by a tenth of a second, so that the shell's
        # terminal mode changes lag far behind its output. Keys sent as soon
        # as the prompt shows must still meet the line editor, not the
        # kernel's line discipline (which would echo them a second time,
        # show Up as ^[[A, and take BackSpace and Ctrl-D for itself).
        # LeakSanitizer cannot work under a tracer; the other tests check
        # for leaks.
        asan_options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        self.start(wrapper=["env", f"ASAN_OPTIONS={asan_options}", "strace", "-f", "-o", os.devnull,
                            "-e", "trace=ioctl", "-e", "inject=ioctl:delay_enter=100000"])
        self.type_line("new", 2)
        self.type_line("getNewUnitNumber", 3)
        self.tmux("send-keys", "-t", "korvo", "Up", "Enter")
        self.wait_for(PROMPT, 4)
        self.tmux("send-keys", "-t", "korvo", "-l", "getActivNumbex")
        self.tmux("send-keys", "-t", "korvo", "BSpace", "r", "Enter")
        screen = self.wait_for(PROMPT, 5)
        self.assertIn("korvo> new\nkorvo> getNewUnitNumber\n1\nkorvo> getNewUnitNumber\n2\n"
                      "korvo> getActivNumber\n1\nkorvo>", screen)
        self.tmux("send-keys", "-t", "korvo", "C-d")
        self.assertEqual(self.exit_status(timeout=60), 0)

    def test_output_to_a_pipe_leaves_the_terminal_as_it_was(self):
        # Standard output not a terminal: libedit does not edit, the kernel
        # echoes the typed lines, and the terminal keeps its modes after the
        # run. The echo and the shell's output may come in either order.
        self.new_session(self.shell_command() + ' | cat; echo "[modes $(stty -a)]"')
        for keys in (["-l", "new"], ["Enter"], ["-l", "getNewUnitNumber"], ["Enter"], ["C-d"]):
            self.tmux("send-keys", "-t", "korvo", *keys)
        found = self.wait_for_match(r"\[modes ([^\]]*)\]")
        screen = found.string
        self.assertIn("getNewUnitNumber", screen)
        # Keys typed before the shell started are echoed before its prompts,
        # so the answer may follow a prompt on its line.
        self.assertRegex(screen, r"(?m)^(korvo> )*1$")
        modes = found.group(1).split()
        for mode in ("icanon", "echo", "isig", "opost"):
            self.assertIn(mode, modes, screen)

    @unittest.skipUnless(line_editing(), "korvo-shell was built without libedit")
    def test_file_names_complete_after_the_file_commands(self):
        (self.tmp / "roads-one.korvo").write_bytes(b"new\nNET(1,-,road,>,2)\n")
        (self.tmp / "towns").mkdir()
        (self.tmp / "towns" / "inner.korvo").write_bytes(b"getActivNumber\n")
        (self.tmp / "places.csv").write_bytes(b"2,Delft\n")
        self.start()
        prompts = 1
        for typed, line in [
                # A file; then a folder, which goes on to the one file in it.
                (".read road", ".read roads-one.korvo "),
                (".read tow", ".read towns/inner.korvo "),
                # After an option as well.
                (".import --markers pla", ".import --markers places.csv "),
                # Not after a command that takes no file, nor as a command.
                (".stats road", ".stats road"),
                ("town", "town")]:
            with self.subTest(typed):
                self.tmux("send-keys", "-t", "korvo", "-l", typed)
                self.tmux("send-keys", "-t", "korvo", "Tab")
                if line.endswith("/inner.korvo "):
                    self.wait_for("korvo> .read towns/")
                    self.tmux("send-keys", "-t", "korvo", "Tab")
                self.wait_for(f"korvo> {line}".rstrip())
                self.tmux("send-keys", "-t", "korvo", "Enter")
                prompts += 1
                screen = self.wait_for(PROMPT, prompts)
                # (A captured screen drops the blank after a file name.)
                self.assertIn(f"korvo> {line.rstrip()}\n", screen)
        self.assertIn("korvo> .read towns/inner.korvo\n1\n", screen)
        self.assertIn("korvo> .stats road\nkorvo-shell: usage: .stats\n", screen)
        self.type_line(".quit", prompts)
        self.assertEqual(self.exit_status(), 0)

    def test_ctrl_c_at_the_prompt_drops_the_line(self):
        self.start()
        self.type_line("new", 2)
        self.tmux("send-keys", "-t", "korvo", "-l", "getNewUnitNumber")
        self.tmux("send-keys", "-t", "korvo", "C-c")
        self.wait_for(PROMPT, 3)
        screen = self.type_line("getActivNumber", 4)
        self.assertIn("korvo> getActivNumber\n1\n", screen)
        self.assertNotIn("\n1\n1\n", screen, "the dropped line ran")
        self.type_line(".quit", 4)
        self.assertEqual(self.exit_status(), 0)

    def test_ctrl_c_stops_read_and_keeps_the_graph(self):
        # Far longer than the test waits, so that it cannot end on its own
        # before Ctrl-C arrives, however fast the machine.
        (self.tmp / "big.korvo").write_bytes(big_script(queries=400000))
        self.start()
        self.type_line("new", 2)
        self.type_line("NET(1,-,kept,>,2)", 3)
        self.enter_line(".read big.korvo")
        time.sleep(0.5)
        self.tmux("send-keys", "-t", "korvo", "C-c")
        found = self.wait_for_match(r"big\.korvo:(\d+): interrupted: stopped after this line "
                                    r"\((\d+) of 415001 commands run\)")
        self.assertEqual(found.group(1), found.group(2))
        self.assertLess(int(found.group(2)), 415001)
        # The script's answers scroll the earlier prompts out of the pane's
        # history, so the prompt is found right after the summary line.
        self.wait_for_match(r"commands/s\)\nkorvo>")
        # The script's own "new" made graph 2; graph 1 cannot come back, but
        # the session and graph 2 with its markers are there.
        self.enter_line(".stats")
        self.wait_for_match(r"korvo> \.stats\ngraph 2: 0 links, \d+ markers")
        self.enter_line(".quit")
        self.assertEqual(self.exit_status(), 0)

    def test_ctrl_c_stops_a_printout_and_keeps_the_graph(self):
        # Seconds to print on a terminal, far longer than the test waits.
        (self.tmp / "links.korvo").write_bytes(many_links(1000000))
        self.start()
        self.type_line(".read links.korvo", 2)
        # Ctrl-C goes once lines are being printed: a slow build (the
        # sanitizers) may still be reading the answer after a fixed wait.
        for line, printing, message in [
                ("GETNET(,,,,)", r'\n  \d+,-,"e",>,\d+\n',
                 r"korvo-shell: interrupted: (\d+) of (1000001) lines printed; "
                 r"the graph stays as it is\nkorvo>"),
                (".dump", r'\nNET\(\d+,-,"e",>,\d+\)\n',
                 r"korvo-shell: \.dump: interrupted: (\d+) of (1000002) lines printed; "
                 r"the graph stays as it is\nkorvo>")]:
            # Each time a fresh pane history, so that the message is the
            # only one of its kind on it.
            self.tmux("clear-history", "-t", "korvo")
            self.enter_line(line)
            self.wait_for_match(printing)
            self.tmux("send-keys", "-t", "korvo", "C-c")
            found = self.wait_for_match(message)
            self.assertLess(int(found.group(1)), int(found.group(2)), line)
        self.enter_line(".stats")
        self.wait_for_match(r"korvo> \.stats\ngraph 1: 1000000 links, 0 markers, 1000001 units\n")
        self.type_line(".quit", 1)
        self.assertEqual(self.exit_status(), 0)

    def test_ctrl_c_stops_an_import(self):
        # About a second to import, longer than the test waits.
        (self.tmp / "links.csv").write_text("".join(f"{i},{i + 1},e\n" for i in range(1, 1000001)))
        self.start()
        self.type_line("new", 2)
        self.enter_line(".import links.csv")
        time.sleep(0.3)
        self.tmux("send-keys", "-t", "korvo", "C-c")
        found = self.wait_for_match(r"korvo-shell: \.import: interrupted after (\d+) of 1000000 "
                                    r"rows of 'links.csv'; the rows before stay added\nkorvo>")
        taken = int(found.group(1))
        self.assertLess(taken, 1000000)
        # The row being added when Ctrl-C came is the last one added.
        self.enter_line(".stats")
        self.wait_for_match(rf"korvo> \.stats\ngraph 1: {taken} links?, 0 markers")
        self.type_line(".quit", 3)
        self.assertEqual(self.exit_status(), 0)

    def test_ctrl_c_ends_the_renderer(self):
        slow = self.tmp / "slow-dot"
        slow.write_text("#!/bin/sh\nexec sleep 60\n")
        slow.chmod(0o755)
        self.start(env=[f"KORVO_DOT={slow}"])
        self.type_line("new", 2)
        self.type_line("NET(1,-,a,>,2)", 3)
        self.enter_line(".svg g.svg")
        time.sleep(0.5)
        self.tmux("send-keys", "-t", "korvo", "C-c")
        self.wait_for(".svg: interrupted: the renderer was stopped", timeout=10)
        screen = self.type_line("getActivNumber", 5)
        self.assertIn("korvo> getActivNumber\n1\n", screen)
        self.type_line(".quit", 5)
        self.assertEqual(self.exit_status(), 0)

    @unittest.skipUnless(line_editing(), "korvo-shell was built without libedit")
    def test_history_across_sessions(self):
        self.start()
        self.type_line("new", 2)
        self.type_line("getActivNumber", 3)
        self.type_line(".quit", 3)
        self.assertEqual(self.exit_status(), 0)
        self.assertIn("getActivNumber", (self.tmp / ".korvo_history").read_text())
        self.stop_server()
        self.start()
        self.tmux("send-keys", "-t", "korvo", "Up", "Up", "Enter")
        screen = self.wait_for(PROMPT, 2)
        self.assertIn("korvo> getActivNumber\n0\n", screen)

    def test_end_of_input_leaves(self):
        self.start()
        self.type_line("new", 2)
        self.tmux("send-keys", "-t", "korvo", "C-d")
        self.assertEqual(self.exit_status(), 0)


WINE_SHELL = os.environ.get("KORVO_WINE_SHELL", "")


@unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
@unittest.skipUnless(WINE_SHELL and shutil.which("wine"),
                     "KORVO_WINE_SHELL (korvo-shell.exe) is not given, or no Wine")
class WineConsoleTest(TmuxPane, unittest.TestCase):
    """korvo-shell.exe under Wine on a terminal: the console's history,
    Ctrl-C at the prompt and during a printout, and the end of input.
    scripts/test-windows runs it with the Windows tree's shell and prefix."""

    startup_timeout = 120

    def shell_command(self, wrapper=(), env=()):
        return " ".join(shlex.quote(a) for a in [
            "env", f"WINEPREFIX={os.environ['KORVO_WINE_PREFIX']}", "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=", *env, *wrapper, "wine", WINE_SHELL])

    def test_console_session(self):
        # Wine's console prints slowly: this takes minutes to print whole.
        (self.tmp / "links.korvo").write_bytes(many_links(200000))
        self.start()
        self.type_line("new", 2)
        self.type_line("getNewUnitNumber", 3)
        self.tmux("send-keys", "-t", "korvo", "Up")
        time.sleep(0.5)
        self.tmux("send-keys", "-t", "korvo", "Enter")
        screen = self.wait_for(PROMPT, 4)
        self.assertIn("korvo> getNewUnitNumber\n1\nkorvo> getNewUnitNumber\n2\n", screen)
        # Wine's console lets the read go on past a Ctrl-C: the line, typed
        # on after it, is dropped at its end instead of run, and the next
        # one runs whole.
        self.tmux("send-keys", "-t", "korvo", "-l", "getNewUnitNumber")
        time.sleep(0.5)
        self.tmux("send-keys", "-t", "korvo", "C-c")
        time.sleep(1)
        self.type_line("getNewUnitNumber", 5)
        self.type_line("getActivNumber", 6)
        screen = self.type_line(".read links.korvo", 7)
        self.assertIn("korvo> getNewUnitNumbergetNewUnitNumber\n"
                      "korvo-shell: Ctrl-C: the line was dropped\nkorvo> getActivNumber\n1\n",
                      screen)
        self.assertNotIn("links.korvo:1: interrupted", screen)
        self.enter_line("GETNET(,,,,)")
        time.sleep(2)
        self.tmux("send-keys", "-t", "korvo", "C-c")
        found = self.wait_for_match(r"korvo-shell: interrupted: (\d+) of 200001 lines printed; "
                                    r"the graph stays as it is\nkorvo>", timeout=60)
        self.assertLess(int(found.group(1)), 200001)
        self.tmux("send-keys", "-t", "korvo", "C-d")
        time.sleep(0.5)
        self.tmux("send-keys", "-t", "korvo", "Enter")
        self.assertEqual(self.exit_status(timeout=60), 0)


class ProgressTest(unittest.TestCase):
    """A long script with standard error on a terminal: a bar, then a summary."""

    def run_on_pty(self, tmp, args):
        import pty
        master, slave = pty.openpty()
        process = subprocess.Popen([SHELL, *module_args(), *args], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=slave, cwd=tmp)
        os.close(slave)
        seen = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal's other side has closed
                break
            if not chunk:
                break
            seen += chunk
        os.close(master)
        return process.wait(timeout=120), seen

    def test_bar_and_summary(self):
        with tempfile.TemporaryDirectory() as tmp:
            pathlib.Path(tmp, "big.korvo").write_bytes(big_script())
            status, seen = self.run_on_pty(tmp, ["big.korvo"])
            self.assertEqual(status, 0, seen)
            summary = re.search(rb"big\.korvo: 35001 commands in ([0-9.]+) s \(\d+ commands/s\)\r?\n",
                                seen)
            self.assertIsNotNone(summary, seen[-500:])
            if float(summary.group(1)) >= 0.5:
                self.assertRegex(seen, rb"\rbig\.korvo \[[#.]{30}\] \d+/35001 commands, \d+ commands/s")

    def test_nothing_when_not_a_terminal(self):
        with tempfile.TemporaryDirectory() as tmp:
            pathlib.Path(tmp, "big.korvo").write_bytes(big_script(markers=10, queries=10))
            status, out, err = run_shell(module_args() + ["big.korvo"], cwd=tmp)
            self.assertEqual((status, err), (0, b""))


class WayGoldenTest(GoldenTest):
    """The golden cases that need GETWAY's answers."""

    selected = staticmethod(lambda name: name in NEEDS_WAY)


if __name__ == "__main__":
    unittest.main()
