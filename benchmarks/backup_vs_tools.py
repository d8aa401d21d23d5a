#!/usr/bin/env python3
"""Whole backups through the program binary ("strovia /run") side by side with the tools a user
would pick instead, on data generated in a temporary folder. One command measures every work of
the speed goals and ends with a table of each ratio (program / tool, of the medians) beside its
goal. With the Release build of the benchmarks (README: -DSTROVIA_BUILD_BENCHMARKS=ON in build-bench):

  benchmarks/backup_vs_tools.py --program build-bench/app/Strovia/strovia

and a smoke run with small sizes that ends in under a minute (its ratios tell little: at these
sizes the programs' start-up weighs most):

  benchmarks/backup_vs_tools.py --program build-bench/app/Strovia/strovia --quick

The works, each with its goal (the ratio at most):

  restore      the restore window's restore of a whole archive, through
               build/benchmarks/restore_benchmark, against `unzip -o` followed by `sync`  (1.5)
  zip          ZIP backup of a mixed tree (headers, documentation, shared libraries, random
               files) against `zip -6 -r`, with both archive sizes                       (0.5)
  pigz         the same against `tar -c | pigz -6 -p N`, N the processors this script may use
                                                                                          (1.0)
  large        ZIP backup of one file larger than a part (the mixed tree's tar, cut to the tree's
               size), which is stored in pieces, against the ZIP backup of the mixed tree, both in
               parts of a fifth of that size: the cost per MB of a large file             (1.0)
  encrypted    the same with encryption into ".cry" against `zip -6 -r` followed by
               `openssl enc -bf-cbc` (OpenSSL 3 needs the legacy provider for Blowfish)   (0.5)
  unchanged    a second incremental run that finds nothing changed against a re-run of
               `rsync -a`                                                                 (0.9)
  changed      an incremental run after 1% of the files changed against `rsync -a`        (0.9)
  copy         "File copy" of the mixed tree against `cp -a` followed by `sync`           (1.2)
  flatcopy     "File copy" of tiny files (200,000, then 50,000) without the sub-folder
               structure against the same copy with it: the cost of the flat layout's names,
               in time and in peak memory (the difference is printed; at most 8 MB at 50,000
               files)                                                                     (1.05)
  sync         "File sync" (with sub-folders, one way) of the mixed tree after 1% of the files
               changed against `rsync -a --delete`                                        (1.0)
  perfolder    ZIP backup of small files, one per folder, against `zip`                   (0.8)
  small        ZIP backup of many small files (1 to 4 KB) in a few hundred folders against
               `zip`                                                                      (0.8)
  longpaths    ZIP backup of small files with paths of about 230 characters against `zip`
               (the memory column: the member list of a large part)                       (none)
  search       the restore window's archive search over 30 archives of 5,000 members each
               (made with `zip`), through build/benchmarks/restore_search_benchmark, against
               `unzip -l` over the same archives                                          (0.13)

The runs alternate (program, tool, program, tool ...) with the files in the page cache and,
after a sync, nothing left to write back from the run before; the medians of wall time and peak
memory (of the largest process) count, and the ratio program / tool is printed per comparison,
with the ratio of each pair. Every command's exit status is checked.
The sizes are options; the defaults are the sizes of the goals' measurements, --quick small ones.

  backup_vs_tools.py --program BUILD/app/Strovia/strovia [--quick] [--rounds N] [--mixed-mb N]
                     [--small-files N] [--flat-files N,N] [--perfolder-files N] [--long-files N] [--restore-files N]
                     [--archives N] [--members N] [--only zip,pigz,copy,...] [--keep]
                     [--search-program BUILD/benchmarks/restore_search_benchmark]
                     [--restore-program BUILD/benchmarks/restore_benchmark]
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PROFILE = "Bench"


def run_measured(argv, cwd=None, env=None):
    """Runs argv; returns (wall seconds, peak resident KB). Fails on a non-zero exit status.
    GNU time measures the memory: a child forked from this Python process would count its pages."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        start = time.monotonic()
        process = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", report.name] + argv, cwd=cwd, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        wall = time.monotonic() - start
        if process.returncode != 0:
            sys.exit("command failed (%d): %s\n%s" % (process.returncode, " ".join(argv),
                                                      process.stdout.decode(errors="replace")))
        peak = int(report.read().split()[-1])
    return wall, peak


