"""Tests of the ctypes binding against the built module. Each test loads its
own copy of the library, so that it starts from a freshly loaded module.

The module comes from $KORVO_MODULE (ctest sets it)."""

import os
import pathlib
import shutil
import sys
import tempfile
import unittest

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
        cp1251 = korvo.Module(str(self.path), encoding="cp1251")
        self.assertEqual(cp1251.recv(), "new - Создать новый Korvo.")

    def test_zero_byte_is_refused(self):
        with self.assertRaises(ValueError):
            self.k.send("NET(1,-,a\0b,-,2)")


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
        with self.assertRaises(OSError):
            korvo.Module(str(not_module))

    @unittest.skipUnless(os.environ.get("KORVO_LACKS_RECV"), "no module without RecvString")
    def test_missing_export(self):
        with self.assertRaisesRegex(OSError, "is not a Korvo module.*RecvString"):
            korvo.Module(os.environ["KORVO_LACKS_RECV"])


if __name__ == "__main__":
    unittest.main()
