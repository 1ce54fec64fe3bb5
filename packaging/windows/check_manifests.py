#!/usr/bin/env python3
"""Checks the winget and Scoop manifests in a release's folder.

Every field that winget's format requires of each file, the fields the
release relies on (scopes and their switches, the product code, the exit
statuses, the silent and upgrade behaviour, names in English and Russian),
and that each URL names a file of the folder whose SHA-256 is the one given;
with SHA256SUMS in the folder, that it covers every other file there and that
each sum is right. The installer's own script (bukvosdvig.nsi) and README.md
are what the fields are held to, not the writer.

Exits 1 and names each problem where there is one.
Usage: check_manifests.py DIST VERSION HOMEPAGE
"""

import datetime
import hashlib
import json
import os
import re
import sys
import zipfile

import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
NSI = os.path.join(HERE, "bukvosdvig.nsi")
README = os.path.join(HERE, "..", "..", "README.md")

IDENTIFIER = "Bukvosdvig.Bukvosdvig"
# winget's files: each one's type, and what the format requires of it beyond
# PackageIdentifier, PackageVersion, ManifestType and ManifestVersion.
WINGET_FILES = {
    f"{IDENTIFIER}.yaml": ("version", ["DefaultLocale"]),
    f"{IDENTIFIER}.installer.yaml": ("installer", ["Installers"]),
    f"{IDENTIFIER}.locale.en-US.yaml": (
        "defaultLocale", ["PackageLocale", "Publisher", "PackageName", "License", "ShortDescription"]),
    f"{IDENTIFIER}.locale.ru-RU.yaml": ("locale", ["PackageLocale", "PackageName", "ShortDescription"]),
}
INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
SCOOP_FILE = "bukvosdvig.json"
SCOOP_REQUIRED = ["version", "description", "homepage", "license", "architecture", "extract_dir", "bin",
                  "shortcuts", "checkver", "autoupdate"]
# winget's words for an exit status (its schema's ReturnResponse).
RETURN_RESPONSES = {
    "packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse", "missingDependency",
    "diskFull", "insufficientMemory", "invalidParameter", "noNetwork", "contactSupport", "rebootRequiredToFinish",
    "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser", "alreadyInstalled", "downgrade",
    "blockedByPolicy", "systemNotSupported", "custom"}
CYRILLIC = re.compile("[А-Яа-яЁё]")
LATIN = re.compile("[A-Za-z]")


def in_russian(text):
    return len(CYRILLIC.findall(text)) > len(LATIN.findall(text))


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def nsi():
    """The installer script's defines, the switches it reads, and its exit statuses."""
    with open(NSI, encoding="utf-8") as file:
        text = file.read()
    defines = dict(re.findall(r'^!define\s+(\w+)\s+"([^"]*)"', text, re.MULTILINE))
    switches = set(re.findall(r'GetOptions\}\s+\$\w+\s+"(/[A-Z]+)"', text))
    header = " ".join(line[1:].strip() for line in text.split("\n") if line.startswith(";"))
    statuses = header.split("Exit status:", 1)[1].split("The uninstaller", 1)[0]
    codes = {int(code) for code in re.findall(r"(?:^|;)\s*(\d+) ", statuses)}
    return defines, switches, codes


def readme_codes():
    with open(README, encoding="utf-8") as file:
        text = " ".join(file.read().split())
    sentence = text.split("It exits with ", 1)[1].split(". ", 1)[0]
    return {int(code) for code in re.findall(r"(?:^|, )(\d+) (?:when|on|without)", sentence)}


def release_file(dist, url, prefix, problems, what):
    """The file of dist that url names on the release page, or None."""
    if not isinstance(url, str) or not url.startswith(prefix + "/"):
        problems.append(f"{what}: {url!r} is not a file of the release page {prefix}/")
        return None
    path = os.path.join(dist, url[len(prefix) + 1:])
    if not os.path.isfile(path):
        problems.append(f"{what}: {url} names no file of the release")
        return None
    return path


