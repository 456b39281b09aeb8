#!/usr/bin/env python3
# Reads what `Tavrinol --export FORMAT` writes with readers that are not ours: Python's csv module
# for CSV and Audacity labels, ffprobe and ffmpeg for SubRip and WebVTT. The note holds quotes,
# commas, "-->", markup, non-ASCII text, a soft line break, an overtime stamp and unstamped lines.
# Usage: read_exports_elsewhere.py PROGRAM FFPROBE FFMPEG
import csv
import datetime
import io
import json
import os
import re
import subprocess
import sys
import tempfile

program, ffprobe, ffmpeg = sys.argv[1:4]
if not os.path.exists(program):
    sys.exit(f"missing {program}")
for tool in (ffprobe, ffmpeg):
    if not os.path.exists(tool):
        # scripts/install-deps installs ffmpeg: a machine without it was not set up, which is a
        # failure, not a reason to leave the readers out.
        sys.exit(f"missing {tool}; install the packages in scripts/packages.txt")

NOTE = """---
timer: 00:30:00
---

Weekly "sync", room 4
[00:29:55.250 @ 2024-03-05T10:00:04.750] Intro <b>bold</b> & co
[00:29:50.000] a --> b, "quoted"
               second part
caf\u00e9, \u65e5\u672c

[-00:01:05.000] overtime
"""

folder = tempfile.mkdtemp()
note = os.path.join(folder, "note.md")
with open(note, "w", encoding="utf-8") as file:
    file.write(NOTE)
# Time-of-day texts must carry the offset of the zone the note is read in.
environment = dict(os.environ, TZ="Asia/Kolkata")
failures = []


def check(what, actual, expected):
    if actual != expected:
        failures.append(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")


def export(format_name, *options):
    result = subprocess.run([program, "--export", format_name, note, *options],
                            capture_output=True, env=environment, check=True)
    path = os.path.join(folder, "export." + format_name)
    with open(path, "wb") as file:
        file.write(result.stdout)
    return path, result.stdout


def probe(path):
    """(start, end) of every packet as ffprobe reads them, in seconds."""
    out = subprocess.run([ffprobe, "-v", "error", "-of", "json", "-show_packets", path],
                         capture_output=True, check=True).stdout
    packets = json.loads(out)["packets"]
    # ffprobe gives a cue of no length no duration at all.
    return [(round(float(p["pts_time"]), 3),
             round(float(p["pts_time"]) + float(p.get("duration_time", 0)), 3)) for p in packets]


def converted(path, *arguments):
    return subprocess.run([ffmpeg, "-v", "error", "-i", path, *arguments, "-"],
                          capture_output=True, check=True).stdout.decode("utf-8")


times = [(12.0, 16.75), (16.75, 22.0), (22.0, 1877.0), (1877.0, 1882.0)]

# SubRip: ffprobe finds the four cues at their times; copied as they are, the texts come back.
srt, _ = export("srt", "--offset", "12")
check("SubRip times", probe(srt), times)
copied = converted(srt, "-c:s", "copy", "-f", "srt")
texts = [block.split("\n", 2)[2] for block in copied.replace("\r\n", "\n").strip().split("\n\n")]
check("SubRip texts", texts, [
    'Weekly "sync", room 4',
    "Intro <b>bold</b> & co",
    'a -> b, "quoted"\nsecond part\ncaf\u00e9, \u65e5\u672c',
    "overtime",
])

# A text line that looks like a timing line must not start a cue of its own.
lookalike = os.path.join(folder, "lookalike.md")
with open(lookalike, "w", encoding="utf-8") as file:
    file.write("---\ntimer: 00:01:00\n---\n\n[00:00:50.000] 00:00:30,000 --> 00:00:40,000\n"
               "[00:00:40.000] next\n")
srt_lookalike = os.path.join(folder, "lookalike.srt")
with open(srt_lookalike, "wb") as file:
    file.write(subprocess.run([program, "--export", "srt", lookalike], capture_output=True,
                              check=True).stdout)
check("SubRip with an arrow in the text", probe(srt_lookalike), [(10.0, 20.0), (20.0, 25.0)])

# WebVTT: the same times, and once ffmpeg has decoded the text, markup and arrows are plain text.
vtt, _ = export("vtt", "--offset=12")
check("WebVTT times", probe(vtt), times)
dialogue = [line.split(",", 9)[9] for line in converted(vtt, "-f", "ass").splitlines()
            if line.startswith("Dialogue:")]
check("WebVTT texts", dialogue, [
    'Weekly "sync", room 4',
    "Intro <b>bold</b> & co",
    'a --> b, "quoted"\\Nsecond part\\Ncaf\u00e9, \u65e5\u672c',
    "overtime",
])

# CSV: Python's reader, as a spreadsheet would open it (UTF-8 with its byte-order mark).
path, data = export("csv")
check("CSV line ends", data.count(b"\r\n"), 7)
check("CSV byte-order mark", data[:3], b"\xef\xbb\xbf")
with open(path, encoding="utf-8-sig", newline="") as file:
    rows = list(csv.reader(file))
check("CSV rows", rows, [
    ["Elapsed (s)", "Time Left (s)", "Time of Day", "Kind", "Text"],
    ["", "", "", "", 'Weekly "sync", room 4'],
    ["4.750", "1795.250", "2024-03-05T10:00:04.750+05:30", "countdown", "Intro <b>bold</b> & co"],
    ["10.000", "1790.000", "", "countdown", 'a --> b, "quoted"\nsecond part'],
    ["10.000", "", "", "", "caf\u00e9, \u65e5\u672c"],
    ["10.000", "", "", "", ""],
    ["1865.000", "-65.000", "", "countdown", "overtime"],
])
moment = datetime.datetime.fromisoformat(rows[2][2])
check("CSV time of day", moment.astimezone(datetime.timezone.utc),
      datetime.datetime(2024, 3, 5, 4, 30, 4, 750000, tzinfo=datetime.timezone.utc))
check("CSV seconds", [float(row[0]) for row in rows[2:]], [4.75, 10, 10, 10, 1865])

# Audacity labels: tab-separated start, end, label.
_, data = export("labels", "--offset", "-4.75")
labels = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), delimiter="\t",
                         quoting=csv.QUOTE_NONE))
