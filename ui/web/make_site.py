#!/usr/bin/env python3
"""Makes the page's folder: the sources as they are, the module's bytes
inside uMain.js, the service worker's cache named after every file's
contents, and the icons. The same inputs give the same bytes.

Usage: make_site.py OUT_DIR SOURCE_DIR RULES.WASM ICON.SVG ICON-192.PNG ICON-512.PNG
"""
import base64
import hashlib
import pathlib
import shutil
import sys

# Every file of the page, in the order the service worker fetches them.
FILES = ["index.html", "style.css", "uMain.js", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png"]


def main(out, source, wasm, icon, icon192, icon512):
    out, source = pathlib.Path(out), pathlib.Path(source)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    for name in ("index.html", "style.css", "manifest.webmanifest"):
        shutil.copyfile(source / name, out / name)
    module = base64.b64encode(pathlib.Path(wasm).read_bytes()).decode("ascii")
    script = (source / "uMain.js").read_text(encoding="utf-8")
    if script.count("@RULES_WASM_BASE64@") != 1:
        sys.exit("make_site.py: uMain.js must hold @RULES_WASM_BASE64@ once")
    (out / "uMain.js").write_text(script.replace("@RULES_WASM_BASE64@", module), encoding="utf-8")
    shutil.copyfile(icon, out / "icon.svg")
    shutil.copyfile(icon192, out / "icon-192.png")
    shutil.copyfile(icon512, out / "icon-512.png")

    contents = hashlib.sha256()
    for name in FILES:
        contents.update(name.encode() + b"\0" + (out / name).read_bytes())
    worker = (source / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("@CACHE_NAME@", "bukvosdvig-" + contents.hexdigest()[:16])
    worker = worker.replace("@FILES@", ", ".join('"%s"' % name for name in ["./"] + FILES))
    (out / "sw.js").write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(*sys.argv[1:])
