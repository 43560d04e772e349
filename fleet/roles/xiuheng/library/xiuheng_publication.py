#!/usr/bin/python3
# -*- coding: utf-8 -*-
# Fetches the update publication the way the tool's update check does, checks it, and
# unpacks the two scripts on the controller. Nothing is sent to a managed host here.

DOCUMENTATION = r"""
module: xiuheng_publication
short_description: Fetch, check and unpack the xiuheng update publication
description:
  - Fetches Version.inf, System.dll and OutPut.dll from
    http://UPDATE_HOST/zelmoc_/zelmoc_safety_try/, the path the tool's update check uses.
  - Version.inf must carry a ClientVersion line; its Steps line, when present, must hold six
    integers. Where it publishes SystemSha256 / OutPutSha256, a packed file whose SHA-256
    differs is refused and nothing is unpacked.
  - Unpacks System.dll into Main.bat and OutPut.dll into XCACLS.vbs (each byte minus 35,
    modulo 256) in DEST, beside a copy of Version.inf.
options:
  update_host:
    description: Host name of the update server, optionally with ":port".
    required: true
    type: str
  dest:
    description: Directory on the controller that receives Version.inf, Main.bat and XCACLS.vbs.
    required: true
    type: path
  timeout:
    description: Seconds to wait for the server on each request.
    type: int
    default: 10
"""

RETURN = r"""
version:
  description: The published ClientVersion.
  type: str
steps:
  description: The six published step counts (lines each item prints), or an empty list.
  type: list
url:
  description: The base URL the files came from.
  type: str
digests:
  description: C(checked) when both digests were published and matched, else C(not published).
  type: str
"""

import hashlib
import os
import re

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.urls import open_url

PUBLICATION_PATH = "/zelmoc_/zelmoc_safety_try/"
# (packed file, script it holds, digest key in Version.inf)
PACKED = (
    ("System.dll", "Main.bat", "SystemSha256"),
    ("OutPut.dll", "XCACLS.vbs", "OutPutSha256"),
)
ITEM_COUNT = 6


class PublicationError(Exception):
    pass


def descriptor_lines(body):
    """Lines end at CR LF, a lone LF or a lone CR; the first NUL byte ends the text."""
    text = body.split(b"\0", 1)[0]
    return re.split(rb"\r\n|\r|\n", text) if text else []


def descriptor_value(lines, key):
    """The value of the first line whose part before its first '=' is KEY, in any letter
    case; None when no line has it. The value is kept as it stands, blanks included."""
    wanted = key.encode("ascii").lower()
    for line in lines:
        name, equals, value = line.partition(b"=")
        if equals and name.lower() == wanted:
            return value
    return None


def parse_steps(text):
    """Six integers separated by commas and/or blanks; entries after the sixth are ignored."""
    blanks = "".join(chr(c) for c in range(1, 33))
    text = text.strip(blanks)
    entries = re.split(r"[\x01-\x20]*,[\x01-\x20]*|[\x01-\x20]+", text) if text else []
    counts = []
    for index in range(ITEM_COUNT):
        if index >= len(entries):
            raise PublicationError("Steps of Version.inf: List index out of bounds (%d)" % index)
        if not re.fullmatch(r"[+-]?[0-9]+", entries[index]) or not -2**31 <= int(entries[index]) < 2**31:
            raise PublicationError("Steps of Version.inf: '%s' is not a valid integer value" % entries[index])
        counts.append(int(entries[index]))
    return counts


def text_of(raw):
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("gb18030", errors="replace")


def unpack(packed):
    return bytes((b - 35) & 0xFF for b in packed)


def fetch(url, timeout):
    try:
        response = open_url(url, method="GET", timeout=timeout, follow_redirects="none",
                            http_agent="xiuheng-fleet")
        return response.read()
    except Exception as error:  # urllib's and the socket's errors alike
        raise PublicationError("%s: %s" % (url, error))


def read_publication(get, base_url):
    """Fetches and checks the whole publication through GET(url) -> bytes. Returns the
    descriptor's raw bytes, its version, its step counts, whether digests were checked,
    and the unpacked scripts by name. Raises PublicationError before anything is unpacked."""
    raw = get(base_url + "Version.inf")
    lines = descriptor_lines(raw)
    version = descriptor_value(lines, "ClientVersion")
    if version is None:
        raise PublicationError("Version.inf is not an update descriptor: it has no ClientVersion line")
    steps_raw = descriptor_value(lines, "Steps")
    steps = parse_steps(text_of(steps_raw)) if steps_raw else []

    scripts = {}
    checked = 0
    for packed_name, script_name, digest_key in PACKED:
        body = get(base_url + packed_name)
        digest = descriptor_value(lines, digest_key)
        if digest:
            if hashlib.sha256(body).hexdigest() != text_of(digest).lower():
                raise PublicationError("%s: the file does not match its published SHA-256 digest" % packed_name)
            checked += 1
        scripts[script_name] = unpack(body)
    return raw, text_of(version), steps, checked == len(PACKED), scripts


def write_file(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            update_host=dict(type="str", required=True),
            dest=dict(type="path", required=True),
            timeout=dict(type="int", default=10),
        ),
        supports_check_mode=True,
    )
    host = module.params["update_host"].strip()
    if not host or "/" in host:
        module.fail_json(msg="update_host must be a host name (optionally with :port), not %r" % host)
    base_url = "http://" + host + PUBLICATION_PATH
    try:
        raw, version, steps, checked, scripts = read_publication(
            lambda url: fetch(url, module.params["timeout"]), base_url)
    except PublicationError as error:
        module.fail_json(msg=str(error), url=base_url)

    dest = module.params["dest"]
    os.makedirs(dest, exist_ok=True)
    write_file(os.path.join(dest, "Version.inf"), raw)
    for name, data in scripts.items():
        write_file(os.path.join(dest, name), data)
    if not checked:
        module.warn("Version.inf publishes no SHA-256 digest for one or both packed files: "
                    "they were used unchecked")
    module.exit_json(changed=False, version=version, steps=steps, url=base_url,
                     digests="checked" if checked else "not published",
                     batch=os.path.join(dest, "Main.bat"), companion=os.path.join(dest, "XCACLS.vbs"))


if __name__ == "__main__":
    main()
