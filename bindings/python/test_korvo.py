"""Tests of the ctypes binding against the built module. Each test loads its
own copy of the library, so that it starts from a freshly loaded module.

The module comes from $KORVO_MODULE (ctest sets it). With
KORVO_REQUIRE_NETWORKX=1 the networkx tests fail instead of skipping when
networkx is missing."""

import inspect
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import typing
import unittest
import zipfile
from unittest import mock

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import korvo  # noqa: E402

MODULE = os.environ.get("KORVO_MODULE", "")


class ModuleTestCase(unittest.TestCase):
    def setUp(self):
        self.assertTrue(MODULE, "set KORVO_MODULE to the built module")
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp)
        self.path = pathlib.Path(tmp, pathlib.Path(MODULE).name)
        shutil.copyfile(MODULE, self.path)
        self.k = korvo.Module(str(self.path))
        self.addCleanup(self.k.close)


class SendRecvTest(ModuleTestCase):
    def test_fresh_module_answers_the_empty_text(self):
        self.assertEqual(self.k.recv(), "")
        self.assertEqual(self.k.recv_bytes(), b"")

    def test_replies(self):
        cases = [
            # (commands, what recv returns after them)
            (["HELP"], "FUNCTIONS:new"),
            (["getActivNumber"], "0"),
            (["new", "new", "getActivNumber"], "2"),
            (["NET(4,-,a,>,9)", "getNewUnitNumber"], "10"),
            (["HELP:nothing"], "10"),
        ]
        for commands, answer in cases:
            with self.subTest(commands=commands):
                for command in commands:
                    self.k.send(command)
                self.assertEqual(self.k.recv(), answer)

    def test_texts_are_bytes(self):
        self.k.send("HELP:new")
        help_text = self.k.recv_bytes()
        self.assertTrue(help_text.startswith(b"new - \xd1"), help_text)
        # Undecodable bytes survive a round trip through str.
        self.assertEqual(self.k.recv().encode("utf-8", "surrogateescape"), help_text)
        with korvo.open(self.path, encoding="cp1251") as cp1251:
            self.assertEqual(cp1251.recv(), "new - Создать новый Korvo.")

    def test_zero_byte_is_refused(self):
        with self.assertRaises(ValueError):
            self.k.send("NET(1,-,a\0b,-,2)")

    def test_only_texts_are_commands(self):
        calls = [lambda: self.k.send(5), lambda: self.k.send(None),
                 lambda: self.k.send(bytearray(b"new")), lambda: self.k.query(5),
                 lambda: korvo.quote(5), lambda: self.k.way(None, "B")]
        for call in calls:
            with self.subTest(call=call), self.assertRaisesRegex(TypeError, "str or bytes"):
                call()
        self.assertEqual(self.k.recv(), "")

    def test_encoding_is_checked_at_open(self):
        cases = [("nope", LookupError), ("rot13", LookupError), ("utf-16", ValueError),
                 (5, TypeError)]
        for encoding, error in cases:
            with self.subTest(encoding=encoding), self.assertRaises(error):
                korvo.open(self.path, encoding=encoding)
        for encoding in ["utf-8", "cp1251", "latin-1", "ascii"]:
            with self.subTest(encoding=encoding), korvo.open(self.path, encoding) as k:
                self.assertEqual(k.encoding, encoding)


