#!/usr/bin/env python3
"""Tests of scripts/check-layers on small trees of its own and on the repository it is given."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
SCRIPT = ROOT / "scripts/check-layers"


def run(root):
    result = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True, check=False)
    return result.returncode, result.stdout


class CheckLayersTest(unittest.TestCase):
    def make_tree(self, files):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        root = pathlib.Path(folder.name)
        files = {"src/model/src/layers.txt": "core\nedits\n", "src/model/src/core/Face.cpp": '#include "core/A.h"\n',
                 **files}
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return root

    def test_a_clean_tree_passes(self):
        root = self.make_tree({"src/gui/src/Panel.cpp": '#include "application/PresentationState.h"\n'})
        self.assertEqual(run(root)[0], 0)

    def test_interface_files_including_kernel_or_interchange_headers_fail_at_their_line(self):
        cases = [
            ("src/gui/src/Panel.cpp", '// Panel.\n#include "model/Face.h"\n', "src/gui/src/Panel.cpp:2:"),
            ("src/gui/src/detail/Rows.h", '#pragma once\n  #  include <model/Layer.h>\n',
             "src/gui/src/detail/Rows.h:2:"),
            ("src/gui/include/gui/Chooser.h", '#include "interchange/materialfile/MaterialFile.h"\n',
             "src/gui/include/gui/Chooser.h:1:"),
        ]
        for name, text, place in cases:
            with self.subTest(name=name):
                status, output = run(self.make_tree({name: text}))
                self.assertEqual(status, 1)
                self.assertIn(place, output)

    def test_a_kernel_header_reached_two_levels_deep_fails_unless_listed(self):
        tree = {
            "src/gui/src/Panel.cpp": '#include "application/Rows.h"\n',
            "src/application/include/application/Rows.h": '#pragma once\n#include "application/Cells.h"\n',
            "src/application/include/application/Cells.h": '#pragma once\n#include "model/Model.h"\n',
            "src/model/include/model/Model.h": '#pragma once\n#include "model/Layer.h"\n',
            "src/model/include/model/Layer.h": "#pragma once\n",
        }
        status, output = run(self.make_tree(tree))
        self.assertEqual(status, 1)
        self.assertIn("src/gui/src/Panel.cpp: reaches model/Model.h through application/Cells.h <- application/Rows.h",
                      output)
        listed = {**tree, "src/gui/kernel-headers.txt": "model/Model.h  # a reason\nmodel/Layer.h  # a reason\n"}
        status, output = run(self.make_tree(listed))
        self.assertEqual(status, 0, output)

    def test_openskp_and_scripting_headers_fail_even_when_listed(self):
        tree = {
            "src/gui/src/Panel.cpp": '#include "application/Rows.h"\n',
            "src/application/include/application/Rows.h": '#pragma once\n#include "openskp/ReadSkpFile.h"\n',
            "src/openskp/include/openskp/ReadSkpFile.h": "#pragma once\n",
            "src/gui/kernel-headers.txt": "openskp/ReadSkpFile.h  # no reason holds\n",
        }
        status, output = run(self.make_tree(tree))
        self.assertEqual(status, 1)
        self.assertIn("src/gui/kernel-headers.txt: openskp/ReadSkpFile.h may not be listed", output)
        self.assertIn("src/gui/src/Panel.cpp: reaches openskp/ReadSkpFile.h through application/Rows.h", output)

    def test_an_upward_kernel_include_still_fails(self):
        status, output = run(self.make_tree({"src/model/src/core/B.cpp": '#include "edits/Edit.h"\n'}))
        self.assertEqual(status, 1)
        self.assertIn("src/model/src/core/B.cpp:1:", output)

    def test_namespaces_unlike_their_folder_fail_at_their_line_with_the_names_expected(self):
        cases = [
            ("src/openskp/src/records/Read.cpp", "// Reads.\nnamespace skp {\n}\n",
             ":2: namespace skp, expected openskp or openskp::records or openskp::detail or openskp::records::detail"),
            ("src/application/src/input/Click.h", "namespace application::gesture {\n}\n",
             ":1: namespace application::gesture, expected application or application::input"),
            ("src/model/src/edits/Weld.cpp", "namespace model {\nnamespace weld {\n}\n}\n",
             ":2: namespace model::weld"),
            ("src/foundation/src/zip/Read.cpp", "namespace foundation::zip {\n}\n",
             ":1: namespace foundation::zip, expected zip or foundation or zip::detail or foundation::detail"),
            ("src/gfx/src/Device.cpp", "namespace detail {\n}\n", ":1: namespace detail, expected gfx or gfx::detail"),
            ("src/gui/include/gui/Theme.h", "namespace gui::theme {\n}\n",
             ":1: namespace gui::theme, expected gui or gui::detail"),
            ("src/gui/src/Rows.cpp", "namespace application {\nstruct Row {\n  int x;\n};\n}\n",
             ":1: namespace application, expected gui"),
            ("src/gui/src/Rows.h", "namespace application {\nint Count();\n}\n", ":1: namespace application"),
            ("src/interchange/src/Skm.cpp", "namespace materialfile {\nstruct Map {};\n}\n",
             ":1: namespace materialfile"),
        ]
        for name, text, place in cases:
            with self.subTest(name=name):
                status, output = run(self.make_tree({name: text}))
                self.assertEqual(status, 1, output)
                self.assertIn(name + place, output)

    def test_namespaces_that_follow_their_folder_pass(self):
        files = {
            "src/model/src/core/Stage.cpp": (
                "namespace model::detail::stage {\n}\nnamespace model::core {\n}\n"
                "namespace model {\nnamespace {\nnamespace helpers {\n}\n}\n}\n"),
            "src/model/include/model/project/Read.h": "namespace model::project {\n}\n",
            "src/foundation/include/foundation/zip/Read.h": "namespace zip {\n}\nnamespace zip::detail::records {\n}\n",
            "src/application/include/application/document/Task.h": (
                "namespace document {\n}\nnamespace application {\n}\n"),
            "src/application/include/application/extensions/Entry.h": "namespace extensions {\nstruct Entry {};\n}\n",
            "src/gui/src/Rows.cpp": (
                "namespace application {\nclass Row;\nstruct Cell;\nenum class Kind : int;\n"
                "template <typename T>\nclass List;\n}\nnamespace fs = std::filesystem;\n"
                "namespace Assimp {\nclass Importer {};\n}\nnamespace gui {\n}\n"),
            "src/gui/src/Text.cpp": (
                '// namespace other {\n/* namespace other { */\nnamespace gui {\n'
                'const char* k = "namespace other {";\nconst char* r = R"x(namespace other { })x";\n}\n'),
            "src/application/samples/Build.cpp": "namespace application::samples {\n}\n",
        }
        status, output = run(self.make_tree(files))
        self.assertEqual(status, 0, output)

    def test_the_repository_passes(self):
        status, output = run(ROOT)
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
