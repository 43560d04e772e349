# -*- coding: utf-8 -*-
# The fleet role's own logic, without hosts: how a batch line is read, what an item's run
# amounts to, the CommandDone record, the summary, and how the publication is read.
import hashlib
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fleet", "roles", "xiuheng")


def load(name, relative):
    found = importlib.util.spec_from_file_location(name, os.path.join(ROLE, relative))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


filters = load("xiuheng_filters", "filter_plugins/xiuheng.py")
publication = load("xiuheng_publication", "library/xiuheng_publication.py")
from ansible.errors import AnsibleFilterError  # noqa: E402


def run(item, stdout, rc=0):
    return {"item": item, "rc": rc, "stdout": stdout, "stderr": ""}


class LineStatus(unittest.TestCase):
    def test_table(self):
        cases = [
            ("apply", "已加固：/etc/shadow 0640 root:shadow", "已加固"),
            ("apply", "已加固（重启后生效）：kernel.kptr_restrict=2", "已加固"),  # suffix on the status
            ("apply", "已符合：x", "已符合"),
            ("apply", "跳过：telnetd 未安装", "跳过"),
            ("apply", "失败：无法写入 /etc/sysctl.d", "失败"),
            ("apply", "已加固:x", "其他"),  # ASCII colon: not the batch's form
            ("apply", "待加固：x", "其他"),  # a check word in an apply run
            ("apply", "说明：已加固", "其他"),  # the status comes before the colon
            ("apply", "未能已加固：x", "其他"),  # and opens the line
            ("apply", "", "其他"),
            ("check", "待加固：x", "待加固"),
            ("check", "已加固：x", "其他"),
            ("restore", "已恢复：x", "已恢复"),
            ("restore", "无需恢复：x", "无需恢复"),
            ("restore", "已符合：x", "其他"),
        ]
        for mode, line, want in cases:
            with self.subTest(mode=mode, line=line):
                self.assertEqual(filters.line_status(line, mode), want)

    def test_lines_end_at_crlf_or_lf(self):
        self.assertEqual(filters.output_lines("a：1\r\nb：2\r\n"), ["a：1", "b：2"])
        self.assertEqual(filters.output_lines("a：1\r\nb：2"), ["a：1", "b：2"])
        self.assertEqual(filters.output_lines("a\nb\n"), ["a", "b"])
        self.assertEqual(filters.output_lines(""), [])


class ItemResult(unittest.TestCase):
    steps = [2, 3, 1, 1, 1, 1]

    def test_outcomes(self):
        cases = [
            # (run, mode, failed, changed, problem words)
            (run(1, "已加固：a\r\n已符合：b\r\n"), "apply", False, True, []),
            (run(1, "已符合：a\r\n跳过：b\r\n"), "apply", False, False, []),
            (run(1, "已符合：a\r\n失败：b\r\n", rc=1), "apply", True, False, ["exit code 1", "失败"]),
            # a failed measure is a failure even when the batch exits 0, and the other way round
            (run(1, "已符合：a\r\n失败：b\r\n"), "apply", True, False, ["失败"]),
            (run(1, "已符合：a\r\n已符合：b\r\n", rc=2), "apply", True, False, ["exit code 2"]),
            # a line too few, or a line the mode does not know
            (run(1, "已符合：a\r\n"), "apply", True, False, ["1 line(s), Steps of Version.inf says 2"]),
            (run(1, "已符合：a\r\nhello\r\n"), "apply", True, False, ["not of the form"]),
            (run(2, "待加固：a\r\n已符合：b\r\n跳过：c\r\n"), "check", False, True, []),
            (run(3, "已恢复：a\r\n"), "restore", False, True, []),
            ({"item": 4, "msg": "Unable to change directory"}, "apply", True, False, ["did not run"]),
        ]
        for r, mode, failed, changed, words in cases:
            with self.subTest(run=r, mode=mode):
                result = filters.item_result(r, mode, self.steps)
                self.assertEqual(result["failed"], failed, result["problems"])
                self.assertEqual(result["changed"], changed)
                self.assertEqual(sum(result["counts"].values()), len(result["lines"]))
                for word in words:
                    self.assertTrue(any(word in p for p in result["problems"]), (word, result["problems"]))

    def test_no_steps_published_means_no_count_to_hold_to(self):
        result = filters.item_result(run(1, "已符合：a\r\n"), "apply", [])
        self.assertFalse(result["failed"])
        self.assertIsNone(result["expected"])


