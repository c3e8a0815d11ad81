#!/usr/bin/env python3
"""One player's journey through Quillgate in a real, headless Chromium.

Starts the stand-in game and the built program in a new scratch folder, with the example scripts and
a process-page.lua of its own that marks every page, then as the player: opens the login form, logs
in and follows the redirect with the new session cookie, sees a page changed by the script, sees the
red box of a script that fails, polls the chat, and opens the log viewer's list and one log (an
earlier ascension's, which the login compresses). Each step leaves a screenshot in the folder, which
stays for a person to look at. Everything is on loopback, every wait is for a condition with a time
limit, the whole journey has one too, and everything it started is stopped at its end.

    journey.py [--program PATH] [--stand-in PATH] [--chromium PATH] [--chromedriver PATH] [--folder DIR]

Chromium and chromedriver are found on PATH unless given, here or as CHROMIUM and CHROMEDRIVER.
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # the journey's own modules leave no cache in the source tree
from programs import free_port, lay_out_folder, start_proxy, start_stand_in
from webdriver import Browser

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
JOURNEY_LIMIT = 120  # seconds for everything, start and stop included

# Puts a banner on every page: the character and how many pages of this session it has seen, which
# only a state carried from one page to the next can count.
MARKING_SCRIPT = r"""
local function banner(words)
  return '<div id="quillgate-banner" style="background: #2d5e3e; color: #fff; '
      .. 'font: 18px sans-serif; padding: 12px 16px; margin-bottom: 16px">' .. words .. '</div>'
end
if can_read_state() ~= "yes" then
  return (text:gsub("<body>", "<body>" .. banner("Quillgate is here; log in to play."), 1))
end
local seen = (tonumber(get_state("session", "journey pages")) or 0) + 1
set_state("session", "journey pages", tostring(seen))
local words = "Quillgate: " .. get_state("session", "character") .. "'s page " .. seen
    .. " of this session, " .. path .. ", marked by process-page.lua"
return (text:gsub("<body>", "<body>" .. banner(words), 1))
"""

FAILING_SCRIPT = 'error("the ink has run dry")\n'


class JourneyError(Exception):
    pass


def expect(holds, what):
    if not holds:
        raise JourneyError(what)


def printed(text):
    """A text in the logs' printed literal form (the fixture below holds only plain ASCII)."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def log_entry(turns, url, place, link):
    status = ('{"status":{"name":"Bob","ascensions":"10","turnsthisrun":"%d",'
              '"lastadv":{"name":"%s","link":"%s"}}}' % (turns, place, link))
    pairs = [("time", "2026-11-01 12:%02d:00 UTC" % turns), ("type", printed("page load")),
             ("status", printed(status)), ("requested url", url), ("parameters", "Nothing"),
             ("retrieved url", "http://127.0.0.1/" + url.lstrip("/")),
             ("page text", printed("<html><body>turn %d</body></html>" % turns))]
    return "[" + ",".join("(%s,%s)" % (printed(k), printed(v)) for k, v in pairs) + "]\n"


# Bob's previous ascension: three turns at the well (one with a fight page), one in the town, one on
# the main page (no place of its own) and a last turn, which a summary never shows.
EARLIER_LOG = "".join([
    log_entry(40, "/adventure.php?snarfblat=15", "The Old Well", "adventure.php?snarfblat=15"),
    log_entry(41, "/adventure.php?snarfblat=15", "The Old Well", "adventure.php?snarfblat=15"),
    log_entry(41, "/fight.php", "The Old Well", "adventure.php?snarfblat=15"),
    log_entry(42, "/adventure.php?snarfblat=15", "The Old Well", "adventure.php?snarfblat=15"),
    log_entry(43, "/town.php", "The Town", "town.php"),
    log_entry(44, "/main.php", "The Town", "town.php"),
    log_entry(45, "/town.php", "The Town", "town.php"),
])
EARLIER_SUMMARY = "[41-43] The Old Well\n[44] The Town\n[45] /main.php ???    Nothing -- ???"


