"""The one rule for a Python test that cannot run here, as tests/skip.sh has
it for the shell tests: outside CI it skips (exit 77, which CTest reports as
skipped); with CI=true a skip would hide a package missing from
scripts/setup.sh, so it fails and names what is missing."""

import os
import sys


def skip_or_fail(test, reason):
    """Ends the test `test`; `reason` names what is missing."""
    if os.environ.get("CI") == "true":
        sys.exit(f"{test}: {reason}; with CI=true a test may not skip, so this fails")
    print(f"{test}: {reason}, skipped")
    sys.exit(77)
