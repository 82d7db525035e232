"""The include-circle checker on small trees of its own, and on game/."""
import os
import subprocess
import tempfile
import unittest

TOP = os.environ.get('ZEV_SOURCE_DIR', os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
CHECKER = os.path.join(TOP, 'scripts', 'check-include-circles')


def check(tree, *extra):
    """Writes the files of `tree` (path -> text) under a fresh top and checks its folder g/."""
    with tempfile.TemporaryDirectory() as top:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(top, path)), exist_ok=True)
            with open(os.path.join(top, path), 'w') as f:
                f.write(text)
        args = [a.replace('@', top) for a in extra]
        run = subprocess.run([CHECKER, '--root', top, *args, 'g'], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


class SmallTrees(unittest.TestCase):
    cases = [
        ('sources including each other header', 1, {
            'g/Button.h': 'class Button {};\n',
            'g/Button.cpp': '#include "g/Button.h"\n#include "g/Grid.h"\n',
            'g/Grid.h': 'class Grid {};\n',
            'g/Grid.cpp': '#include "g/Grid.h"\n#include "g/Button.h"\n'}),
        ('one way only', 0, {
            'g/Button.h': 'class Button {};\n',
            'g/Button.cpp': '#include "g/Button.h"\n',
            'g/Grid.h': '#include "g/Button.h"\nclass Grid {};\n',
            'g/Grid.cpp': '#include "g/Grid.h"\n'}),
        ('a class split over sources is one part', 0, {
            'g/Screen.h': '#include "g/Rules.h"\nclass Screen {\n  void A();\n  void B();\n};\n',
            'g/Screen.cpp': '#include "g/Screen.h"\nvoid Screen::A() { B(); }\n',
            'g/ScreenInput.cpp': '#include "g/Screen.h"\n#include "g/Rules.h"\nvoid Screen::B() { A(); }\n',
            'g/Rules.h': 'class Rules {};\n'}),
        ('a second source of a class joins the circle', 1, {
            'g/Screen.h': 'class Screen {\n  void A();\n};\n',
            'g/ScreenInput.cpp': '#include "g/Screen.h"\n#include "g/Rules.h"\nvoid Screen::A() {}\n',
            'g/Rules.h': 'class Rules {};\n',
            'g/Rules.cpp': '#include "g/Rules.h"\n#include "g/Screen.h"\n'}),
        ('three headers round, written from their own folder', 1, {
            'g/a/A.h': '#include "../b/B.h"\n',
            'g/b/B.h': '#include "g/c/C.h"\n',
            'g/c/C.h': '#include "g/a/A.h"\n'}),
        ('includes leaving the folder are not followed', 0, {
            'g/A.h': '#include "other/B.h"\n',
            'other/B.h': '#include "g/A.h"\n'}),
    ]

    def test_cases(self):
        for name, status, tree in self.cases:
            with self.subTest(name):
                code, out = check(tree)
                self.assertEqual(code, status, out)

    def test_circle_names_its_includes(self):
        code, out = check(self.cases[0][2])
        self.assertEqual(code, 1)
        self.assertIn('g/Button.cpp includes g/Grid.h', out)
        self.assertIn('g/Grid.cpp includes g/Button.h', out)

    def test_known_list(self):
        tree = dict(self.cases[0][2])
        tree['known'] = 'g/Button g/Grid  # not yet undone\n'
        self.assertEqual(check(tree, '--known', '@/known')[0], 0, 'a listed circle passes')
        tree = dict(self.cases[1][2])
        tree['known'] = 'g/Button g/Grid\n'
        code, out = check(tree, '--known', '@/known')
        self.assertEqual(code, 1, 'a listed circle that is gone must come off the list')
        self.assertIn('gone', out)


class GameTree(unittest.TestCase):
    def test_no_circle_in_game(self):
        run = subprocess.run([CHECKER, '--root', TOP, 'game'], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == '__main__':
    unittest.main()
