#!/usr/bin/env python3
"""The benchmark behind `make bench`: starts nginx as the game and the proxies
beside it, all on loopback, measures the figures with quillgate_bench, prints
each against its limits and ends everything it started. It exits with status 1
when a figure misses its "must".

    bench/run_bench.py --quillgate build/release/quillgate --tool build/bench-tool/quillgate_bench

--figures repeatable measures only the figures that do not depend on how busy
the machine is (memory, threads and descriptors; the stops and stored rows of
the state's sizes), for CI; --figures speed only the page times, for quick A/B
runs of a change (e.g. with --rounds 300); --figures state only the state's sizes."""

import argparse
import contextlib
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import game_pages
import servers

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
MB = 1_000_000
# A timed phase in the proxy's timing log: "  [    0.7ms] fetchpage: /inventory.php @ <time>".
PHASE_LINE = re.compile(r"^ +\[ *([0-9.]+)ms\] ([^:@]+)")

# How much a count's level over the last 1,000 pages of the soak (the median of
# its samples, so that the short-lived threads and connections of the page in
# flight don't count) may exceed its level over pages 1,000 to 2,000. 2 MB is
# about 250 bytes a page over 8,000 pages.
FLAT_TOLERANCE = {"threads": 2, "descriptors": 4, "resident": 2 * MB}