def check_winget(dist, version, homepage, problems):
    defines, switches, codes = nsi()
    release = f"{homepage}/releases/download/v{version}"
    manifests = {}
    for name, (manifest_type, required) in WINGET_FILES.items():
        path = os.path.join(dist, name)
        if not os.path.isfile(path):
            problems.append(f"{name} is missing")
            continue
        with open(path, encoding="utf-8") as file:
            manifest = yaml.safe_load(file)
        if not isinstance(manifest, dict):
            problems.append(f"{name} is not a YAML mapping")
            continue
        manifests[manifest_type] = manifest
        for field in ["PackageIdentifier", "PackageVersion", "ManifestType", "ManifestVersion"] + required:
            if manifest.get(field) in (None, "", []):
                problems.append(f"{name}: {field} is missing")
        expected = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version, "ManifestType": manifest_type}
        for field, value in expected.items():
            if manifest.get(field) not in (None, value):
                problems.append(f"{name}: {field} is {manifest.get(field)!r}, not {value!r}")
    if len({str(manifest.get("ManifestVersion")) for manifest in manifests.values()}) > 1:
        problems.append("the winget files are not of one ManifestVersion")
    for manifest in manifests.values():
        if not re.fullmatch(r"\d+\.\d+\.\d+", str(manifest.get("ManifestVersion"))):
            problems.append(f"ManifestVersion {manifest.get('ManifestVersion')!r} is not a version of the format")

    default, locale = manifests.get("defaultLocale", {}), manifests.get("locale", {})
    if "version" in manifests and manifests["version"].get("DefaultLocale") != default.get("PackageLocale"):
        problems.append("DefaultLocale is not the default-locale file's PackageLocale")
    names = {"defaultLocale": (default, "en-US", defines["LATIN_NAME"]), "locale": (locale, "ru-RU", defines["NAME"])}
    for kind, (manifest, language, name) in names.items():
        if not manifest:
            continue
        if manifest.get("PackageLocale") != language:
            problems.append(f"the {kind} file's PackageLocale is {manifest.get('PackageLocale')!r}, not {language}")
        if manifest.get("PackageName") != name:
            problems.append(f"the {language} PackageName is {manifest.get('PackageName')!r}, not {name!r}")
        russian = language == "ru-RU"
        for field in ("ShortDescription", "Description"):
            text = manifest.get(field)
            if not isinstance(text, str) or in_russian(text) != russian:
                problems.append(f"the {language} {field} is not in {'Russian' if russian else 'English'}: {text!r}")

    installer = manifests.get("installer")
    if not installer:
        return
    product_code = defines["UNINSTALL_KEY"].rsplit("\\", 1)[-1]
    if installer.get("ProductCode") != product_code:
        problems.append(f"ProductCode is {installer.get('ProductCode')!r}, not the uninstall entry's {product_code!r}")
    if installer.get("UpgradeBehavior") != "install":
        problems.append("UpgradeBehavior is not install: the installer upgrades where it is")
    date = installer.get("ReleaseDate")
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch and str(date) != datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).date().isoformat():
        problems.append(f"ReleaseDate {date!r} is not the day of SOURCE_DATE_EPOCH")
    returned = {}
    for entry in installer.get("ExpectedReturnCodes") or []:
        returned[entry.get("InstallerReturnCode")] = entry
        if entry.get("ReturnResponse") not in RETURN_RESPONSES:
            problems.append(f"exit status {entry.get('InstallerReturnCode')}: {entry.get('ReturnResponse')!r} "
                            "is not a ReturnResponse of winget")
        if entry.get("ReturnResponse") == "custom" and not entry.get("ReturnResponseUrl"):
            problems.append(f"exit status {entry.get('InstallerReturnCode')}: custom without a ReturnResponseUrl")
    if set(returned) != codes - {0} or codes != readme_codes():
        problems.append(f"the exit statuses are {sorted(returned)} in ExpectedReturnCodes, {sorted(codes)} in "
                        f"bukvosdvig.nsi and {sorted(readme_codes())} in README.md")
    if installer.get("InstallerSuccessCodes"):
        problems.append("InstallerSuccessCodes: the installer succeeds with 0 alone")

    scopes = {}
    for entry in installer.get("Installers") or []:
        merged = dict(installer, **entry)
        merged["InstallerSwitches"] = dict(installer.get("InstallerSwitches") or {}, **(entry.get("InstallerSwitches") or {}))
        scope = merged.get("Scope")
        scopes[scope] = merged
        what = f"the {scope} installer"
        for field in INSTALLER_REQUIRED:
            if not merged.get(field):
                problems.append(f"{what}: {field} is missing")
        if merged.get("InstallerType") != "nullsoft":
            problems.append(f"{what}: InstallerType is {merged.get('InstallerType')!r}, not nullsoft")
        if merged.get("Architecture") != "x64":
            problems.append(f"{what}: Architecture is not x64")
        switches_given = merged["InstallerSwitches"]
        if switches_given.get("Silent") != "/S" or switches_given.get("SilentWithProgress") != "/S":
            problems.append(f"{what}: Silent and SilentWithProgress are not /S")
        if switches_given.get("InstallLocation") != "/D=<INSTALLPATH>":
            problems.append(f"{what}: InstallLocation is not /D=<INSTALLPATH>")
        if switches_given.get("Custom") not in switches:
            problems.append(f"{what}: switch {switches_given.get('Custom')!r} is none that bukvosdvig.nsi reads")
        if not {"silent", "silentWithProgress", "interactive"} <= set(merged.get("InstallModes") or []):
            problems.append(f"{what}: InstallModes lack one of interactive, silent, silentWithProgress")
        path = release_file(dist, merged.get("InstallerUrl"), release, problems, what)
        if path and str(merged.get("InstallerSha256", "")).lower() != sha256(path):
            problems.append(f"{what}: InstallerSha256 is not the SHA-256 of {os.path.basename(path)}")
    if set(scopes) != {"machine", "user"}:
        problems.append(f"the installers' scopes are {sorted(map(str, scopes))}, not machine and user")
    elif scopes["machine"]["InstallerSwitches"].get("Custom") == scopes["user"]["InstallerSwitches"].get("Custom"):
        problems.append("the two scopes are given the same switch")
    elif scopes["machine"].get("ElevationRequirement") != "elevationRequired":
        problems.append("the machine installer does not ask for elevation, which a silent install for all users needs")