class Journey:
    def __init__(self, options, folder):
        self.options = options
        self.folder = folder
        self.port = None
        self.game = self.proxy = self.browser = self.driver_log = None
        self.banner_count = None

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def shoot(self, name):
        self.browser.screenshot(os.path.join(self.folder, name))

    def write_script(self, name, text):
        with open(os.path.join(self.folder, "scripts", name), "w") as file:
            file.write(text)

    def banner(self):
        return self.browser.text(self.browser.wait_for_element("#quillgate-banner"))

    # The steps, in order; each fails by raising.
    def start(self):
        lay_out_folder(self.folder, os.path.join(SOURCE, "examples", "scripts"))
        self.write_script("process-page.lua", MARKING_SCRIPT)
        detailed = os.path.join(self.folder, "logs", "detailed")
        os.makedirs(detailed)
        with open(os.path.join(detailed, "Bob-11-detailed.txt"), "w") as file:
            file.write(EARLIER_LOG)
        self.game, settings = start_stand_in(self.options.stand_in, self.folder)
        self.port = free_port()
        self.proxy = start_proxy(self.options.program, self.folder, settings, self.port)
        profile = os.path.join(self.folder, "chromium-profile")
        os.makedirs(profile)
        self.driver_log = open(os.path.join(self.folder, "chromedriver.log"), "w")
        self.browser = Browser(self.options.chromium, self.options.chromedriver, profile, self.driver_log)

    def login_form(self):
        self.browser.open(self.url("login.php"))
        self.browser.wait_for_element('form[action="login.php"] input[name="loginname"]')
        password = self.browser.find('input[name="password"]')
        expect(password and self.browser.attribute(password, "value") == "", "no empty password field")
        banner = self.banner()
        expect("log in to play" in banner, banner)
        self.shoot("1-login-form.png")

    def login(self):
        self.browser.type(self.browser.find('input[name="loginname"]'), "Bob")
        self.browser.click(self.browser.find('input[type="submit"]'))
        self.browser.wait_for(lambda: self.browser.url() == self.url("game.php"), "the redirect to game.php")
        redirects = self.browser.run('return performance.getEntriesByType("navigation")[0].redirectCount;')
        expect(redirects == 1, "%s redirects to game.php" % redirects)
        cookies = self.browser.cookies()
        expect(cookies.get("PHPSESSID") == "standinbob", cookies)
        self.proxy.wait_for_console("Logging in as Bob (ascension 12)\n")
        self.proxy.wait_for_console("login.php redirect\n")
        self.browser.wait_for_text("h1", "The stand-in kingdom")
        banner = self.banner()
        expect(banner.startswith("Quillgate: Bob's page "), banner)
        self.banner_count = int(banner.split("'s page ")[1].split()[0])
        self.shoot("2-logged-in.png")

    def changed_page(self):
        self.browser.click(self.browser.wait_for_element('a[href="town.php"]'))
        self.browser.wait_for_text("p", "The town square is quiet.")
        expected = "Quillgate: Bob's page %d of this session, /town.php, marked by process-page.lua" % (
            self.banner_count + 1)
        banner = self.banner()
        expect(banner == expected, banner)
        self.shoot("3-changed-by-script.png")

    def red_box(self):
        self.write_script("process-page.lua", FAILING_SCRIPT)
        self.browser.open(self.url("town.php"))
        box = self.browser.wait_for_text('pre[style="color: red"]', "process-page.lua error: ")
        message = self.browser.text(box)
        expect("the ink has run dry" in message, message)
        expect(self.browser.find("#quillgate-banner") is None, "the failed script's page was used")
        self.browser.wait_for_text("p", "The town square is quiet.")  # the page stays usable
        self.shoot("4-red-box.png")

    def chat_poll(self):
        self.browser.open(self.url("newchatmessages.php?lasttime=0&j=1"))
        self.browser.wait_for_text("body", '{"msgs":[],"last":"1"}')
        self.shoot("5-chat-poll.png")

    def log_list(self):
        earlier = os.path.join(self.folder, "logs", "detailed", "Bob-11-detailed.txt")
        self.proxy.wait_for_console("compression ok, removing file " + earlier + "\n")
        def listed():  # the current log's first page load is written while the journey goes on
            self.browser.open(self.url("custom-logs"))
            return self.browser.find('a[href="custom-logs?which=Bob-12"]')
        self.browser.wait_for(listed, "the current log in the list")
        row = self.browser.text(self.browser.wait_for_text("tr", "Bob"))
        expect(row == "Bob 12, 11", row)
        expect(self.browser.find('small > a[href="custom-logs?which=Bob-11"]'), "no compressed log's link")
        self.shoot("6-log-list.png")

    def log(self):
        self.browser.click(self.browser.find('a[href="custom-logs?which=Bob-11"]'))
        shown = self.browser.text(self.browser.wait_for_element("pre"))
        expect(shown == EARLIER_SUMMARY, shown)
        self.shoot("7-log.png")

    def stop(self):
        """Ends what the journey started; whether the program, when it ran, stopped as it should."""
        if self.browser:
            self.browser.close()
        if self.driver_log:
            self.driver_log.close()
        status = self.proxy.stop() if self.proxy else 130
        if self.game:
            self.game.stop()
        return status == 130  # the program reports SIGTERM as an interruption


