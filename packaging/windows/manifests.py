#!/usr/bin/env python3
"""Writes the winget and Scoop manifests of a release beside its files.

winget: the version, installer and default-locale (en-US) files of the
multi-file format, and a locale file for ru-RU, for the installer; Scoop: a
manifest for the portable zip. Both point at the files on the release page
of the tag vVERSION and carry their SHA-256.

Everything they say comes from where the program keeps it: the names,
summaries, descriptions, keywords, licence and publisher from the metainfo
(packaging/bukvosdvig.metainfo.xml.in), the uninstall entry's key (winget's
product code) and the command-line switches from the installer's script
(packaging/windows/bukvosdvig.nsi), and the folder in the zip from the zip.
The release date, where SOURCE_DATE_EPOCH is set, is that day in UTC, so
that the same commit writes the same bytes.

Prints the names of the files it wrote, one a line.
Usage: manifests.py --version V --homepage URL --installer SETUP.exe --zip PORTABLE.zip --out DIR
"""

import argparse
import datetime
import hashlib
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
METAINFO = os.path.join(HERE, "..", "bukvosdvig.metainfo.xml.in")
NSI = os.path.join(HERE, "bukvosdvig.nsi")

IDENTIFIER = "Bukvosdvig.Bukvosdvig"
MANIFEST_VERSION = "1.28.0"
DEFAULT_LOCALE = "en-US"
# The metainfo's languages as winget names them.
LOCALES = {None: DEFAULT_LOCALE, "ru": "ru-RU"}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

# What winget tells the user for each exit status of the installer other than
# 0 (the statuses are listed at the top of bukvosdvig.nsi and in README.md;
# the test holds the three to the same set). The failures that winget has no
# word for point at README's account of them.
RETURN_RESPONSES = {
    1: "cancelledByUser",
    2: "custom",  # failed, the installation as it was kept
    3: "systemNotSupported",
    4: "downgrade",
    5: "packageInUse",
    6: "custom",  # no administrator rights for all users
    7: "alreadyInstalled",  # installed the other way (all users or one user)
    8: "custom",  # failed, and a file of the installation could not be put back
}
# winget's scope, and the installer's switch for it.
SCOPES = {"machine": "/ALLUSERS", "user": "/CURRENTUSER"}


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def nsi_defines(path):
    defines = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            match = re.match(r'!define\s+(\w+)\s+"([^"]*)"', line)
            if match:
                defines[match.group(1)] = match.group(2)
    return defines


def metainfo(path):
    """The metainfo's texts, by winget locale."""
    root = ElementTree.parse(path).getroot()
    texts = {locale: {"keywords": [], "description": []} for locale in LOCALES.values()}
    for tag in ("name", "summary"):
        for element in root.findall(tag):
            texts[LOCALES[element.get(XML_LANG)]][tag] = element.text.strip()
    for paragraph in root.findall("description/p"):
        words = " ".join(paragraph.text.split())
        texts[LOCALES[paragraph.get(XML_LANG)]]["description"].append(words)
    for keyword in root.findall("keywords/keyword"):
        texts[LOCALES[keyword.get(XML_LANG)]]["keywords"].append(keyword.text.strip())
    common = {
        "license": root.findtext("project_license"),
        "publisher": root.findtext("developer_name"),
        "binary": root.findtext("provides/binary"),
    }
    return common, texts


def top_folder(zip_path):
    """The one folder at the top of the zip, which holds the program."""
    with zipfile.ZipFile(zip_path) as archive:
        tops = {name.split("/", 1)[0] for name in archive.namelist()}
    if len(tops) != 1:
        sys.exit(f"manifests.py: {zip_path} has not one folder at its top but {sorted(tops)}")
    return tops.pop()


PLAIN = re.compile(r"[A-Za-z/][A-Za-z0-9/<>=._+-]*")
YAML_WORDS = {"y", "n", "yes", "no", "on", "off", "true", "false", "null"}