def run_sequence(commands, env=None):
    """Several commands one after the other, as one measurement (wall summed, memory the largest)."""
    wall, peak = 0.0, 0
    for argv in commands:
        w, p = run_measured(argv, env=env)
        wall += w
        peak = max(peak, p)
    return wall, peak


def fill_with_copies(source_folders, target, budget, rng):
    """Copies files from the system folders into target until `budget` bytes are reached."""
    files = []
    for folder in source_folders:
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    files.append(path)
    files.sort()
    rng.shuffle(files)
    used = 0
    for path in files:
        size = os.path.getsize(path)
        if used + size > budget:
            continue
        relative = path.lstrip("/")
        destination = os.path.join(target, relative)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        try:
            shutil.copyfile(path, destination)
        except OSError:
            continue
        used += size
        if used >= budget * 0.98:
            break
    return used


def make_mixed_tree(folder, megabytes, rng):
    os.makedirs(folder)
    total = megabytes * 1048576
    used = fill_with_copies(["/usr/include"], os.path.join(folder, "headers"), total * 30 // 100, rng)
    used += fill_with_copies(["/usr/share/doc"], os.path.join(folder, "doc"), total * 15 // 100, rng)
    used += fill_with_copies(["/usr/lib/x86_64-linux-gnu", "/usr/lib"], os.path.join(folder, "libs"), total * 25 // 100, rng)
    random_size = total * 30 // 100 // 3
    os.makedirs(os.path.join(folder, "random"))
    for i in range(3):
        with open(os.path.join(folder, "random", "block%d.bin" % i), "wb") as out:
            out.write(os.urandom(random_size))
        used += random_size
    return used


def make_small_files(folder, count, per_folder, rng, long_names=False):
    """count files of 1 to 4 KB of text-like bytes, per_folder files to a folder; with long_names
    each path is padded to about 230 characters."""
    words = [b"backup", b"archive", b"folder", b"restore", b"file", b"part", b"daily", b"the", b"of", b"and"]
    for i in range(count):
        sub = os.path.join(folder, "d%05d" % (i // per_folder))
        if long_names:
            sub = os.path.join(folder, ("d%05d " % (i // per_folder)) + "x" * max(1, 200 - len(folder)))
        if i % per_folder == 0:
            os.makedirs(sub, exist_ok=True)
        size = rng.randint(1024, 4096)
        data = bytearray()
        while len(data) < size:
            data += rng.choice(words) + b" "
        name = ("f%06d " % i) + ("y" * 20 if long_names else "") + ".txt"
        with open(os.path.join(sub, name), "wb") as out:
            out.write(data[:size])


def make_tiny_files(folder, count, per_folder):
    """count files of a few bytes, each of a name of its own, per_folder files to a folder."""
    for i in range(count):
        sub = os.path.join(folder, "d%05d" % (i // per_folder))
        if i % per_folder == 0:
            os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, "t%07d.txt" % i), "wb") as out:
            out.write(b"%d\n" % i)


def make_search_archives(root, count, members, rng):
    """count archives of `members` small files each in root/archives, made with `zip`."""
    tree = os.path.join(root, "search-tree")
    make_small_files(tree, members, 100, rng)
    folder = os.path.join(root, "archives")
    os.makedirs(folder)
    first = os.path.join(folder, "Standard_Bench_d_20060101__1.zip")
    run_measured(["zip", "-6", "-r", "-q", first, tree])
    for i in range(2, count + 1):
        shutil.copyfile(first, os.path.join(folder, "Standard_Bench_d_20060101__%d.zip" % i))
    shutil.rmtree(tree)
    return folder


class Installation:
    """A program folder of its own (STROVIA_HOME) with the shipped language files and one profile."""

    def __init__(self, program, root):
        self.program = program
        self.root = root
        self.home = os.path.join(root, "Strovia")
        os.makedirs(self.home)
        source_common = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(program))), "Common")
        shutil.copytree(source_common, os.path.join(root, "Common"))
        user = os.environ.get("USER") or os.environ.get("LOGNAME") or subprocess.check_output(["id", "-un"]).decode().strip()
        self.profiles = os.path.join(self.home, "profiles", user.strip().upper())
        os.makedirs(self.profiles)
        self.env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        self.env["STROVIA_HOME"] = self.home
        self.env["XDG_CONFIG_HOME"] = os.path.join(root, "config")
        self.env["XDG_DATA_HOME"] = os.path.join(root, "data")

    def write_profile(self, sources, settings):
        text = "[Settings]\r\nchkAppendArchive=0\r\nchkSound=0\r\n"
        for line in settings:
            text += line + "\r\n"
        text += "[SourceFoldersFiles]\r\n"
        for source in sources:
            text += source + "=2\r\n"
        with open(os.path.join(self.profiles, PROFILE + ".pfl"), "w", newline="") as out:
            out.write(text)

    def forget_archive_state(self):
        for name in os.listdir(self.profiles):
            if name.startswith("archive-state"):
                os.remove(os.path.join(self.profiles, name))

    def command(self, destination):
        return [self.program, "/run", "/profile:" + PROFILE, "/dir:" + destination]


def empty_folder(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def folder_bytes(folder):
    """The bytes of the archives in folder (run logs left out)."""
    total = 0
    for root, _, names in os.walk(folder):
        for name in names:
            if not name.endswith(".log"):
                total += os.path.getsize(os.path.join(root, name))
    return total


# The goal of each work: the ratio program / tool at most (None: no goal, measured for its memory).
GOALS = {
    "restore": ("restore of a whole archive / unzip -o + sync", 1.5),
    "zip": ("ZIP backup / zip -6 -r", 0.5),
    "pigz": ("ZIP backup / tar | pigz -6", 1.0),
    "large": ("file larger than a part / mixed tree, per MB", 1.0),
    "encrypted": ("encrypted / zip + openssl enc -bf-cbc", 0.5),
    "unchanged": ("unchanged re-run / rsync -a", 0.9),
    "changed": ("1% changed / rsync -a", 0.9),
    "copy": ("File copy / cp -a + sync", 1.2),
    "flatcopy": ("File copy of tiny files, flat / structured", 1.05),
    "sync": ("File sync after 1% changed / rsync -a --delete", 1.0),
    "perfolder": ("one file to a folder / zip", 0.8),
    "small": ("small files / zip", 0.8),
    "longpaths": ("long paths / zip", None),
    "search": ("restore search / unzip -l", 0.13),
}
ALL_WORKS = ["restore", "zip", "pigz", "large", "encrypted", "unchanged", "changed", "copy", "flatcopy", "sync",
             "perfolder", "small", "longpaths", "search"]

# The ratio of each work measured: name -> (ratio of the medians, ratios of the pairs).
RESULTS = {}


def record(name, ours_wall, theirs_wall, ratios):
    RESULTS[name] = (ours_wall / theirs_wall, ratios)


def print_summary():
    print("\n%-10s %-46s %7s %6s  %s" % ("work", "program / tool", "ratio", "goal", "pairs"))
    for name in ALL_WORKS:
        if name not in RESULTS:
            continue
        text, goal = GOALS[name]
        ratio, pairs = RESULTS[name]
        verdict = "" if goal is None else ("met" if ratio <= goal else "NOT met")
        print("%-10s %-46s %7.2f %6s  %s %s" % (name, text, ratio, "-" if goal is None else "<=%.2f" % goal,
                                                 " ".join("%.2f" % r for r in pairs), verdict), flush=True)


def compare(name, rounds, ours, theirs, ours_size=None, theirs_size=None):
    """ours / theirs: (prepare, measure) pairs; prepare runs untimed before each measurement.
    Returns the medians of the peak memory (MB), ours and theirs."""
    ours_runs, theirs_runs = [], []
    for _ in range(rounds):
        for (prepare, measure), runs in ((ours, ours_runs), (theirs, theirs_runs)):
            prepare()
            # Nothing is left to write back from what ran before (the other command, its clean-up,
            # the previous work, a tree just made): a command that flushes its files, as the program
            # flushes its parts and copies, would otherwise also wait for those writes.
            os.sync()
            runs.append(measure())
    ours_wall = statistics.median(w for w, _ in ours_runs)
    theirs_wall = statistics.median(w for w, _ in theirs_runs)
    ratios = [a[0] / b[0] for a, b in zip(ours_runs, theirs_runs)]
    record(name, ours_wall, theirs_wall, ratios)
    line = "%-10s program %7.2f s %6.0f MB | tool %7.2f s %6.0f MB | ratio %.2f (pairs %s)" % (
        name, ours_wall, statistics.median(m for _, m in ours_runs) / 1024, theirs_wall,
        statistics.median(m for _, m in theirs_runs) / 1024, ours_wall / theirs_wall,
        " ".join("%.2f" % r for r in ratios))
    if ours_size is not None and theirs_size is not None:
        line += " | sizes %.1f MB / %.1f MB = %.3f" % (ours_size() / 1048576, theirs_size() / 1048576,
                                                      ours_size() / max(1, theirs_size()))
    print(line, flush=True)
    return statistics.median(m for _, m in ours_runs) / 1024, statistics.median(m for _, m in theirs_runs) / 1024


def change_files(folder, share, rng):
    """Writes 16 new bytes at the start of `share` of the files below folder (sizes kept, their
    modification time now), as a day's work changes a few files."""
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(folder) for name in names)
    for path in rng.sample(files, max(1, int(len(files) * share))):
        if os.path.getsize(path) >= 16:
            with open(path, "r+b") as out:
                out.write(os.urandom(16))
        os.utime(path)


def benchmark_program(options, given, name):
    """The benchmark program `name` of the build that made the program, unless given."""
    path = given or os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(options.program)))),
                                 "benchmarks", name)
    if not os.access(path, os.X_OK):
        sys.exit("%s is missing: build the benchmarks (-DSTROVIA_BUILD_BENCHMARKS=ON)" % path)
    return path


def measure_restore(options):
    """The restore benchmark alternates its own runs with unzip; its medians and pairs are read
    from its report."""
    program = benchmark_program(options, options.restore_program, "restore_benchmark")
    output = subprocess.run([program, "--files", str(options.restore_files), "--folders",
                             str(max(1, options.restore_files // 30)), "--rounds", str(options.rounds)],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = output.stdout.decode(errors="replace")
    found = re.search(r"program ([0-9.]+) s, unzip -o \+ sync ([0-9.]+) s .*pairs ([0-9. ]+)\)", text)
    if output.returncode != 0 or not found:
        sys.exit("restore_benchmark failed (%d):\n%s" % (output.returncode, text))
    print("restore    " + text.strip(), flush=True)
    record("restore", float(found.group(1)), float(found.group(2)), [float(r) for r in found.group(3).split()])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--quick", action="store_true", help="small sizes and one round: a smoke run")
    parser.add_argument("--rounds", type=int)
    parser.add_argument("--mixed-mb", type=int)
    parser.add_argument("--small-files", type=int)
    parser.add_argument("--flat-files")
    parser.add_argument("--perfolder-files", type=int)
    parser.add_argument("--long-files", type=int)
    parser.add_argument("--restore-files", type=int)
    parser.add_argument("--archives", type=int)
    parser.add_argument("--members", type=int)
    parser.add_argument("--only", default=",".join(ALL_WORKS))
    parser.add_argument("--search-program")
    parser.add_argument("--restore-program")
    parser.add_argument("--folder")
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    # The sizes of the goals' measurements, or small ones for a smoke run.
    sizes = dict(rounds=3, mixed_mb=570, small_files=50000, flat_files="200000,50000", perfolder_files=20000,
                 long_files=20000, restore_files=15000, archives=30, members=5000)
    if options.quick:
        sizes = dict(rounds=1, mixed_mb=16, small_files=1500, flat_files="2000", perfolder_files=1000, long_files=500,
                     restore_files=600, archives=5, members=300)
    for key, value in sizes.items():
        if getattr(options, key) is None:
            setattr(options, key, value)
    chosen = set(options.only.split(","))
    unknown = chosen - set(ALL_WORKS)
    if unknown:
        sys.exit("unknown works: %s (known: %s)" % (",".join(sorted(unknown)), ",".join(ALL_WORKS)))
    tools = ["zip", "unzip", "rsync", "openssl", "cp", "sync", "/usr/bin/time"]
    if "pigz" in chosen:
        tools += ["tar", "pigz"]
    for tool in tools:
        if shutil.which(tool) is None:
            sys.exit("%s is missing: run scripts/setup.sh" % tool)
    processors = len(os.sched_getaffinity(0))
    print("load average %.1f %.1f %.1f on %d processors (%d for this run)" % (os.getloadavg() + (os.cpu_count(), processors)),
          flush=True)

    root = options.folder or tempfile.mkdtemp(prefix="strovia-bench-")
    rng = random.Random(23)
    try:
        if "restore" in chosen:
            measure_restore(options)
        mixed = os.path.join(root, "mixed")
        if chosen & {"zip", "pigz", "large", "encrypted", "copy", "unchanged", "changed", "sync"}:
            size = make_mixed_tree(mixed, options.mixed_mb, rng)
            print("mixed tree: %.0f MB" % (size / 1048576), flush=True)
        install = Installation(os.path.abspath(options.program), os.path.join(root, "installation"))
        out = os.path.join(root, "out")
        theirs_out = os.path.join(root, "theirs")
        tool_zip = os.path.join(root, "tool.zip")

        def ours(settings, sources):
            def prepare():
                empty_folder(out)
                install.forget_archive_state()
                install.write_profile(sources, settings)
            return prepare, lambda: run_measured(install.command(out), env=install.env)

        def zip_tool(source):
            def prepare():
                if os.path.exists(tool_zip):
                    os.remove(tool_zip)
            return prepare, lambda: run_measured(["zip", "-6", "-r", "-q", tool_zip, source])

        all_files = ["cmbBackupTypesListIndex=3"]  # every ticked file, archive bits untouched
        if "zip" in chosen:
            compare("zip", options.rounds, ours(all_files, [mixed]), zip_tool(mixed),
                    lambda: folder_bytes(out), lambda: os.path.getsize(tool_zip))
        if "pigz" in chosen:
            tool_tar = os.path.join(root, "tool.tar.gz")
            pipeline = 'tar -cf - -C "$0" "$1" | pigz -6 -p "$2" > "$3"'
            compare("pigz", options.rounds, ours(all_files, [mixed]),
                    (lambda: None, lambda: run_measured(["sh", "-c", pipeline, os.path.dirname(mixed),
                                                         os.path.basename(mixed), str(processors), tool_tar])),
                    lambda: folder_bytes(out), lambda: os.path.getsize(tool_tar))
        if "large" in chosen:
            # The same bytes as the mixed tree in one file, so that the walls compare per MB.
            large_folder = os.path.join(root, "large")
            os.makedirs(large_folder)
            large_file = os.path.join(large_folder, "mixed.tar")
            subprocess.run(["tar", "-cf", large_file, "-C", os.path.dirname(mixed), os.path.basename(mixed)], check=True)
            os.truncate(large_file, size)
            small_parts = all_files + ["txtMaxZIPsize=%d" % max(1, size // (5 * 1048576))]
            compare("large", options.rounds, ours(small_parts, [large_folder]), ours(small_parts, [mixed]))
            shutil.rmtree(large_folder)
        if "encrypted" in chosen:
            password = "bench password"
            encrypted = tool_zip + ".cry"

            def encrypt_tool():
                return run_sequence([["zip", "-6", "-r", "-q", tool_zip, mixed],
                                     ["openssl", "enc", "-bf-cbc", "-provider", "legacy", "-provider", "default",
                                      "-pbkdf2", "-pass", "pass:" + password, "-in", tool_zip, "-out", encrypted]])
            compare("encrypted", options.rounds,
                    ours(all_files + ["chkEncrypt=1", "chkRemeberPassword=1", "txtEncryptPassword=" + password], [mixed]),
                    (zip_tool(mixed)[0], encrypt_tool))
        if "copy" in chosen:
            def copy_tool():
                return run_sequence([["cp", "-a", mixed, theirs_out], ["sync"]])
            compare("copy", options.rounds,
                    ours(all_files + ["optBuMode0=0", "optBuMode1=-1", "chkInclSubDirStruct=1"], [mixed]),
                    (lambda: shutil.rmtree(theirs_out, ignore_errors=True), copy_tool))
        if "flatcopy" in chosen:
            # Each file a name of its own, so that every file is copied in both layouts. The ratio
            # of the first (largest) count goes into the summary.
            copy_mode = all_files + ["optBuMode0=0", "optBuMode1=-1"]
            for count in [int(n) for n in options.flat_files.split(",")]:
                tree = os.path.join(root, "tiny")
                make_tiny_files(tree, count, 1000)
                print("flatcopy: %d tiny files, 1000 to a folder; the tool column is the sub-folder structure" % count,
                      flush=True)
                summary = dict(RESULTS)
                flat_mb, structured_mb = compare("flatcopy", options.rounds,
                                                 ours(copy_mode + ["chkInclSubDirStruct=0"], [tree]),
                                                 ours(copy_mode + ["chkInclSubDirStruct=1"], [tree]))
                print("flatcopy   %d files: peak memory flat %.1f MB, structured %.1f MB, difference %+.1f MB" %
                      (count, flat_mb, structured_mb, flat_mb - structured_mb), flush=True)
                if "flatcopy" in summary:
                    RESULTS["flatcopy"] = summary["flatcopy"]
                shutil.rmtree(tree)
        if chosen & {"unchanged", "changed"}:
            # The first runs take everything; the measured ones take what changed since.
            incremental = ["cmbBackupTypesListIndex=0"]
            empty_folder(out)
            install.forget_archive_state()
            install.write_profile([mixed], incremental)
            run_measured(install.command(out), env=install.env)
            shutil.rmtree(theirs_out, ignore_errors=True)
            run_measured(["rsync", "-a", mixed + "/", theirs_out + "/"])
            program_run = lambda: run_measured(install.command(out), env=install.env)
            rsync_run = lambda: run_measured(["rsync", "-a", mixed + "/", theirs_out + "/"])
            if "unchanged" in chosen:
                compare("unchanged", options.rounds, (lambda: None, program_run), (lambda: None, rsync_run))
            if "changed" in chosen:
                # Each round changes other files; both take the same ones. The changes are on the
                # disk before either runs (compare syncs), as a day's work is long before its backup.
                compare("changed", options.rounds, (lambda: change_files(mixed, 0.01, rng), program_run),
                        (lambda: None, rsync_run))
        if "sync" in chosen:
            # Both folders start as copies of the tree; each round changes other files, and both
            # bring their copy up to date with the same ones.
            ours_sync, theirs_sync = os.path.join(root, "sync-ours"), os.path.join(root, "sync-theirs")
            install.write_profile([], ["optBuMode0=0", "optBuMode1=0", "optBuMode2=-1", "chkSyncSubDirs=1",
                                       "chkSyncBothDirections=0", "txtSourceSync=" + mixed,
                                       "txtDestinySync=" + ours_sync])
            rsync_sync = lambda: run_measured(["rsync", "-a", "--delete", mixed + "/", theirs_sync + "/"])
            program_sync = lambda: run_measured(install.command(out), env=install.env)
            empty_folder(out)
            program_sync()
            rsync_sync()
            compare("sync", options.rounds, (lambda: change_files(mixed, 0.01, rng), program_sync),
                    (lambda: None, rsync_sync))
        for name, count, per_folder, long_names in (
                ("small", options.small_files, max(1, options.small_files // 221), False),
                ("perfolder", options.perfolder_files, 1, False),
                ("longpaths", options.long_files, 100, True)):
            if name not in chosen:
                continue
            tree = os.path.join(root, name)
            make_small_files(tree, count, per_folder, rng, long_names)
            print("%s: %d files, %d to a folder" % (name, count, per_folder), flush=True)
            compare(name, options.rounds, ours(all_files, [tree]), zip_tool(tree),
                    lambda: folder_bytes(out), lambda: os.path.getsize(tool_zip))
            shutil.rmtree(tree)
        if "search" in chosen:
            search_program = benchmark_program(options, options.search_program, "restore_search_benchmark")
            archives = make_search_archives(root, options.archives, options.members, rng)
            print("search: %d archives of %d members" % (options.archives, options.members), flush=True)
            listing = 'for f in "$0"/*.zip; do unzip -l "$f" > /dev/null || exit 1; done'
            compare("search", options.rounds,
                    (lambda: None, lambda: run_measured([search_program, "--archives", archives, "--rounds", "1"])),
                    (lambda: None, lambda: run_measured(["sh", "-c", listing, archives])))
        print_summary()
    finally:
        if options.keep:
            print("kept:", root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