class QueryTest(ModuleTestCase):
    def setUp(self):
        super().setUp()
        for command in ["new", "NET(1,-,road,>,2)", "NET(3,<,road,-,2)", "NET(2,-,rail,-,4)",
                        'NET(4,<,"a,b",>,1)', "MARKER(1,-,colour,-,red)",
                        "MARKER(2,<,colour,>,blue)"]:
            self.k.send(command)

    def test_lines_in_the_order_of_adding(self):
        cases = [
            ("GETNET(,,,,)", ['1,-,"road",>,2', '3,<,"road",-,2', '2,-,"rail",-,4',
                              '4,<,"a,b",>,1']),
            ("GETNET(2,,,,)", ['<,"road",-,1', '-,"road",>,3', '-,"rail",-,4']),
            ("GETNET(1,-,road,>,2)", [""]),
            ("GETNET(5,,,,)", []),
            ("GETMARKER(,,,,)", ['1,-,"colour",-,"red"', '2,<,"colour",>,"blue"']),
            ("GETMARKER(,,colour,,red)", ["1,-,-"]),
            (b"GETMARKER(,<,,,)", ['2,"colour",>,"blue"']),
        ]
        for command, lines in cases:
            with self.subTest(command=command):
                self.assertEqual(self.k.query(command), lines)

    def test_texts_pending_from_a_raw_query_are_dropped(self):
        self.k.send("GETNET(,,,,)")
        self.k.recv()
        self.assertEqual(self.k.query("GETMARKER(,,,,red)"), ["1,-,\"colour\",-"])

    def test_nothing_is_left_pending(self):
        self.k.query("GETNET(,,,,)")
        self.k.send("getActivNumber")
        self.assertEqual(self.k.recv(), "1")

    def test_malformed_queries(self):
        for command in ["GETNET(,,,)", "GETNET(1,-)", "GETNET", "GETMARKER(,,,,red"]:
            with self.subTest(command=command):
                # A numeric reply in place must not pass for a count.
                self.k.send("getActivNumber")
                with self.assertRaises(korvo.MalformedQuery):
                    self.k.query(command)

    def test_only_queries(self):
        with self.assertRaises(ValueError):
            self.k.query("getActivNumber")

    def test_quote_gives_texts_back(self):
        for label in ['a"b', "back\\slash", "a,b)", "", " blank "]:
            with self.subTest(label=label):
                self.k.send(f"NET(7,-,{korvo.quote(label)},-,8)")
                self.assertEqual(self.k.query(f"GETNET(7,-,{korvo.quote(label)},-,8)"), [""])
        self.assertEqual(korvo.quote(b'x"'), b'"x\\""')


class FreshModuleTest(ModuleTestCase):
    def test_query_without_a_graph_answers_nothing(self):
        self.assertEqual(self.k.query("GETNET(,,,,)"), [])

    def test_not_a_module(self):
        not_module = pathlib.Path(self.path.parent, "text.so")
        not_module.write_text("not a library")
        with self.assertRaisesRegex(korvo.LoadError, "given to korvo.open"):
            korvo.Module(str(not_module))

    @unittest.skipUnless(os.environ.get("KORVO_LACKS_RECV"), "no module without RecvString")
    def test_missing_export(self):
        with self.assertRaisesRegex(korvo.LoadError, "is not a Korvo module.*RecvString"):
            korvo.Module(os.environ["KORVO_LACKS_RECV"])


Ends, Link, Marker = korvo.Ends, korvo.Link, korvo.Marker


