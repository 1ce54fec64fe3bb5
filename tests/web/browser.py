"""Debian's Chromium, headless, driven through chromedriver (WebDriver, whose
actions are real key, pointer and wheel events), and the page served on
127.0.0.1 only. Shared by the page's test and its benchmark."""
import contextlib
import ctypes
import functools
import http.server
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common import utils

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


class LoopbackService(Service):
    """chromedriver reached at 127.0.0.1: a minimal system (CI's) has no
    /etc/hosts to say what "localhost", Selenium's default, is."""

    @property
    def service_url(self):
        return "http://127.0.0.1:%d" % self.port

    def is_connectable(self):
        return utils.is_connectable(self.port, "127.0.0.1")


@contextlib.contextmanager
def chromium(width=438, height=183):
    """A new Chromium with an empty profile of its own, which nothing outside
    reaches, its page WIDTH x HEIGHT (the design's client area; headless
    Chromium makes a window at least 500 wide). Chromium is started here, its
    DevTools on 127.0.0.1, and chromedriver attached to it there: chromedriver
    would reach a Chromium of its own at "localhost", which a minimal system
    (CI's) may not resolve."""
    profile = tempfile.mkdtemp(prefix="bukvosdvig-chromium-")
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--user-data-dir=" + profile,
             "--window-size=%d,%d" % (width, height), "--remote-debugging-address=127.0.0.1",
             "--remote-debugging-port=0"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    # In a process group of its own, so that its children can be waited for,
    # and ended with this process however it ends (a test's timeout).
    process = subprocess.Popen([CHROMIUM, *flags, "about:blank"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=_end_with_parent)
    driver = None
    try:
        options = webdriver.ChromeOptions()
        options.debugger_address = "127.0.0.1:%d" % _devtools_port(profile, process)
        driver = webdriver.Chrome(service=LoopbackService(CHROMEDRIVER), options=options)
        driver.set_script_timeout(600)
        driver.chromium_group = process.pid  # for what reads Chromium's processes (the benchmarks)
        set_page_size(driver, width, height)
        yield driver
    finally:
        if driver is not None:
            driver.quit()
        process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        _end_group(process.pid)
        _remove(profile)


def _end_with_parent():
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _group_alive(group):
    """Whether a process of GROUP still runs: one ended but not yet reaped by
    whoever took it over writes nothing."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="ascii", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] not in ("Z", "X"):
            return True
    return False


def _end_group(group, timeout=10):
    """Waits for the processes left in Chromium's group (its renderers, its
    crash handler) to end, which may still write into the profile; ends them
    after TIMEOUT seconds."""
    end = time.monotonic() + timeout
    while _group_alive(group):
        if time.monotonic() > end:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(group, signal.SIGKILL)
            end = time.monotonic() + timeout
        time.sleep(0.05)


def _remove(folder, timeout=10):
    """The folder removed, again while a process outside the group still writes into it."""
    end = time.monotonic() + timeout
    while True:
        shutil.rmtree(folder, ignore_errors=True)
        if not os.path.lexists(folder):
            return
        if time.monotonic() > end:
            raise AssertionError("Chromium's profile %s could not be removed" % folder)
        time.sleep(0.1)


def renderer_rss(driver):
    """The resident memory (bytes) of the largest renderer of DRIVER's Chromium, the page's."""
    most = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="ascii", errors="replace") as f:
                group = int(f.read().rsplit(")", 1)[1].split()[2])
            if group != driver.chromium_group:
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open("/proc/%s/status" % entry, encoding="ascii") as f:
                rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        except (OSError, StopIteration, ValueError, IndexError):
            continue
        most = max(most, rss * 1024)
    return most


def _devtools_port(profile, process, timeout=120):
    """The port that Chromium writes into its profile once its DevTools listen."""
    path = os.path.join(profile, "DevToolsActivePort")
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if process.poll() is not None:
            raise AssertionError("Chromium ended (status %d) before its DevTools listened" % process.returncode)
        try:
            with open(path, encoding="ascii") as f:
                lines = f.read().split("\n")
            if len(lines) > 1 and lines[0].isdigit():
                return int(lines[0])
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    raise AssertionError("waited %d s for Chromium's DevTools to listen (%s)" % (timeout, path))


def set_page_size(driver, width, height):
    """The window sized so that its page is WIDTH x HEIGHT."""
    driver.set_window_size(width, height)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])


class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Server:
    """The page's folder on http://127.0.0.1:PORT/, which may be stopped and started again on its port."""

    def __init__(self, folder):
        self.folder = folder
        self.port = 0
        self.httpd = None

    def start(self):
        handler = functools.partial(_Quiet, directory=self.folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return "http://127.0.0.1:%d/" % self.port

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.httpd = None


def wait_until(driver, script, what, timeout=60):
    """Runs the script until it returns a true value; fails naming what was waited for."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script)
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("waited %d s for %s" % (timeout, what))
        time.sleep(0.05)


def load(driver, url):
    driver.get(url)
    wait_until(driver, "return document.documentElement.dataset.ready === 'true'", "the page's module to start")
