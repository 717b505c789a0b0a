#!/usr/bin/env python3
"""Writes data/SysConfig_<code>.sql for every language from template.sql.in and texts.json.

The scripts are UTF-16LE with a byte-order mark, one ";"-ended statement per line, as the
program's script runner reads them. Run after editing the template or the texts:
    python3 tools/sqlgen/sqlgen.py           # rewrite the scripts
    python3 tools/sqlgen/sqlgen.py --check   # fail when a committed script is stale
"""
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent.parent / "data"

TRIGGER_PLANS = 15      # the program relies on plans 1 to 15
TIME_SCHEDULES = 15     # the schedule editor lists 1 to 15
TOUR_GROUPS = 8
QUARTERS_PER_DAY = 96
DAYS = ("Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday")
FILE_SERVER_PORT = "5000"


def quoted(text):
    """An SQL string literal; the script runner's comment and terminator characters
    must not appear in names, since they would split the statement."""
    if ";" in text or "--" in text:
        raise ValueError(f"name holds a script control character: {text!r}")
    return "'" + text.replace("'", "''") + "'"


def name(pattern, number):
    text = pattern.format(n=number)
    if len(text) > 32:
        raise ValueError(f"name longer than 32 characters: {text!r}")
    return quoted(text)


def rows(texts):
    lines = []
    for n in range(1, TRIGGER_PLANS + 1):
        lines.append(
            "INSERT INTO Trigger (ID, Name, AlarmSound, SoundType, AlarmSoundFile, RingTime, AlarmRec, "
            "AlarmRecTime, AlarmPreview, AlarmWrite, AlarmMap, Preset) "
            f"VALUES ({n}, {name(texts['plan'], n)}, 1, 0, '', 5, 0, 5, 0, 1, 0, 0);")
    for n in range(1, TIME_SCHEDULES + 1):
        # Schedule 1 is active around the clock (devices found on the LAN are armed with it);
        # the others start empty for the operator to fill.
        day = ("3" if n == 1 else "0") * QUARTERS_PER_DAY
        columns = ", ".join(DAYS)
        values = ", ".join(f"'{day}'" for _ in DAYS)
        lines.append(f"INSERT INTO TimeSchedule (ID, Name, {columns}) "
                     f"VALUES ({n}, {name(texts['schedule'], n)}, {values});")
    for n in range(1, TOUR_GROUPS + 1):
        lines.append("INSERT INTO GroupInfo (ID, GroupName, Layout, Circle, Delay) "
                     f"VALUES ({n}, {name(texts['group'], n)}, 4, 0, 10);")
    lines.append(f"INSERT INTO FILESERVER (ID, EnableServer, ListenPort) VALUES (1, 0, '{FILE_SERVER_PORT}');")
    return "\n".join(lines)


def script(template, texts):
    text = template.replace("{language}", texts["language"]).replace("{rows}", rows(texts))
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def encoded(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


def main():
    check = "--check" in sys.argv[1:]
    template = (HERE / "template.sql.in").read_text(encoding="utf-8")
    languages = json.loads((HERE / "texts.json").read_text(encoding="utf-8"))["languages"]
    stale = []
    for texts in languages:
        target = DATA / f"SysConfig_{texts['code']}.sql"
        content = encoded(script(template, texts))
        if check:
            if not target.exists() or target.read_bytes() != content:
                stale.append(target.name)
        else:
            target.write_bytes(content)
    if stale:
        print("stale scripts (run tools/sqlgen/sqlgen.py):", ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
