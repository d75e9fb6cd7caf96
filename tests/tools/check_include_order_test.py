#!/usr/bin/env python3
"""The include-order check on small source trees: what it lets pass and what it reports."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-include-order")

README = """# Tree

## Layout

| level | folder | what |
|---|---|---|
| 1 | `core/` | seams |
| 2 | `engine/` | frames |
| 3 | `editors/` | windows |
| 3 | `showcontrol/` | windows |

## Times
| 9 | `tests/` | not part of the layout |
"""

# (name, the file and its text, the lines the check must print; none: it passes)
CASES = [
    ("a downward include passes", ("engine/Engine.cpp", '#include "core/Clock.h"\n'), []),
    ("an include in its own folder passes", ("engine/Engine.cpp", '#include "engine/Engine.h"\n'), []),
    ("a library header passes", ("engine/Engine.cpp", "#include <vector>\n#include \"JuceHeader.h\"\n"), []),
    ("an upward include is reported", ("core/Clock.cpp", '#include "core/Clock.h"\n#include "engine/Engine.h"\n'),
     ['core/Clock.cpp:2: core → engine ("engine/Engine.h": a higher folder)']),
    ("a sideways include is reported", ("editors/Window.cpp", '#include "showcontrol/Panel.h"\n'),
     ['editors/Window.cpp:1: editors → showcontrol ("showcontrol/Panel.h": a folder of the same level)']),
    ("a relative include is followed", ("core/Clock.cpp", '#include "../engine/Engine.h"\n'),
     ['core/Clock.cpp:1: core → engine ("../engine/Engine.h": a higher folder)']),
    ("an include of a folder out of the layout is reported", ("engine/Engine.cpp", '#include "tests/Helper.h"\n'),
     ['engine/Engine.cpp:1: engine → tests ("tests/Helper.h": a folder the Layout table does not name)']),
]

EXISTING = ["core/Clock.h", "engine/Engine.h", "showcontrol/Panel.h", "tests/Helper.h"]


def run_case(name, source, expected):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as readme:
            readme.write(README)
        for path, text in [(p, "") for p in EXISTING] + [source]:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, encoding="utf-8")
        reported = [line for line in result.stdout.splitlines() if not line.startswith("check-include-order:")]
        ok = reported == expected and result.returncode == (1 if expected else 0)
        if not ok:
            print(f"FAIL {name}: status {result.returncode}, printed:\n{result.stdout}")
        return ok


def main():
    failed = [name for name, source, expected in CASES if not run_case(name, source, expected)]
    print(f"{len(CASES) - len(failed)} of {len(CASES)} cases pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