class Choices(unittest.TestCase):
    def test_items(self):
        good = [("1,3,5", [1, 3, 5]), ("5,1,5", [1, 5]), ("2 4", [2, 4]), (3, [3]), ([6, "2"], [2, 6]),
                ("1,2,3,4,5,6", [1, 2, 3, 4, 5, 6])]
        for value, want in good:
            with self.subTest(value=value):
                self.assertEqual(filters.chosen_items(value), want)
        for value in ["0", "7", "1,x", "", " , ", True, "1.5", -1, None]:
            with self.subTest(value=value), self.assertRaises(AnsibleFilterError):
                filters.chosen_items(value)

    def test_mode(self):
        self.assertEqual(filters.run_mode("apply", False), "apply")
        self.assertEqual(filters.run_mode("apply", True), "check")
        self.assertEqual(filters.run_mode("Restore", False), "restore")
        for mode, check in [("restore", True), ("undo", False), ("", False)]:
            with self.subTest(mode=mode, check=check), self.assertRaises(AnsibleFilterError):
                filters.run_mode(mode, check)

    def test_argv(self):
        self.assertEqual(filters.batch_argv(3, "apply"), ["sh", "Main.bat", "3%"])
        self.assertEqual(filters.batch_argv(3, "check"), ["sh", "Main.bat", "check", "3%"])
        self.assertEqual(filters.batch_argv("6", "restore"), ["sh", "Main.bat", "restore", "6%"])


class CommandDone(unittest.TestCase):
    def test_table(self):
        ok = lambda item: filters.item_result(run(item, "已符合：a\r\n"), "apply", [])  # noqa: E731
        failed = lambda item: filters.item_result(run(item, "失败：a\r\n", 1), "restore", [])  # noqa: E731
        cases = [
            ("0,0,0,0,0,0", [ok(1), ok(3)], "apply", "1,0,1,0,0,0"),
            (None, [ok(6)], "apply", "0,0,0,0,0,1"),  # no record yet
            ("oops", [ok(2)], "apply", "0,1,0,0,0,0"),  # an unreadable record starts again
            ("-1,2,0,0,0,0", [ok(1), ok(2), ok(3)], "apply", "-1,2,1,0,0,0"),  # negative and set flags stay
            ("1,1,1,1,1,1", [ok(2), ok(5)], "restore", "1,0,1,1,0,1"),
            ("1,1,-1,0,0,0", [ok(3)], "restore", "1,1,-1,0,0,0"),  # a negative flag is the operator's
            ("1,1,0,0,0,0", [failed(1)], "restore", "1,1,0,0,0,0"),  # a failed restore keeps the mark
            ("1,1,0,0,0,0", [ok(1)], "check", "1,1,0,0,0,0"),
        ]
        for previous, results, mode, want in cases:
            with self.subTest(previous=previous, mode=mode):
                self.assertEqual(filters.command_done(previous, results, mode), want)


class Summary(unittest.TestCase):
    def test_table_lines_up_and_counts_hosts(self):
        good = filters.item_result(run(1, "已加固：a\r\n已符合：b\r\n"), "apply", [2, 1, 1, 1, 1, 1])
        bad = filters.item_result(run(4, "失败：a\r\n", 1), "apply", [2, 1, 1, 1, 1, 1])
        hosts = [{"host": "web-01", "results": [good]}, {"host": "db", "results": [good, bad]},
                 {"host": "gone", "results": None}]
        text = filters.summary(hosts, "apply")
        table, footer = text.split("\n\n")
        rows = table.splitlines()
        self.assertEqual(rows[0].split(), ["host", "item", "lines", "已加固", "已符合", "跳过", "失败", "其他", "result"])
        self.assertEqual(rows[1].split(), ["web-01", "1", "2/2", "1", "1", "0", "0", "0", "ok"])
        self.assertEqual(rows[3].split(), ["db", "4", "1/1", "0", "0", "0", "1", "0", "failed"])
        self.assertTrue(rows[4].startswith("gone"))
        # columns start at the same screen position on every row (CJK takes two cells)
        header_cells = rows[0].split()
        start = filters.display_width(rows[0][:rows[0].index("result")])
        self.assertEqual(header_cells[-1], "result")
        for row in rows[1:4]:
            last = row.split()[-1]
            self.assertEqual(filters.display_width(row[:row.rindex(last)]), start, row)
        self.assertEqual(footer.strip(), "3 host(s): 1 ok, 2 failed (db, gone)")


