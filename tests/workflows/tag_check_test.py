#!/usr/bin/env python3
"""The release workflow's first check: the tag must be v and project(VERSION).

Runs that step's own script from .github/workflows/release.yml in the source
folder with each tag of the table, against the version CMake read from
CMakeLists.txt, so that a change to either that would let a wrong tag make a
release, or stop every release, fails here.
Usage: tag_check_test.py SOURCE_DIR PROJECT_VERSION
Exits 77 (skipped) without Python's yaml, and fails then with CI=true.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from skip import skip_or_fail
try:
    import yaml
except ImportError as error:
    skip_or_fail("tag_check_test", f"{error} (python3-yaml)")

STEP = "The tag is the project's version"


def main():
    source, version = sys.argv[1:]
    with open(os.path.join(source, ".github/workflows/release.yml"), encoding="utf-8") as file:
        workflow = yaml.safe_load(file)
    steps = [step for step in workflow["jobs"]["build"]["steps"] if step.get("name") == STEP]
    if len(steps) != 1:
        sys.exit(f"tag_check_test: the build job has no step named {STEP!r}")
    major, minor, patch = version.split(".")
    # tag, whether it may make the release
    rows = [
        (f"v{version}", True),
        (version, False),
        (f"v{major}.{minor}.{int(patch) + 1}", False),
        (f"v{major}.{minor}", False),
        (f"v{version}.0", False),
        ("", False),
    ]
    failed = 0
    for tag, allowed in rows:
        result = subprocess.run(["bash", "-e", "-c", steps[0]["run"]], cwd=source, env=dict(os.environ, TAG=tag),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        ok = (result.returncode == 0) == allowed
        failed += not ok
        verdict = "taken" if result.returncode == 0 else "refused"
        print(f"{'ok  ' if ok else 'FAIL'} tag {tag!r} {verdict} for version {version} {result.stdout.strip()}")
    print(f"{len(rows) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
