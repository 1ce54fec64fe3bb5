#!/usr/bin/env python3
"""The release's winget and Scoop manifests, on small stand-ins for its files.

manifests.py writes them for a stand-in installer and a portable zip with
the release's folder; check_manifests.py must find them whole, and then find
the fault in each broken copy of the table below: a file changed after its
sum was taken, a field or file gone, a switch, status or folder that the
installer or the zip does not have.
Exits 77 (skipped) without Python's yaml, and fails then with CI=true.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests"))
from skip import skip_or_fail
try:
    import check_manifests
except ImportError as error:
    skip_or_fail("manifests_test", f"{error} (python3-yaml)")

VERSION = "9.8.7"
HOMEPAGE = "https://github.com/bukvosdvig/bukvosdvig"
# 2025-12-22 12:00 UTC, a day in Vladivostok later.
EPOCH = "1766404800"
SETUP = f"bukvosdvig-{VERSION}-win64-setup.exe"
ZIP = f"bukvosdvig-{VERSION}-win64.zip"
INSTALLER = check_manifests.IDENTIFIER + ".installer.yaml"
DEFAULT_LOCALE = check_manifests.IDENTIFIER + ".locale.en-US.yaml"
RUSSIAN = check_manifests.IDENTIFIER + ".locale.ru-RU.yaml"
SCOOP = check_manifests.SCOOP_FILE


def make_release(dist):
    os.makedirs(dist)
    with open(os.path.join(dist, SETUP), "wb") as file:
        file.write(b"MZ stand-in installer\0" * 100)
    with zipfile.ZipFile(os.path.join(dist, ZIP), "w") as archive:
        folder = f"bukvosdvig-{VERSION}-win64"
        archive.writestr(f"{folder}/", b"")
        for name in ("bukvosdvig.exe", "LICENSE.txt", "README.txt"):
            archive.writestr(f"{folder}/{name}", f"stand-in {name}\r\n")
    written = subprocess.run(
        [sys.executable, os.path.join(HERE, "manifests.py"), "--version", VERSION, "--homepage", HOMEPAGE,
         "--installer", os.path.join(dist, SETUP), "--zip", os.path.join(dist, ZIP), "--out", dist],
        check=True, stdout=subprocess.PIPE, text=True, env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH, TZ="Asia/Vladivostok"),
    ).stdout.split()
    names = sorted(os.listdir(dist))
    sums = subprocess.run(["sha256sum", *names], cwd=dist, check=True, stdout=subprocess.PIPE, text=True).stdout
    with open(os.path.join(dist, "SHA256SUMS"), "w", encoding="utf-8") as file:
        file.write(sums)
    return written


def edit(name, change):
    """A row's fault: change(text) -> text, applied to the file name."""

    def apply(dist):
        path = os.path.join(dist, name)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        changed = change(text)
        assert changed != text, f"the row changes nothing in {name}"
        with open(path, "w", encoding="utf-8") as file:
            file.write(changed)

    return apply


def append(name, data):
    def apply(dist):
        with open(os.path.join(dist, name), "ab") as file:
            file.write(data)

    return apply


def remove(name):
    return lambda dist: os.remove(os.path.join(dist, name))


def scoop(change):
    def rewrite(text):
        manifest = json.loads(text)
        change(manifest)
        return json.dumps(manifest)

    return edit(SCOOP, rewrite)


# Each broken copy, and what the check must say of it.
ROWS = [
    ("the installer changed after it was hashed", append(SETUP, b"\0"), "InstallerSha256 is not the SHA-256"),
    ("the zip changed after it was hashed", append(ZIP, b"\0"), "hash is not the SHA-256"),
    ("the ru-RU locale file missing", remove(RUSSIAN), "ru-RU.yaml is missing"),
    ("License left out", edit(DEFAULT_LOCALE, lambda text: re.sub(r"\nLicense: .*", "", text)), "License is missing"),
    ("a scope's switch the installer does not read",
     edit(INSTALLER, lambda text: text.replace("Custom: /CURRENTUSER", "Custom: /USER")), "none that bukvosdvig.nsi"),
    ("only one scope", edit(INSTALLER, lambda text: text.replace("Scope: user", "Scope: machine")), "scopes are"),
    ("an exit status left out",
     edit(INSTALLER, lambda text: text.replace("InstallerReturnCode: 5", "InstallerReturnCode: 50")), "exit statuses"),
    ("a response winget does not know",
     edit(INSTALLER, lambda text: text.replace("packageInUse", "programRunning")), "not a ReturnResponse"),
    ("another product code", edit(INSTALLER, lambda text: text.replace("ProductCode: ", "ProductCode: x")),
     "ProductCode"),
    ("an installer URL of another tag", edit(INSTALLER, lambda text: text.replace(f"/v{VERSION}/", "/v0.0.1/", 1)),
     "not a file of the release page"),
    ("the Russian name in English", edit(RUSSIAN, lambda text: re.sub(r"PackageName: .*", "PackageName: X", text)),
     "PackageName"),
    ("a release date not the commit's", edit(INSTALLER, lambda text: re.sub(r"ReleaseDate: .*", "ReleaseDate: "
                                                                             '"2025-12-23"', text)), "ReleaseDate"),
    ("the zip's folder misnamed", scoop(lambda manifest: manifest.update(extract_dir="bukvosdvig-win64")), "extract_dir"),
    ("one shortcut name", scoop(lambda manifest: manifest["shortcuts"].pop()), "shortcuts"),
    ("autoupdate without $version",
     scoop(lambda manifest: manifest["autoupdate"]["architecture"]["64bit"].update(
         url=manifest["architecture"]["64bit"]["url"])), "autoupdate's url"),
    ("a manifest outside SHA256SUMS",
     edit("SHA256SUMS", lambda text: "".join(line for line in text.splitlines(True) if SCOOP not in line)),
     "SHA256SUMS lists"),
]


def main():
    failures = 0
    work = tempfile.mkdtemp(prefix="manifests_test.")
    try:
        whole = os.path.join(work, "whole")
        written = make_release(whole)
        os.environ["SOURCE_DATE_EPOCH"] = EPOCH
        expected = sorted(list(check_manifests.WINGET_FILES) + [SCOOP])
        if sorted(written) != expected:
            print(f"FAIL manifests.py wrote {written}, not {expected}")
            failures += 1
        problems = check_manifests.check(whole, VERSION, HOMEPAGE)
        print(("FAIL" if problems else "ok  ") + " the manifests as written")
        for problem in problems:
            print(f"     {problem}")
        failures += bool(problems)
        for number, (name, fault, expected_problem) in enumerate(ROWS):
            broken = os.path.join(work, str(number))
            shutil.copytree(whole, broken)
            fault(broken)
            problems = check_manifests.check(broken, VERSION, HOMEPAGE)
            found = any(expected_problem in problem for problem in problems)
            print(("ok  " if found else "FAIL") + f" {name}: {'; '.join(problems) or 'no problem found'}")
            failures += not found
    finally:
        shutil.rmtree(work)
    print(f"{len(ROWS) + 1 - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