def scalar(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if PLAIN.fullmatch(value) and value.lower() not in YAML_WORDS:
        return value
    # A JSON string is a YAML string too: quoted, with its escapes.
    return json.dumps(value, ensure_ascii=False)


def yaml_lines(value, indent=""):
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                yield f"{indent}{key}:"
                yield from yaml_lines(item, indent + "  ")
            else:
                yield f"{indent}{key}: {scalar(item)}"
    else:
        for item in value:
            if isinstance(item, dict):
                lines = list(yaml_lines(item, indent + "  "))
                yield f"{indent}- {lines[0].lstrip()}"
                yield from lines[1:]
            else:
                yield f"{indent}- {scalar(item)}"


def write(out, name, text):
    # Plain LF and UTF-8 without a byte-order mark, as both tools read them.
    with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as file:
        file.write(text)
    print(name)


def write_winget(out, manifest_type, name, fields):
    fields = dict(fields, ManifestType=manifest_type, ManifestVersion=MANIFEST_VERSION)
    schema = f"https://aka.ms/winget-manifest.{manifest_type}.{MANIFEST_VERSION}.schema.json"
    lines = [f"# yaml-language-server: $schema={schema}", "# Written by packaging/windows/manifests.py.", ""]
    write(out, name, "\n".join(lines + list(yaml_lines(fields))) + "\n")


def main():
    parser = argparse.ArgumentParser(description="Writes the winget and Scoop manifests of a release.")
    for option in ("--version", "--homepage", "--installer", "--zip", "--out"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    common, texts = metainfo(METAINFO)
    defines = nsi_defines(NSI)
    product_code = defines["UNINSTALL_KEY"].rsplit("\\", 1)[-1]
    release = f"{args.homepage}/releases/download/v{args.version}"
    readme = f"{args.homepage}#for-windows-users"
    package = {"PackageIdentifier": IDENTIFIER, "PackageVersion": args.version}

    write_winget(args.out, "version", f"{IDENTIFIER}.yaml", dict(package, DefaultLocale=DEFAULT_LOCALE))

    installer = dict(package)
    installer.update(
        InstallerType="nullsoft",
        InstallModes=["interactive", "silent", "silentWithProgress"],
        InstallerSwitches={"Silent": "/S", "SilentWithProgress": "/S", "InstallLocation": "/D=<INSTALLPATH>"},
        UpgradeBehavior="install",
        ProductCode=product_code,
    )
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        day = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).date()
        installer["ReleaseDate"] = day.isoformat()
    codes = []
    for code, response in RETURN_RESPONSES.items():
        codes.append({"InstallerReturnCode": code, "ReturnResponse": response})
        if response == "custom":
            codes[-1]["ReturnResponseUrl"] = readme
    installer["ExpectedReturnCodes"] = codes
    setup_url = f"{release}/{os.path.basename(args.installer)}"
    setup_hash = sha256(args.installer).upper()
    installer["Installers"] = []
    for scope, switch in SCOPES.items():
        entry = {"Architecture": "x64", "Scope": scope, "InstallerUrl": setup_url, "InstallerSha256": setup_hash,
                 "InstallerSwitches": {"Custom": switch}}
        # A silent install for all users needs the rights before it starts.
        if scope == "machine":
            entry["ElevationRequirement"] = "elevationRequired"
        installer["Installers"].append(entry)
    write_winget(args.out, "installer", f"{IDENTIFIER}.installer.yaml", installer)

    for locale, text in texts.items():
        fields = dict(package, PackageLocale=locale)
        if locale == DEFAULT_LOCALE:
            fields.update(Publisher=common["publisher"], PublisherUrl=args.homepage,
                          PublisherSupportUrl=f"{args.homepage}/issues")
        fields["PackageName"] = text["name"]
        if locale == DEFAULT_LOCALE:
            fields.update(PackageUrl=args.homepage, License=common["license"],
                          LicenseUrl=f"{args.homepage}/blob/v{args.version}/LICENSE")
        fields.update(ShortDescription=text["summary"], Description="\n\n".join(text["description"]))
        if locale == DEFAULT_LOCALE:
            fields["Moniker"] = common["binary"]
        fields["Tags"] = text["keywords"]
        fields["ReleaseNotesUrl"] = f"{args.homepage}/releases/tag/v{args.version}"
        kind = "defaultLocale" if locale == DEFAULT_LOCALE else "locale"
        write_winget(args.out, kind, f"{IDENTIFIER}.locale.{locale}.yaml", fields)

    folder = top_folder(args.zip)
    exe = f"{common['binary']}.exe"
    zip_name = os.path.basename(args.zip)
    # autoupdate's $version stands for the new version in the same names.
    scoop = {
        "version": args.version,
        "description": texts[DEFAULT_LOCALE]["summary"],
        "homepage": args.homepage,
        "license": common["license"],
        "architecture": {"64bit": {"url": f"{release}/{zip_name}", "hash": sha256(args.zip)}},
        "extract_dir": folder,
        "bin": exe,
        "shortcuts": [[exe, texts[locale]["name"]] for locale in ("ru-RU", DEFAULT_LOCALE)],
        "checkver": {"github": args.homepage},
        "autoupdate": {
            "architecture": {"64bit": {"url": f"{release}/{zip_name}".replace(args.version, "$version")}},
            "extract_dir": folder.replace(args.version, "$version"),
            "hash": {"url": "$baseurl/SHA256SUMS"},
        },
    }
    write(args.out, f"{common['binary']}.json", json.dumps(scoop, ensure_ascii=False, indent=4) + "\n")


if __name__ == "__main__":
    main()