STEPS = [
    ("the stand-in game, Quillgate and Chromium start", Journey.start),
    ("the login form comes through the proxy", Journey.login_form),
    ("the login redirects to game.php with the session cookie", Journey.login),
    ("a page changed by process-page.lua", Journey.changed_page),
    ("a failing process-page.lua shows in a red box", Journey.red_box),
    ("a chat poll", Journey.chat_poll),
    ("the log viewer lists the current and the compressed log", Journey.log_list),
    ("the log viewer shows the earlier log's turns", Journey.log),
]


def options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    release = os.path.join(SOURCE, "build", "release")
    parser.add_argument("--program", default=os.path.join(release, "quillgate"))
    parser.add_argument("--stand-in", default=os.path.join(release, "tests", "end_to_end", "stand_in_game"))
    parser.add_argument("--chromium", default=os.environ.get("CHROMIUM") or shutil.which("chromium"))
    parser.add_argument("--chromedriver",
                        default=os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver"))
    parser.add_argument("--folder", help="the scratch folder (new and empty); a new one by default")
    chosen = parser.parse_args()
    for name in ("program", "stand_in", "chromium", "chromedriver"):
        path = getattr(chosen, name)
        if not path or not os.access(path, os.X_OK):
            parser.error("no %s found (%s)" % (name.replace("_", "-"), path))
        setattr(chosen, name, os.path.abspath(path))  # the programs run in the scratch folder
    return chosen


def over_time(signal_number, frame):
    raise TimeoutError("the journey took longer than %d s" % JOURNEY_LIMIT)


def main():
    chosen = options()
    folder = chosen.folder or tempfile.mkdtemp(prefix="quillgate-browser.")
    os.makedirs(folder, exist_ok=True)
    folder = os.path.abspath(folder)
    print("Journey folder: " + folder, flush=True)
    journey = Journey(chosen, folder)
    passed = failed = 0
    signal.signal(signal.SIGALRM, over_time)
    signal.alarm(JOURNEY_LIMIT)
    try:
        for name, step in STEPS:
            try:
                step(journey)
                passed += 1
                print("ok    " + name, flush=True)
            except Exception:
                failed += 1
                print("FAIL  " + name + "\n" + traceback.format_exc(), flush=True)
                if journey.browser:
                    try:
                        journey.shoot("failed.png")
                    except Exception as error:
                        print("no screenshot of the failure: %s" % error)
                break
    finally:
        signal.alarm(0)
        stopped = journey.stop()
    if not stopped:
        failed += 1
        print("FAIL  Quillgate stops at SIGTERM with status 130")
    if failed:
        print("The program's console is in quillgate.log; Chromium's driver wrote chromedriver.log.")
    print("Screenshots: " + folder)
    skipped = len(STEPS) - passed - (1 if passed < len(STEPS) else 0)
    print("browser: %d passed, %d failed" % (passed, failed) + (", %d skipped" % skipped if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