check("label rows", [(float(start), float(end), label) for start, end, label in labels], [
    (0.0, 0.0, "Intro <b>bold</b> & co"),
    (5.25, 5.25, 'a --> b, "quoted" / second part / caf\u00e9, \u65e5\u672c'),
    (1860.25, 1860.25, "overtime"),
])

# Chapters: what video sites ask of a description, first chapter at 0:00, times ascending.
_, data = export("chapters", "--offset", "3600")
lines = data.decode("utf-8").splitlines()
check("chapters", lines, [
    '0:00 Weekly "sync", room 4',
    "1:00:04 Intro <b>bold</b> & co",
    "1:31:05 overtime",
])
pattern = re.compile(r"^(?:(\d+):)?(\d{1,2}):(\d{2}) (.+)$")
seconds = []
for line in lines:
    match = pattern.match(line)
    if not match:
        failures.append(f"not a chapter line: {line!r}")
        continue
    hours, minutes, secs, _ = match.groups()
    seconds.append(int(hours or 0) * 3600 + int(minutes) * 60 + int(secs))
check("chapters start at 0:00", seconds[:1], [0])
check("chapters at least 10 s apart", [b - a >= 10 for a, b in zip(seconds, seconds[1:])],
      [True] * (len(seconds) - 1))

# A meeting as players meet it: lines stamped in one second, a line switched to the time of day
# 40 s in (it carries the time left too), and a soft line break typed last.
BURST = """---
timer: 00:10:00
---

[00:09:55.000 @ 2024-03-05T10:00:05.000] first
[00:09:55.000 @ 2024-03-05T10:00:05.000] same moment
[00:09:54.600 @ 2024-03-05T10:00:05.400] a moment later
[@ 2024-03-05T10:00:40.000 00:09:20.000] switched to the time of day
[00:09:10.000 @ 2024-03-05T10:00:50.000] ends with a break
               
"""
burst = os.path.join(folder, "burst.md")
with open(burst, "w", encoding="utf-8") as file:
    file.write(BURST)


def export_burst(format_name):
    out = subprocess.run([program, "--export", format_name, burst], capture_output=True,
                         env=environment, check=True).stdout
    path = os.path.join(folder, "burst." + format_name)
    with open(path, "wb") as file:
        file.write(out)
    return path, out


for format_name in ("srt", "vtt"):
    path, _ = export_burst(format_name)
    cues = probe(path)
    check(f"{format_name}: cues of the burst", cues, [(5.0, 40.0), (40.0, 50.0), (50.0, 55.0)])
    check(f"{format_name}: no cue shorter than a second", [end - start >= 1 for start, end in cues],
          [True] * len(cues))
    check(f"{format_name}: cues in time order", sorted(cues), cues)
_, data = export_burst("chapters")
check("chapters of the burst", data.decode("utf-8").splitlines(),
      ["0:00 first", "0:40 switched to the time of day", "0:50 ends with a break"])
path, _ = export_burst("csv")
with open(path, encoding="utf-8-sig", newline="") as file:
    rows = list(csv.reader(file))
switched = rows[4]
check("CSV: elapsed is the timer's duration minus the time left",
      float(switched[0]), 600 - float(switched[1]))
check("CSV: no field ends in a line break",
      [field for row in rows for field in row if field.endswith(("\n", "\r"))], [])

if failures:
    print("\n".join(failures))
    print(f"0 passed, {len(failures)} failed")
    sys.exit(1)
print("exports read elsewhere: all formats agree")
