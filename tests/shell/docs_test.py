"""The examples of the documentation (docs/commands.md and the README),
replayed through the real shell.

Every fenced block whose info string starts with "korvo" is a session of
`korvo-shell --echo`: lines after the prompt "korvo> " are the commands, and
the whole block is what the shell must print for them (trailing blanks
aside), starting from a freshly loaded module. Words after "korvo" add
options: "raw" adds --raw, "cp1251" adds --encoding cp1251.

The shell and the module come from KORVO_SHELL and KORVO_MODULE.
"""

import os
import pathlib
import re
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
DOC = ROOT / "docs" / "commands.md"
OTHER_DOCS = [ROOT / "README.md"]
SHELL = os.environ.get("KORVO_SHELL", "korvo-shell")
MODULE = os.environ.get("KORVO_MODULE", "")
PROMPT = "korvo> "
OPTIONS = {"raw": ["--raw"], "cp1251": ["--encoding", "cp1251"]}
# Every command of the language has at least one example.
COMMAND_WORDS = ["new", "getActivNumber", "getNewUnitNumber", "NET(", "MARKER(", "GETNET(",
                 "GETMARKER(", "GETWAY(", "HELP", "HELP:new"]


def examples(text):
    """(line number, options, block text) of every korvo block."""
    found = []
    for match in re.finditer(r"^```korvo([^\n]*)\n(.*?)^```$", text, re.M | re.S):
        line = text.count("\n", 0, match.start()) + 1
        found.append((line, match.group(1).split(), match.group(2)))
    return found


def tidy(text):
    return "\n".join(line.rstrip() for line in text.splitlines())


class CommandsDocTest(unittest.TestCase):
    def check_examples(self, path):
        blocks = examples(path.read_text(encoding="utf-8"))
        name = path.relative_to(ROOT)
        for line, options, block in blocks:
            with self.subTest(doc=str(name), line=line), tempfile.TemporaryDirectory() as tmp:
                args = ["--echo"] + (["--module", MODULE] if MODULE else [])
                for option in options:
                    self.assertIn(option, OPTIONS, f"line {line}: unknown option {option}")
                    args += OPTIONS[option]
                commands = [l[len(PROMPT):] for l in block.splitlines() if l.startswith(PROMPT)]
                done = subprocess.run([SHELL, *args], input="\n".join(commands).encode() + b"\n",
                                      capture_output=True, timeout=60, cwd=tmp)
                # The shell says on standard error which commands the module
                # ignores or reads surprisingly; ignored ones make the
                # status 1.
                warnings = done.stderr.decode("utf-8").splitlines()
                for warning in warnings:
                    self.assertTrue(warning.startswith("korvo-shell: <stdin>:"), warning)
                ignored = any("the module ignores this" in w for w in warnings)
                self.assertEqual(done.returncode, 1 if ignored else 0, done.stderr)
                self.assertEqual(tidy(done.stdout.decode("utf-8")), tidy(block),
                                 f"{name}, the example at line {line}")
        return blocks

    def test_examples_answer_as_shown(self):
        self.assertGreaterEqual(len(self.check_examples(DOC)), 10)

    def test_other_examples_answer_as_shown(self):
        for path in OTHER_DOCS:
            if path.exists():
                self.check_examples(path)

    def test_every_command_has_an_example(self):
        commands = [l[len(PROMPT):] for _, _, block in examples(DOC.read_text(encoding="utf-8"))
                    for l in block.splitlines() if l.startswith(PROMPT)]
        for word in COMMAND_WORDS:
            with self.subTest(word=word):
                self.assertTrue(any(c == word or (word.endswith("(") and c.startswith(word))
                                    for c in commands), f"no example sends {word}")


class ShellHelpTest(unittest.TestCase):
    """.help NAME for each module command stays in step with docs/commands.md."""

    def help_of(self, word):
        args = ["--module", MODULE] if MODULE else []
        done = subprocess.run([SHELL, *args], input=f".help {word}\n".encode(),
                              capture_output=True, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""), word)
        return done.stdout.decode("utf-8").splitlines()

    def test_forms_and_examples_match_the_doc(self):
        doc = DOC.read_text(encoding="utf-8")
        sent = [l[len(PROMPT):] for _, _, block in examples(doc) for l in block.splitlines()
                if l.startswith(PROMPT)]
        for word in COMMAND_WORDS:
            with self.subTest(word=word):
                lines = self.help_of(word)
                form = lines[0]
                if "(" in form:
                    # The form line of the command's section, as the doc writes it.
                    self.assertIn("\n    " + form + "\n", doc, f".help {word}: {form}")
                else:
                    self.assertIn("`" + form.replace(":name", ":"), doc)
                example = [l for l in lines if l.startswith("Example: ")]
                self.assertEqual(len(example), 1, lines)
                self.assertIn(example[0][len("Example: "):], sent,
                              f".help {word}: its example is none of the doc's")


if __name__ == "__main__":
    unittest.main()