class TypedCallsTest(ModuleTestCase):
    def setUp(self):
        super().setUp()
        self.assertEqual(self.k.new_graph(), 1)
        self.k.add_link(1, "road", 2)
        self.k.add_link(3, "road", 2, ends=Ends.FIRST)
        self.k.add_link(2, "rail", 4, ends=Ends.NONE)
        self.k.add_link(4, 'a,"b\\)', 1, ends=Ends.BOTH)
        self.k.add_marker(1, "colour", "red")
        self.k.add_marker(2, "colour", "blue", ends=Ends.BOTH)

    def test_links(self):
        cases = [
            ({}, [Link(1, Ends.SECOND, "road", 2), Link(3, Ends.FIRST, "road", 2),
                  Link(2, Ends.NONE, "rail", 4), Link(4, Ends.BOTH, 'a,"b\\)', 1)]),
            # Seen from unit 2: the links that touch it with their second end
            # come turned round, each arrow staying with its end.
            (dict(first=2), [Link(2, Ends.FIRST, "road", 1), Link(2, Ends.SECOND, "road", 3),
                             Link(2, Ends.NONE, "rail", 4)]),
            (dict(first=2, first_arrow=False, second_arrow=True), [Link(2, Ends.SECOND, "road", 3)]),
            (dict(label="road", second=2), [Link(1, Ends.SECOND, "road", 2),
                                            Link(3, Ends.FIRST, "road", 2)]),
            (dict(label='a,"b\\)'), [Link(4, Ends.BOTH, 'a,"b\\)', 1)]),
            (dict(first=1, label="road", second=2), [Link(1, Ends.SECOND, "road", 2)]),
            (dict(label="Road"), []),
            (dict(label=""), []),
            (dict(first=5), []),
        ]
        for pattern, links in cases:
            with self.subTest(pattern=pattern):
                self.assertEqual(self.k.links(**pattern), links)

    def test_markers(self):
        cases = [
            ({}, [Marker(1, Ends.NONE, "colour", "red"), Marker(2, Ends.BOTH, "colour", "blue")]),
            (dict(value="blue"), [Marker(2, Ends.BOTH, "colour", "blue")]),
            (dict(unit=1, label="colour"), [Marker(1, Ends.NONE, "colour", "red")]),
            (dict(first_arrow=True), [Marker(2, Ends.BOTH, "colour", "blue")]),
            (dict(value="Red"), []),
        ]
        for pattern, markers in cases:
            with self.subTest(pattern=pattern):
                self.assertEqual(self.k.markers(**pattern), markers)

    def test_texts_of_every_byte_come_back(self):
        label = bytes(range(1, 256))
        self.k.add_link(7, label, 8)
        [link] = self.k.links(first=7)
        self.assertEqual(link.label.encode("utf-8", "surrogateescape"), label)
        self.assertEqual(self.k.links(label=label), [link])
        self.k.add_marker(9, "", "")
        self.assertEqual(self.k.markers(unit=9), [Marker(9, Ends.NONE, "", "")])

    def test_bad_arguments_are_refused_before_anything_is_sent(self):
        cases = [
            (lambda: self.k.add_link(2 ** 31, "x", 1), ValueError),
            (lambda: self.k.add_link("1", "x", 2), TypeError),
            (lambda: self.k.add_link(True, "x", 2), TypeError),
            (lambda: self.k.add_link(1, None, 2), TypeError),
            (lambda: self.k.add_link(1, "a\0b", 2), ValueError),
            (lambda: self.k.add_marker(1, "m", 5), TypeError),
            (lambda: self.k.links(first=-1), ValueError),
            (lambda: self.k.links(first_arrow=1), TypeError),
            (lambda: self.k.add_link(1, "x", 2, ends=4), ValueError),
        ]
        for call, error in cases:
            with self.subTest(error=error), self.assertRaises(error):
                call()
        self.assertEqual(len(self.k.links()), 4)

    def test_negative_units_can_be_added(self):
        self.k.add_link(-5, "minus", 1)
        self.assertEqual(self.k.links(second=1, label="minus"), [Link(-5, Ends.SECOND, "minus", 1)])

    def test_units_and_graphs(self):
        self.assertEqual(self.k.new_unit(), 5)
        self.assertEqual(self.k.new_unit(), 6)
        self.assertEqual(self.k.active_graph, 1)
        self.assertEqual(self.k.new_graph(), 2)
        self.assertEqual(self.k.links(), [])
        self.assertEqual(self.k.new_unit(), 1)

    def test_counter_at_its_limit(self):
        self.k.add_marker(2 ** 31 - 1, "m", "v")
        with self.assertRaises(OverflowError):
            self.k.new_unit()