def check_scoop(dist, version, homepage, problems):
    defines, _, _ = nsi()
    path = os.path.join(dist, SCOOP_FILE)
    if not os.path.isfile(path):
        problems.append(f"{SCOOP_FILE} is missing")
        return
    with open(path, encoding="utf-8") as file:
        scoop = json.load(file)
    for field in SCOOP_REQUIRED:
        if not scoop.get(field):
            problems.append(f"{SCOOP_FILE}: {field} is missing")
    if scoop.get("version") != version:
        problems.append(f"{SCOOP_FILE}: version is {scoop.get('version')!r}, not {version!r}")
    if scoop.get("homepage") != homepage:
        problems.append(f"{SCOOP_FILE}: homepage is {scoop.get('homepage')!r}")
    build = (scoop.get("architecture") or {}).get("64bit") or {}
    release = f"{homepage}/releases/download/v{version}"
    zip_path = release_file(dist, build.get("url"), release, problems, f"{SCOOP_FILE}: url")
    if zip_path:
        if build.get("hash") != sha256(zip_path):
            problems.append(f"{SCOOP_FILE}: hash is not the SHA-256 of {os.path.basename(zip_path)}")
        with zipfile.ZipFile(zip_path) as archive:
            members = set(archive.namelist())
        program = f"{scoop.get('extract_dir')}/{scoop.get('bin')}"
        if program not in members:
            problems.append(f"{SCOOP_FILE}: extract_dir and bin name {program}, which the zip does not hold")
    shortcuts = scoop.get("shortcuts") or []
    if sorted(name for _, name in shortcuts) != sorted([defines["NAME"], defines["LATIN_NAME"]]) or any(
            target != scoop.get("bin") for target, _ in shortcuts):
        problems.append(f"{SCOOP_FILE}: shortcuts are {shortcuts}, not the program under its Russian and Latin names")
    if scoop.get("checkver") != {"github": homepage}:
        problems.append(f"{SCOOP_FILE}: checkver does not look at the releases of {homepage}")
    update = scoop.get("autoupdate") or {}
    new_url = ((update.get("architecture") or {}).get("64bit") or {}).get("url", "")
    if "$version" not in new_url or new_url.replace("$version", version) != build.get("url"):
        problems.append(f"{SCOOP_FILE}: autoupdate's url {new_url!r} is not this release's with $version")
    if str(update.get("extract_dir", "")).replace("$version", version) != scoop.get("extract_dir"):
        problems.append(f"{SCOOP_FILE}: autoupdate's extract_dir is not this release's with $version")
    if update.get("hash") != {"url": "$baseurl/SHA256SUMS"}:
        problems.append(f"{SCOOP_FILE}: autoupdate does not take the hash from the release's SHA256SUMS")


def check_sums(dist, problems):
    path = os.path.join(dist, "SHA256SUMS")
    if not os.path.isfile(path):
        return
    listed = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            digest, name = line.rstrip("\n").split("  ", 1)
            listed[name] = digest
    present = set(os.listdir(dist)) - {"SHA256SUMS"}
    if set(listed) != present:
        problems.append(f"SHA256SUMS lists {sorted(listed)}, the folder holds {sorted(present)}")
    for name, digest in listed.items():
        if name in present and sha256(os.path.join(dist, name)) != digest:
            problems.append(f"SHA256SUMS: the sum of {name} is wrong")


def check(dist, version, homepage):
    problems = []
    check_winget(dist, version, homepage, problems)
    check_scoop(dist, version, homepage, problems)
    check_sums(dist, problems)
    return problems


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_manifests.py DIST VERSION HOMEPAGE")
    problems = check(*sys.argv[1:])
    for problem in problems:
        print(f"check_manifests: {problem}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"the manifests in {sys.argv[1]} are complete and their sums right")


if __name__ == "__main__":
    main()
