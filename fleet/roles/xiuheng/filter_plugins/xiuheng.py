# -*- coding: utf-8 -*-
# Filters of the xiuheng role: which items and mode a run asks for, what each item's lines
# say, the per-host report, the summary table, and the CommandDone record.
#
# Every measure of Main.bat prints one line "STATUS：TEXT" (full-width colon). The status
# words a mode may print are below; a status may carry a suffix, as in 已加固（重启后生效）.

import unicodedata

from ansible.errors import AnsibleFilterError

ITEM_COUNT = 6
TITLES = {
    1: "系统危险文件加固设置权限",
    2: "系统危险文件夹权限加固",
    3: "系统危险服务优化",
    4: "系统危险组件及注册表加固",
    5: "DDOS防御注册表加固",
    6: "每天定时重起-时间5点",
}
STATUS_WORDS = {
    "apply": ("已加固", "已符合", "跳过", "失败"),
    "check": ("待加固", "已符合", "跳过", "失败"),
    "restore": ("已恢复", "无需恢复", "失败"),
}
# The word that means "this changed" (in check mode: "this would change").
CHANGED_WORD = {"apply": "已加固", "check": "待加固", "restore": "已恢复"}
FAILED_WORD = "失败"
# Lines that are not of the form STATUS：TEXT with a status the mode knows.
OTHER = "其他"
COLON = "："
# The batch's own argument before the item for each mode.
MODE_ARGUMENT = {"apply": "", "check": "check", "restore": "restore"}


def chosen_items(value):
    """'1,3,5', '3', 3 or [1, 3] -> the items in ascending order, each once."""
    if isinstance(value, bool):
        raise AnsibleFilterError("items: %r is not a list of item numbers" % value)
    if isinstance(value, int):
        parts = [value]
    elif isinstance(value, str):
        parts = [p for p in value.replace(",", " ").split()]
    elif isinstance(value, (list, tuple)):
        parts = list(value)
    else:
        raise AnsibleFilterError("items: %r is not a list of item numbers" % (value,))
    items = set()
    for part in parts:
        text = str(part).strip()
        if isinstance(part, bool) or not text.isdigit() or not 1 <= int(text) <= ITEM_COUNT:
            raise AnsibleFilterError("items: %r is not an item number 1 to %d" % (part, ITEM_COUNT))
        items.add(int(text))
    if not items:
        raise AnsibleFilterError("items: no item chosen")
    return sorted(items)


def run_mode(mode, check_mode):
    """The batch mode of this run: Ansible's --check asks for check; -e mode=restore for restore."""
    mode = str(mode).strip().lower()
    if mode not in ("apply", "restore", "check"):
        raise AnsibleFilterError("mode: %r is neither apply nor restore (for check, use --check)" % mode)
    if check_mode:
        if mode == "restore":
            raise AnsibleFilterError("mode=restore has no dry run: the batch can only report what "
                                     "an apply would do; run the restore without --check")
        return "check"
    return mode


def batch_argv(item, mode):
    argv = ["sh", "Main.bat"]
    if MODE_ARGUMENT[mode]:
        argv.append(MODE_ARGUMENT[mode])
    return argv + ["%d%%" % int(item)]


def output_lines(stdout):
    """The lines of one batch run: CR LF terminated; a lone LF ends a line too."""
    if not stdout:
        return []
    return [line[:-1] if line.endswith("\r") else line for line in stdout.rstrip("\n").split("\n")]


def line_status(line, mode):
    status, colon, _ = line.partition(COLON)
    if colon:
        for word in STATUS_WORDS[mode]:
            if status.startswith(word):
                return word
    return OTHER


def tally(lines, mode):
    counts = dict.fromkeys(STATUS_WORDS[mode] + (OTHER,), 0)
    for line in lines:
        counts[line_status(line, mode)] += 1
    return counts


def changed(stdout, mode):
    return any(line_status(line, mode) == CHANGED_WORD[mode] for line in output_lines(stdout))


def item_result(run, mode, steps):
    """One item's outcome from the registered result of its batch run."""
    item = int(run["item"])
    lines = output_lines(run.get("stdout", ""))
    counts = tally(lines, mode)
    expected = int(steps[item - 1]) if steps else None
    problems = []
    rc = run.get("rc")
    if rc is None:
        problems.append("the batch did not run: %s" % run.get("msg", "no exit code"))
    elif rc != 0:
        problems.append("exit code %d" % rc)
    if counts[FAILED_WORD]:
        problems.append("%d measure(s) %s" % (counts[FAILED_WORD], FAILED_WORD))
    if counts[OTHER]:
        problems.append("%d line(s) not of the form STATUS%sTEXT" % (counts[OTHER], COLON))
    if expected is not None and len(lines) != expected:
        problems.append("%d line(s), Steps of Version.inf says %d" % (len(lines), expected))
    return {
        "item": item,
        "title": TITLES[item],
        "rc": rc,
        "lines": lines,
        "stderr": run.get("stderr", ""),
        "expected": expected,
        "counts": counts,
        "changed": counts[CHANGED_WORD[mode]] > 0,
        "problems": problems,
        "failed": bool(problems),
    }