class WayTest(ModuleTestCase):
    def setUp(self):
        super().setUp()
        self.k.new_graph()
        for first, second in [(1, 2), (2, 3)]:
            self.k.add_link(first, "e", second)
        for unit, value in [(1, "A"), (3, "B"), (0, "Z"), (4, "D,)\"")]:
            self.k.add_marker(unit, "m", value)

    def test_answers(self):
        cases = [
            ("A", "B", [1, 2, 3]),
            ("B", "A", None),           # NOWAY: the arrows lead from 1 to 3
            ("A", "A", [1]),
            ("Z", "Z", [0]),            # the one chain that reads "0"
            ("Z", "A", None),
            ("A", "D,)\"", None),       # a quoted goal value, no way to it
            ("D,)\"", "D,)\"", [4]),
        ]
        for start, goal, way in cases:
            with self.subTest(start=start, goal=goal):
                self.assertEqual(self.k.way(start, goal), way)

    def test_a_value_without_a_marker(self):
        # The module leaves its reply unchanged then: never an earlier answer.
        cases = [
            ("A", "Zzz", "goal", "Zzz"),
            ("Zzz", "B", "start", "Zzz"),
            ("m", "B", "start", "m"),       # a label, not a value
            ("A", " B", "goal", " B"),
            ("Zzz", "Yyy", "start", "Zzz"),
            (b"A", b"\xff", "goal", b"\xff"),
        ]
        for start, goal, end, value in cases:
            with self.subTest(start=start, goal=goal):
                self.assertEqual(self.k.way("A", "B"), [1, 2, 3])
                with self.assertRaises(korvo.NoMarker) as raised:
                    self.k.way(start, goal)
                self.assertIsInstance(raised.exception, LookupError)
                self.assertIsInstance(raised.exception, korvo.Error)
                self.assertEqual((raised.exception.end, raised.exception.value), (end, value))
                self.assertIn(f"{end} value {value!r}", str(raised.exception))

    def test_pending_texts_do_not_pass_for_an_answer(self):
        self.k.send("GETNET(,,,,)")
        self.assertEqual(self.k.way("A", "B"), [1, 2, 3])

    def test_way_of_negative_units(self):
        self.k.add_link(-7, "e", 1)
        self.k.add_marker(-7, "m", "N")
        self.assertEqual(self.k.way("N", "B"), [-7, 1, 2, 3])


class NoGraphTest(ModuleTestCase):
    def test_calls_that_need_a_graph(self):
        calls = [lambda: self.k.add_link(1, "e", 2), lambda: self.k.add_marker(1, "m", "v"),
                 self.k.links, self.k.markers, lambda: self.k.way("A", "B"), self.k.new_unit]
        for call in calls:
            with self.subTest(call=call), self.assertRaises(korvo.NoGraph):
                call()
        self.assertEqual(self.k.active_graph, 0)


class OpeningTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp)
        self.tmp = pathlib.Path(tmp)

    def test_where_the_module_is_looked_for(self):
        package = pathlib.Path(korvo.__file__).parent
        with mock.patch.dict(os.environ, {"KORVO_MODULE": "/from/env.so"}):
            self.assertEqual(korvo.default_path(), "/from/env.so")
        with mock.patch.dict(os.environ, {"KORVO_MODULE": ""}):
            if not (package / "module_path.txt").exists():
                self.assertEqual(korvo.default_path(), "libkorvo.so")

    def test_an_installation_records_its_module(self):
        # A package folder beside an installed library, as cmake --install
        # lays them out, finds the library through module_path.txt.
        lib = self.tmp / "lib"
        lib.mkdir()
        shutil.copyfile(MODULE, lib / "libkorvo.so")
        package = self.tmp / "share" / "korvo" / "python" / "korvo"
        shutil.copytree(pathlib.Path(korvo.__file__).parent, package)
        (package / "module_path.txt").write_text("../../../../lib/libkorvo.so\n")
        code = ("import korvo\nwith korvo.open() as k:\n"
                "    print(korvo.default_path()); print(k.new_graph())")
        env = dict(os.environ, KORVO_MODULE="", PYTHONPATH=str(package.parent))
        done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, cwd=self.tmp,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), [str((lib / "libkorvo.so").resolve()), "1"])

    def test_closing_ends_the_state(self):
        path = self.tmp / "libkorvo.so"
        shutil.copyfile(MODULE, path)
        with korvo.open(path) as k:
            self.assertEqual(k.new_graph(), 1)
        self.assertTrue(k.closed)
        with self.assertRaises(ValueError):
            k.send("new")
        with korvo.open(path) as k:
            self.assertEqual(k.active_graph, 0)

    def test_version(self):
        if os.environ.get("KORVO_VERSION"):
            self.assertEqual(korvo.__version__, os.environ["KORVO_VERSION"])