# Real signatures, made with minisign as a publisher makes them.
def minisign_key(folder):
    """A fresh minisign key pair without a password; returns (secret key file, key line, id)."""
    subprocess.run(["minisign", "-G", "-f", "-W", "-p", folder + "/k.pub", "-s", folder + "/k.key"],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    with open(folder + "/k.pub") as pub:
        comment, line = pub.read().splitlines()[:2]
    return folder + "/k.key", line, comment.split()[-1]


def minisign_sign(secret, data, folder):
    with open(folder + "/m", "wb") as out:
        out.write(data)
    subprocess.run(["minisign", "-S", "-s", secret, "-m", folder + "/m"], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    with open(folder + "/m.minisig", "rb") as signature:
        return signature.read()


class Publication(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="xh-fleet-units.")
        for name in ("a", "b"):
            os.mkdir(os.path.join(cls.folder, name))
        cls.secret, cls.pubkey, cls.key_id = minisign_key(cls.folder + "/a")
        cls.other_secret, cls.other_pubkey, _ = minisign_key(cls.folder + "/b")
        cls.verify = staticmethod(publication.minisign_verify(cls.pubkey))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def serve(self, files):
        def get(url):
            name = url[len("http://u/p/"):]
            if name not in files:
                raise publication.PublicationError(url + ": HTTP Error 404: Not Found")
            return files[name]
        return get

    def read(self, files):
        return publication.read_publication(self.serve(files), "http://u/p/", self.verify)

    def publish(self, batch=b"echo M\n", companion=b"true\n", digests=True, extra=b"", secret=None):
        packed = {n: bytes((b + 35) & 0xFF for b in data) for n, data in
                  (("System.dll", batch), ("OutPut.dll", companion))}
        inf = b"ClientVersion=2027.01.01\r\nSteps=1, 2,3 4,5,6,7\r\n" + extra
        if digests:
            inf += b"SystemSha256=%s\r\nOutPutSha256=%s\r\n" % (
                hashlib.sha256(packed["System.dll"]).hexdigest().upper().encode(),
                hashlib.sha256(packed["OutPut.dll"]).hexdigest().encode())
        return dict(packed, **{"Version.inf": inf, "Version.inf.minisig": self.sign(inf, secret)})

    def sign(self, data, secret=None):
        return minisign_sign(secret or self.secret, data, self.folder)

    def test_good_publication_unpacks(self):
        raw, version, steps, scripts = self.read(self.publish())
        self.assertEqual(version, "2027.01.01")
        self.assertEqual(steps, [1, 2, 3, 4, 5, 6])
        self.assertEqual(scripts, {"Main.bat": b"echo M\n", "XCACLS.vbs": b"true\n"})

    def test_signature_refusals(self):
        changed = self.publish()
        changed["Version.inf"] = changed["Version.inf"].replace(b"2027.01.01", b"2027.01.02")
        missing = self.publish()
        del missing["Version.inf.minisig"]
        cases = [
            ("descriptor changed by one byte", changed, "signature is not valid"),
            ("signed by another key", self.publish(secret=self.other_secret), "signature is not valid"),
            ("no signature published", missing, "Version.inf.minisig: HTTP Error 404"),
            ("signature of nothing", dict(self.publish(), **{"Version.inf.minisig": b""}), "signature is not valid"),
            ("digests removed, then signed", self.publish(digests=False), "publishes no SystemSha256"),
            ("one digest removed, then signed",
             (lambda f: dict(f, **{"Version.inf.minisig": self.sign(f["Version.inf"])}))(
                 (lambda f: dict(f, **{"Version.inf": f["Version.inf"].split(b"OutPutSha256")[0]}))(self.publish())),
             "publishes no OutPutSha256"),
        ]
        for name, files, message in cases:
            with self.subTest(name), self.assertRaisesRegex(publication.PublicationError, message):
                self.read(files)

    def test_key_lines(self):
        self.assertEqual(publication.key_id(self.pubkey), self.key_id)  # as minisign names it
        for line in ("", "not base64!", self.pubkey[:-4], "RW" + self.pubkey[2:].lower()):
            with self.subTest(line=line), self.assertRaisesRegex(publication.PublicationError, "not the key line"):
                publication.key_id(line)

    def test_unpacking_subtracts_35(self):
        self.assertEqual(publication.unpack(bytes([0x23, 0x00, 0x70, 0xFF])), bytes([0x00, 0xDD, 0x4D, 0xDC]))

    def test_mismatch_refused(self):
        for name in ("System.dll", "OutPut.dll"):
            files = self.publish()
            files[name] = files[name][:-1] + bytes([files[name][-1] ^ 1])
            with self.subTest(name=name), self.assertRaisesRegex(publication.PublicationError, name + ".*SHA-256"):
                self.read(files)

    def test_descriptor_refusals(self):
        cases = [
            (b"<html>not found</html>\r\n", "no ClientVersion"),
            (b"ClientVersion=1\r\nSteps=1,2,3\r\n", "List index out of bounds \\(3\\)"),
            (b"ClientVersion=1\r\nSteps=1,2,x,4,5,6\r\n", "'x' is not a valid integer"),
        ]
        for inf, message in cases:
            files = self.publish()
            files["Version.inf"] = inf
            files["Version.inf.minisig"] = self.sign(inf)
            with self.subTest(inf=inf), self.assertRaisesRegex(publication.PublicationError, message):
                self.read(files)

    def test_descriptor_lookup(self):
        lines = publication.descriptor_lines(b"x\r\nclientversion=a \rClientVersion=b\nSteps =1\r\n\0Key=z")
        self.assertEqual(publication.descriptor_value(lines, "ClientVersion"), b"a ")  # first, untrimmed
        self.assertIsNone(publication.descriptor_value(lines, "Steps"))  # blank before '='
        self.assertIsNone(publication.descriptor_value(lines, "Key"))  # after the NUL


if __name__ == "__main__":
    unittest.main(verbosity=2)