def host_report(results, host, mode, version, url):
    failed = [r for r in results if r["failed"]]
    out = [
        "host: %s" % host,
        "mode: %s" % mode,
        "publication: %s (ClientVersion=%s)" % (url, version),
        "items: %s" % ",".join(str(r["item"]) for r in results),
        "result: %s" % ("failed (items %s)" % ",".join(str(r["item"]) for r in failed) if failed else "ok"),
    ]
    for r in results:
        expected = "" if r["expected"] is None else " of %d" % r["expected"]
        out += ["", "== item %d %s: %d line(s)%s, exit code %s ==" % (
            r["item"], r["title"], len(r["lines"]), expected, "-" if r["rc"] is None else r["rc"])]
        out += r["lines"]
        if r["stderr"]:
            out += ["stderr: " + line for line in r["stderr"].splitlines()]
        out.append("-- " + ", ".join("%s %d" % (word, n) for word, n in r["counts"].items()))
        out += ["!! " + problem for problem in r["problems"]]
    return "\n".join(out) + "\n"


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in ("W", "F") else 1 for c in text)


def aligned(rows):
    widths = [max(display_width(row[i]) for row in rows) for i in range(len(rows[0]))]
    return "\n".join(
        "  ".join(cell + " " * (widths[i] - display_width(cell)) for i, cell in enumerate(row)).rstrip()
        for row in rows) + "\n"


def collect(targets, hostvars):
    """The hosts of the run with their item results (None where they never ran)."""
    hosts = []
    for host in targets:
        facts = hostvars[host]
        hosts.append({"host": host, "results": facts["xh_results"] if "xh_results" in facts else None})
    return hosts


def summary_rows(hosts, mode):
    """HOSTS: [{'host': name, 'results': [item results] or None}] -> header and rows of the
    summary table. A host without results never reached its items (unreachable, or a task
    before the batch failed): it shows one row that says so."""
    words = list(STATUS_WORDS[mode]) + [OTHER]
    rows = [["host", "item", "lines"] + words + ["result"]]
    for entry in hosts:
        if entry.get("results") is None:
            rows.append([entry["host"], "-", "-"] + ["-"] * len(words) + ["not run (see Ansible's output)"])
            continue
        for r in entry["results"]:
            lines = str(len(r["lines"])) + ("" if r["expected"] is None else "/%d" % r["expected"])
            rows.append([entry["host"], str(r["item"]), lines] + [str(r["counts"][w]) for w in words]
                        + ["failed" if r["failed"] else "ok"])
    return rows


def summary(hosts, mode):
    rows = summary_rows(hosts, mode)
    failed = [e["host"] for e in hosts if e.get("results") is None or any(r["failed"] for r in e["results"])]
    text = aligned(rows)
    text += "\n%d host(s): %d ok, %d failed%s\n" % (
        len(hosts), len(hosts) - len(failed), len(failed), (" (" + ", ".join(failed) + ")") if failed else "")
    return text


def command_done(previous, results, mode):
    """The CommandDone record after this run, in the tool's form "%d,%d,%d,%d,%d,%d".
    Applying an item marks it 1 where it was 0, as the tool does after an item's run; a
    restore without a failed measure puts a positive mark back to 0; a negative mark is
    the operator's own and is never changed."""
    flags = [0] * ITEM_COUNT
    for i, part in enumerate(str(previous or "").split(",")[:ITEM_COUNT]):
        try:
            flags[i] = int(part)
        except ValueError:
            pass
    for r in results:
        i = r["item"] - 1
        if mode == "apply" and flags[i] == 0 and r["rc"] is not None:
            flags[i] = 1
        elif mode == "restore" and flags[i] > 0 and not r["failed"]:
            flags[i] = 0
    return ",".join(str(f) for f in flags)


class FilterModule(object):
    def filters(self):
        return {
            "xiuheng_items": chosen_items,
            "xiuheng_mode": run_mode,
            "xiuheng_argv": batch_argv,
            "xiuheng_changed": changed,
            "xiuheng_item_result": item_result,
            "xiuheng_host_report": host_report,
            "xiuheng_collect": collect,
            "xiuheng_summary": summary,
            "xiuheng_command_done": command_done,
        }