class LoadErrorTest(unittest.TestCase):
    """What korvo.open() says when it cannot load the module, from a Python of
    its own: a loader that already holds a libkorvo.so would hand that one to
    a search by bare name."""

    def failure(self, code, package=None, **env):
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("KORVO_MODULE", "LD_LIBRARY_PATH")}
        environment.update(env, PYTHONPATH=str(package or pathlib.Path(korvo.__file__).parents[1]))
        script = (f"import korvo\ntry:\n    {code}\nexcept korvo.LoadError as e:\n"
                  "    print(isinstance(e, OSError), isinstance(e, korvo.Error))\n    print(e)")
        done = subprocess.run([sys.executable, "-c", script], env=environment, capture_output=True,
                              text=True, cwd=tempfile.gettempdir())
        self.assertEqual(done.returncode, 0, done.stderr)
        first, _, message = done.stdout.partition("\n")
        self.assertEqual(first, "True True", done.stdout)
        return message

    def test_messages_name_the_fix(self):
        with tempfile.TemporaryDirectory() as tmp:
            # A package whose installation has gone.
            package = pathlib.Path(tmp, "korvo")
            shutil.copytree(pathlib.Path(korvo.__file__).parent, package)
            (package / "module_path.txt").write_text("../gone/libkorvo.so\n")
            cases = [
                ("korvo.open()", None, {}, ["korvo.open() was given no path",
                                            "$KORVO_MODULE is not set", "no module_path.txt",
                                            "LD_LIBRARY_PATH (not set)",
                                            'korvo.open("/path/to/libkorvo.so")',
                                            "KORVO_MODULE=/path/to/libkorvo.so"]),
                ("korvo.open()", None, {"KORVO_MODULE": "/nowhere/libkorvo.so"},
                 ["'/nowhere/libkorvo.so'", "It was $KORVO_MODULE", "No such file"]),
                ("korvo.open('/nowhere/k.so')", None, {}, ["'/nowhere/k.so'",
                                                           "path given to korvo.open()"]),
                ("korvo.open('k.so')", None, {"LD_LIBRARY_PATH": "/opt/x"},
                 ["LD_LIBRARY_PATH (/opt/x)"]),
                ("korvo.open()", tmp, {}, [f"names '{pathlib.Path(tmp, 'gone', 'libkorvo.so')}'"
                                           ", which is not there"]),
            ]
            for code, where, env, parts in cases:
                with self.subTest(code=code, env=env, package=where):
                    message = self.failure(code, where, **env)
                    for part in parts:
                        self.assertIn(part, message)

    def test_a_source_tree_points_to_its_build(self):
        # As docs/python.md shows it, from a source tree built in build/.
        root = pathlib.Path(korvo.__file__).resolve().parents[3]
        if not (root / "build" / "bin" / "libkorvo.so").is_file():
            self.skipTest("no build/ in this source tree")
        guide = (root / "docs" / "python.md").read_text(encoding="utf-8")
        shown = guide.split("```text\nkorvo.LoadError: ", 1)[1].split("```", 1)[0]
        self.assertEqual(self.failure("korvo.open()"),
                         shown.replace("/home/you/korvo", str(root)))


class ThreadTest(ModuleTestCase):
    THREADS, LINKS = 8, 200

    def test_threads_share_a_module(self):
        # Half the threads share one Module, the others each open their own on
        # the same library (one through a symbolic link) and close it while
        # the rest go on: every Module on one library shares its state.
        self.k.new_graph()
        link = self.path.with_name("other-name.so")
        link.symlink_to(self.path)
        failures = []
        start = threading.Barrier(self.THREADS)

        def work(number):
            try:
                own = number % 2 == 1
                k = korvo.open(link if number == 1 else self.path) if own else self.k
                start.wait()
                base = (number + 1) * 10000
                for i in range(self.LINKS):
                    k.add_link(base, "t", base + i + 1)
                    if i % 8 == 0:
                        seen = k.links(first=base)
                        if [l.second for l in seen] != list(range(base + 1, base + i + 2)):
                            failures.append(f"thread {number} saw {len(seen)} links at {i + 1}")
                        k.markers(unit=base)
                if own:
                    k.close()
            except Exception as error:  # noqa: BLE001 (reported by the test)
                failures.append(f"thread {number}: {error!r}")

        threads = [threading.Thread(target=work, args=(n,)) for n in range(self.THREADS)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])
        self.assertEqual(len(self.k.links()), self.THREADS * self.LINKS)

    def test_one_lock_per_loaded_library(self):
        link = self.path.with_name("other-name.so")
        link.symlink_to(self.path)
        copy = self.path.with_name("copy.so")
        shutil.copyfile(self.path, copy)
        with korvo.open(self.path) as same, korvo.open(link) as linked, korvo.open(copy) as other:
            self.assertIs(same.lock, self.k.lock)
            self.assertIs(linked.lock, self.k.lock)
            self.assertIsNot(other.lock, self.k.lock)

    def test_holding_the_lock_keeps_a_raw_sequence_whole(self):
        self.k.new_graph()
        self.k.add_link(1, "e", 2)
        with self.k.lock:
            self.k.send("GETNET(,,,,)")
            other = threading.Thread(target=self.k.add_link, args=(3, "e", 4))
            other.start()
            other.join(0.2)
            self.assertTrue(other.is_alive())
            self.assertEqual([self.k.recv(), self.k.recv()], ["1", '1,-,"e",>,2'])
        other.join()
        self.assertEqual(len(self.k.links()), 2)