class Figure:
    def __init__(self, name, measured, must, aim="", passed=None, repeatable=False):
        self.name, self.measured, self.must, self.aim = name, measured, must, aim
        self.passed, self.repeatable = passed, repeatable


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def run_tool(tool, *arguments, env=None, cwd=None):
    done = subprocess.run([tool, *arguments], env=env, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("quillgate_bench %s failed: %s" % (arguments[0], done.stderr.strip()))
    return done.stdout


def soak_samples(output):
    """The soak's samples: (way, page, resident kB, threads, descriptors) each."""
    return [[int(w) for w in line.split()[1:]] for line in output.splitlines() if line.startswith("sample")]


def cpu_seconds(pid):
    """The CPU time that the process has used so far, its threads' together."""
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def numbers_of(output, label):
    for line in output.splitlines():
        words = line.split()
        if words and " ".join(words[:len(label.split())]) == label:
            return [float(w) for w in words[len(label.split()):]]
    raise RuntimeError("no line " + label + " in: " + output[-300:])


def timed_child(command, env=None, stdout=subprocess.DEVNULL):
    """Wall time in seconds and peak resident memory in bytes of one command."""
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        raise RuntimeError("%s failed: %s" % (command[0], error.strip()))
    return seconds, usage.ru_maxrss * 1024


class Bench:
    def __init__(self, args):
        self.args = args
        self.scratch = os.path.abspath(args.scratch)
        self.game = os.path.join(self.scratch, "game")
        self.stubs = os.path.join(self.scratch, "stubs")
        self.game_port = servers.free_port()
        self.lua_port = servers.free_port()
        self.proxy_pids = {}

    def prepare_scratch(self):
        shutil.rmtree(self.scratch, ignore_errors=True)
        os.makedirs(self.scratch)
        os.chmod(self.scratch, 0o755)
        game_pages.write_game_files(HERE, self.game)
        servers.make_browser_stub(self.stubs)

    def start_game(self, stack):
        scripts = os.path.join(self.scratch, "nginx-scripts")
        shutil.copytree(os.path.join(HERE, "scripts"), scripts)
        conf = os.path.join(self.scratch, "nginx.conf")
        game_pages.write_nginx_configuration(conf, self.scratch, scripts, self.game, self.game_port, self.lua_port)
        nginx = servers.start_nginx(conf, os.path.join(self.scratch, "nginx-console.txt"))
        stack.callback(nginx.stop)
        for port in (self.game_port, self.lua_port):
            url = "http://127.0.0.1:%d/%s" % (port, game_pages.MAIN_PAGE)
            servers.wait_until(lambda: (nginx.check_running(), servers.answers(url) == 200)[1],
                               "nginx on port %d" % port)

    def start_proxy(self, stack, name, scripts, automation, entries=100, program=None):
        """A proxy in a folder of its own with its character logged in."""
        folder = os.path.join(self.scratch, name)
        servers.lay_out_proxy_folder(folder, scripts)
        env = servers.proxy_environment(servers.free_port(), self.game_port, os.path.join(folder, "data"),
                                        self.stubs)
        cookie = "PHPSESSID=bench" + name
        run_tool(self.args.tool, "prepare", "--cookie", cookie, "--name", name.capitalize(), "--server",
                 env["QUILLGATE_SERVER"], "--automation", automation, "--entries", str(entries), env=env)
        proxy = servers.start_proxy(name, program or self.args.quillgate, folder, env)
        stack.callback(proxy.stop)
        self.proxy_pids[name] = proxy.pid
        return proxy, cookie + "@http://127.0.0.1:%s/" % env["QUILLGATE_PORT"], folder

    def page(self, name):
        return os.path.join(self.game, name)

    # -- the speed figures -------------------------------------------------

    def speed(self, stack):
        examples = os.path.join(SOURCE, "examples", "scripts")
        ways = [
            ("no proxy", "@http://127.0.0.1:%d/" % self.game_port, None),
            ("nginx with Lua", "@http://127.0.0.1:%d/" % self.lua_port, None),
            ("nginx, the passes alone (LuaJIT, no fetch)", "@http://127.0.0.1:%d/passes-only/" % self.lua_port, None),
            ("Quillgate", *self.start_proxy(stack, "passes", os.path.join(HERE, "scripts"), "no")[1:]),
            ("Quillgate, example scripts, automation off",
             *self.start_proxy(stack, "examplesoff", examples, "no")[1:]),
            ("Quillgate, example scripts, automation on",
             *self.start_proxy(stack, "exampleson", examples, "yes")[1:]),
        ]
        if self.args.compare:
            ways.append(("Quillgate, the compared program",
                         *self.start_proxy(stack, "compared", os.path.join(HERE, "scripts"), "no",
                                           program=self.args.compare)[1:]))
        cpu_before = {name: cpu_seconds(pid) for name, pid in self.proxy_pids.items()}
        output = run_tool(self.args.tool, "time", "--expect", self.page(game_pages.MAIN_PAGE),
                          "--rounds", str(self.args.rounds), "--warmup", "20", "--pause-ms", "5",
                          *[way + game_pages.MAIN_PAGE for _, way, _ in ways])
        times = {name: numbers_of(output, "way %d" % i) for i, (name, _, _) in enumerate(ways)}
        pages = self.args.rounds + 20
        cpu = {name: (cpu_seconds(pid) - cpu_before[name]) * 1000 / pages for name, pid in self.proxy_pids.items()}
        passes = numbers_of(run_tool(self.args.tool, "passes", "--scripts", os.path.join(HERE, "scripts"),
                                     "--page", self.page(game_pages.MAIN_PAGE), "--rounds", "200"), "passes")
        self.logged_pages = [(name, folder) for name, _, folder in ways if folder]

        print("\nPage times over %d interleaved rounds, ms (40 kB page, new connection, 5 ms apart):"
              % self.args.rounds)
        print("  %-46s %8s %8s %8s" % ("", "median", "p90", "p99"))
        for name, values in times.items():
            print("  %-46s %8.3f %8.3f %8.3f" % (name, statistics.median(values), percentile(values, 0.9),
                                                 percentile(values, 0.99)))
        print("  %-46s %8.3f %8.3f %8.3f" % ("the two Lua passes alone (in-process, Lua 5.1)",
                                             statistics.median(passes), percentile(passes, 0.9),
                                             percentile(passes, 0.99)))
        print("\nThe proxies' CPU time per page, all their threads (ms; the machine's load does not add to it):")
        for name, ms in cpu.items():
            print("  %-46s %8.2f" % (name, ms))
        measured = [ways[3]] + ([ways[-1]] if self.args.compare else [])
        for name, _, folder in measured:
            print("\nWhere the time goes in %s (its timing log, median ms of the same pages):" % name)
            for phase, ms in self.phases(folder, 20):
                print("  %-46s %8.3f" % (phase, ms))
        median = {name: statistics.median(values) for name, values in times.items()}
        against_nginx = median["Quillgate"] / median["nginx with Lua"]
        if self.args.compare:
            print("\nThe compared program against nginx with Lua: %.2f times (the first: %.2f)"
                  % (median["Quillgate, the compared program"] / median["nginx with Lua"], against_nginx))
        automation = (median["Quillgate, example scripts, automation on"]
                      / median["Quillgate, example scripts, automation off"])
        return [
            Figure("median page time against nginx with Lua", "%.2f times" % against_nginx, "at most 1.33",
                   "below 1", against_nginx <= 1.33),
            Figure("example scripts, automation on against off", "%.2f times" % automation, "at most 1.5", "",
                   automation <= 1.5),
        ]

    def phases(self, folder, skip):
        """The median time of each phase that the proxy's timing log shows, over
        the pages after the first `skip` (the warm-up)."""
        times = {}
        with open(os.path.join(folder, "timing-log.txt"), errors="replace") as log:
            for line in log:
                match = PHASE_LINE.match(line)
                if match:
                    times.setdefault(match.group(2).strip(), []).append(float(match.group(1)))
        return [(name, statistics.median(values[skip:])) for name, values in times.items() if len(values) > skip]

    def check_logs(self):
        """Every page of the speed run is in its proxy's detailed log and text logs."""
        expected = self.args.rounds + 20
        for name, folder in self.logged_pages:
            detailed = os.path.join(folder, "data", "logs", "detailed")
            lines = sum(sum(1 for _ in open(os.path.join(detailed, f), "rb")) for f in os.listdir(detailed))
            texts = [f for f in ("debug-log.txt", "timing-log.txt", "http-log.txt", "lua-log.txt")
                     if os.path.getsize(os.path.join(folder, f)) > 0]
            print("  %-46s %d detailed-log entries for %d pages; text logs: %s"
                  % (name, lines, expected, ", ".join(texts)))
            if lines < expected:
                raise RuntimeError(name + " logged fewer pages than it served")

    # -- the soak ----------------------------------------------------------

    def soak(self, stack):
        proxy, way, _ = self.start_proxy(stack, "soak", os.path.join(HERE, "scripts"), "no")
        output = run_tool(self.args.tool, "soak", "--pid", str(proxy.pid), "--pages", str(self.args.soak_pages),
                          "--every", "100", "--expect", self.page(game_pages.SMALL_PAGE),
                          way + game_pages.SMALL_PAGE)
        samples = [s[1:] for s in soak_samples(output) if s[0] == 0]
        times = numbers_of(output, "times 0")
        series = {"resident": [s[1] * 1024 for s in samples], "threads": [s[2] for s in samples],
                  "descriptors": [s[3] for s in samples]}
        pages = [s[0] for s in samples]
        early = [i for i, p in enumerate(pages) if 1000 <= p <= 2000]
        late = [i for i, p in enumerate(pages) if p >= pages[-1] - 1000]
        growth = {k: statistics.median(v[i] for i in late) - statistics.median(v[i] for i in early)
                  for k, v in series.items()}
        flat = all(growth[k] <= FLAT_TOLERANCE[k] for k in growth)
        peak = max(series["resident"])
        soaked = format(self.args.soak_pages, ",")
        print("\nSoak: %d pages of 10 kB back to back, median %.3f ms, %.0f pages a second"
              % (len(times), statistics.median(times), len(times) / (sum(times) / 1000)))
        print("  %8s %12s %8s %12s" % ("page", "resident MB", "threads", "descriptors"))
        for s in samples:
            if s[0] % 1000 == 0:
                print("  %8d %12.1f %8d %12d" % (s[0], s[1] * 1024 / MB, s[2], s[3]))
        return [
            Figure("%s pages: growth from pages 1,000-2,000 to the last 1,000" % soaked,
                   "%+.1f MB, %+.0f threads, %+.0f descriptors" % (growth["resident"] / MB, growth["threads"],
                                                             growth["descriptors"]),
                   "flat", "", flat, repeatable=True),
            Figure("%s pages: peak resident memory" % soaked, "%.1f MB" % (peak / MB), "under 50 MB", "", peak < 50 * MB,
                   repeatable=True),
        ]

    # -- the state's size --------------------------------------------------

    def state_size(self, stack):
        """Three proxies whose characters keep 100, 1,000 and 10,000 state
        entries, a script that changes one entry a page, asked in turn; then each
        is stopped as Ctrl+C stops it, and its state database is checked against
        its state files."""
        sizes = (100, 1000, 10_000)
        scripts = os.path.join(HERE, "state_scripts")
        proxies = [self.start_proxy(stack, "state%d" % n, scripts, "no", entries=n) for n in sizes]
        pages = self.args.state_pages
        output = run_tool(self.args.tool, "soak", "--pid", ",".join(str(p.pid) for p, _, _ in proxies),
                          "--pages", str(pages), "--every", "20", "--expect", self.page(game_pages.SMALL_PAGE),
                          *[way + game_pages.SMALL_PAGE for _, way, _ in proxies])
        samples = soak_samples(output)
        median = [statistics.median(numbers_of(output, "times %d" % i)) for i in range(len(sizes))]
        resident = [[s[2] * 1024 for s in samples if s[0] == i] for i in range(len(sizes))]
        at_100 = [[s[2] * 1024 for s in samples if s[0] == i and s[1] == 100][0] for i in range(len(sizes))]
        stops, stop_errors, checks = [], [], []
        for (proxy, way, folder), n in zip(proxies, sizes):
            stops.append(proxy.stop())
            console = open(os.path.join(folder, "console.txt"), errors="replace").read()
            stop_errors.append(console.count("stop error"))
            env = dict(os.environ, QUILLGATE_DIRECTORY=os.path.join(folder, "data"))
            checks.append(numbers_of(run_tool(self.args.tool, "check-state", "--cookie", way.split("@")[0],
                                              env=env), "state"))
        print("\nState of 100, 1,000 and 10,000 entries, one changed a page, %d pages each, asked in turn:" % pages)
        print("  %8s %10s %12s %12s %10s %12s %10s" % ("entries", "median ms", "MB at 100", "peak MB",
                                                     "stop s", "stop errors", "rows"))
        for i, n in enumerate(sizes):
            entries, missing, differing = checks[i]
            print("  %8d %10.3f %12.1f %12.1f %10s %12d %10s" % (
                n, median[i], at_100[i] / MB, max(resident[i]) / MB,
                "%.2f" % stops[i] if stops[i] is not None else "killed", stop_errors[i],
                "%d/%d" % (entries - missing - differing, entries)))
        big = len(sizes) - 1
        growth = max(resident[big][5:]) - at_100[big]  # the samples after page 100
        peak = max(resident[big])
        all_rows = all(c[1] == 0 and c[2] == 0 for c in checks)
        stopped = all(t is not None and t < 2.5 for t in stops) and not any(stop_errors)
        ratio_big, ratio_mid = median[big] / median[0], median[1] / median[0]
        return [
            Figure("10,000 state entries: page time against 100", "%.2f times" % ratio_big, "at most 3", "2",
                   ratio_big <= 3),
            Figure("1,000 state entries: page time against 100", "%.2f times" % ratio_mid, "at most 1.3", "",
                   ratio_mid <= 1.3),
            Figure("10,000 state entries: memory growth after page 100", "%+.1f MB" % (growth / MB),
                   "at most 5 MB", "", growth <= 5 * MB, repeatable=True),
            Figure("10,000 state entries: peak resident memory", "%.1f MB" % (peak / MB), "under 60 MB", "",
                   peak < 60 * MB, repeatable=True),
            Figure("the stops after the state runs", "%s s, %d stop errors" % (
                "/".join("%.2f" % t if t is not None else "killed" for t in stops), sum(stop_errors)),
                "under 2.5 s, no stop error", "", stopped, repeatable=True),
            Figure("rows stored, against the state files' entries", "%d of %d" % (
                sum(c[0] - c[1] - c[2] for c in checks), sum(c[0] for c in checks)), "all", "", all_rows,
                repeatable=True),
        ]

    # -- the log viewer ----------------------------------------------------

    def viewer(self):
        """The plain log in one data folder, its compressed copy in another, and
        each run times bzip2 and both views in turn, so that all three see the
        machine alike."""
        plain_folder = os.path.join(self.scratch, "viewer-plain")
        compressed_folder = os.path.join(self.scratch, "viewer-compressed")
        plain_env = dict(os.environ, QUILLGATE_DIRECTORY=plain_folder)
        compressed_env = dict(os.environ, QUILLGATE_DIRECTORY=compressed_folder)
        run_tool(self.args.tool, "make-log", "--name", "Benchley", "--megabytes", str(self.args.log_megabytes),
                 env=plain_env)
        log_name = "Benchley-1-detailed.txt"
        plain = os.path.join(plain_folder, "logs", "detailed", log_name)
        compressed = os.path.join(compressed_folder, "logs", "detailed", log_name + ".bz2")
        os.makedirs(os.path.dirname(compressed))
        start = time.monotonic()
        subprocess.run(["bzip2", "-k", "-9", plain], check=True)
        compressing = time.monotonic() - start
        os.rename(plain + ".bz2", compressed)
        view = [self.args.tool, "view", "--log", "Benchley-1"]
        bzip2, plain_views, compressed_views = [], [], []
        for _ in range(self.args.viewer_runs):
            bzip2.append(timed_child(["bzip2", "-dc", compressed]))
            plain_views.append(timed_child(view, plain_env))
            compressed_views.append(timed_child(view, compressed_env))

        seconds = {name: statistics.median(t for t, _ in runs_) for name, runs_ in
                   (("plain", plain_views), ("bzip2", bzip2), ("compressed", compressed_views))}
        peak = max(m for _, m in plain_views + compressed_views)
        print("\nViewer on a %d MB detailed log (%.1f MB compressed; bzip2 -9 took %.1f s), seconds, median of %d:"
              % (self.args.log_megabytes, os.path.getsize(compressed) / MB, compressing, self.args.viewer_runs))
        print("  bzip2 -dc %.2f, viewer on the plain log %.2f, on the compressed log %.2f"
              % (seconds["bzip2"], seconds["plain"], seconds["compressed"]))
        compressed_ratio = seconds["compressed"] / seconds["bzip2"]
        plain_ratio = seconds["plain"] / seconds["bzip2"]
        return [
            Figure("viewer on the compressed log against bzip2 -dc", "%.2f times" % compressed_ratio, "at most 1.5",
                   "", compressed_ratio <= 1.5),
            Figure("viewer on the plain log against bzip2 -dc", "%.2f times" % plain_ratio, "at most 0.5", "",
                   plain_ratio <= 0.5),
            Figure("viewer: peak resident memory", "%.1f MB" % (peak / MB), "under 100 MB", "", peak < 100 * MB,
                   repeatable=True),
        ]

    def run(self):
        figures = []
        self.prepare_scratch()
        with contextlib.ExitStack() as stack:
            self.start_game(stack)
            if self.args.figures in ("all", "speed"):
                figures += self.speed(stack)
            if self.args.figures not in ("speed", "state"):
                figures += self.soak(stack)
            if self.args.figures in ("all", "repeatable", "state"):
                figures += self.state_size(stack)
        if self.args.figures in ("all", "speed"):
            print("\nLogs written by the measured proxies (after their shutdown drained them):")
            self.check_logs()
        if self.args.figures not in ("speed", "state"):
            figures += self.viewer()
        return figures


def report(figures, judged):
    print("\n| figure | measured | must | aim | |")
    print("|---|---|---|---|---|")
    for f in figures:
        verdict = ("ok" if f.passed else "MISSED") if judged(f) else "not judged"
        print("| %s | %s | %s | %s | %s |" % (f.name, f.measured, f.must, f.aim, verdict))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quillgate", required=True, help="the proxy program")
    parser.add_argument("--tool", required=True, help="the quillgate_bench program")
    parser.add_argument("--figures", choices=("all", "repeatable", "speed", "state"), default="all")
    parser.add_argument("--compare", help="another proxy program, timed as one more way beside the first, "
                        "so that both see the machine alike (an A/B run of a change)")
    # In the system's temporary folder by default: nginx's workers, run as nobody when the benchmark
    # runs as root, must reach the game's files, and a checkout's folders may be closed to them.
    parser.add_argument("--scratch", help="the working folder (made anew; default: a new temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--rounds", type=int, default=1000)
    parser.add_argument("--soak-pages", type=int, default=10_000)
    parser.add_argument("--state-pages", type=int, default=400)
    parser.add_argument("--log-megabytes", type=int, default=200)
    parser.add_argument("--viewer-runs", type=int, default=3)
    args = parser.parse_args()
    args.tool = os.path.abspath(args.tool)
    if args.compare:
        args.compare = os.path.abspath(args.compare)
    if not args.scratch:
        args.scratch = tempfile.mkdtemp(prefix="quillgate-bench-")
    if args.figures == "repeatable":
        args.viewer_runs = 1

    print("Quillgate benchmark: %s, %d cores, Python %s" % (platform.platform(), os.cpu_count(),
                                                             platform.python_version()))
    bench = Bench(args)
    try:
        figures = bench.run()
    finally:
        if args.keep:
            print("The benchmark's folder is kept: " + bench.scratch)
        else:
            shutil.rmtree(bench.scratch, ignore_errors=True)
    judged = (lambda f: f.repeatable) if args.figures == "repeatable" else (lambda f: True)
    report(figures, judged)
    missed = [f for f in figures if judged(f) and not f.passed]
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