class TypingTest(unittest.TestCase):
    def test_every_public_function_is_annotated(self):
        functions = [korvo.open, korvo.quote, korvo.default_path, korvo.Link.leads.fget]
        for name, member in vars(korvo.Module).items():
            if not name.startswith("_") or name in ("__init__", "__enter__", "__exit__"):
                functions.append(member.fget if isinstance(member, property) else member)
        for function in functions:
            with self.subTest(function=function.__qualname__):
                hints = typing.get_type_hints(function)
                parameters = [name for name in inspect.signature(function).parameters
                              if name != "self"]
                self.assertEqual(sorted(set(hints) - {"return"}), sorted(parameters))
                self.assertIn("return", hints)

    def test_the_wheel_carries_py_typed(self):
        package = pathlib.Path(korvo.__file__).parent
        self.assertTrue((package / "py.typed").is_file())
        sys.path.insert(0, str(package.parent / "build_backend"))
        self.addCleanup(sys.path.remove, str(package.parent / "build_backend"))
        import korvo_backend
        with tempfile.TemporaryDirectory() as tmp:
            with zipfile.ZipFile(pathlib.Path(tmp, korvo_backend.build_wheel(tmp))) as wheel:
                self.assertIn("korvo/py.typed", wheel.namelist())


try:
    import networkx
except ImportError:
    networkx = None


@unittest.skipIf(networkx is None and not os.environ.get("KORVO_REQUIRE_NETWORKX"),
                 "networkx is not installed")
class NetworkxTest(ModuleTestCase):
    def test_graph_and_ways_agree(self):
        self.k.new_graph()
        links = [(1, 2, Ends.SECOND), (2, 3, Ends.SECOND), (4, 3, Ends.FIRST), (1, 4, Ends.NONE),
                 (3, 5, Ends.BOTH), (3, 5, Ends.SECOND)]
        for first, second, ends in links:
            self.k.add_link(first, "e", second, ends=ends)
        self.k.add_marker(1, "m", "S")
        self.k.add_marker(5, "m", "T")
        g = self.k.to_networkx()
        self.assertEqual(sorted(g.nodes), [1, 2, 3, 4, 5])
        self.assertEqual(g.number_of_edges(), len(links))
        self.assertEqual(g.nodes[5]["markers"], [Marker(5, Ends.NONE, "m", "T")])
        self.assertEqual(g.nodes[2]["markers"], [])
        self.assertIn((3, 4), g.edges())  # the link leads from 3 to 4
        followed = networkx.subgraph_view(g, filter_edge=lambda u, v, k: g.edges[u, v, k]["leads"])
        self.assertEqual(networkx.shortest_path(followed, 1, 5), self.k.way("S", "T"))
        self.assertTrue(g.has_edge(1, 4))  # no arrow: kept, but not followed
        self.assertEqual(sorted(followed.edges()), [(1, 2), (2, 3), (3, 4), (3, 5)])
        self.assertFalse(networkx.has_path(followed, 4, 1))


if __name__ == "__main__":
    unittest.main()
