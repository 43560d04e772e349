#!/usr/bin/python3
# -*- coding: utf-8 -*-
# Fetches the update publication the way the tool's update check does, checks it, and
# unpacks the two scripts on the controller. Nothing is sent to a managed host here.

DOCUMENTATION = r"""
module: xiuheng_publication
short_description: Fetch, check and unpack the xiuheng update publication
description:
  - Fetches Version.inf, Version.inf.minisig, System.dll and OutPut.dll from
    http://UPDATE_HOST/zelmoc_/zelmoc_safety_try/, the path the tool's update check uses.
  - Version.inf must carry the publisher's minisign signature, made with the key PUBKEY;
    it is checked with minisign over the exact bytes fetched before any value is read.
  - Version.inf must carry a ClientVersion line and both SystemSha256 and OutPutSha256; its
    Steps line, when present, must hold six integers. A packed file whose SHA-256 differs is
    refused and nothing is unpacked.
  - Unpacks System.dll into Main.bat and OutPut.dll into XCACLS.vbs (each byte minus 35,
    modulo 256) in DEST, beside a copy of Version.inf.
options:
  update_host:
    description: Host name of the update server, optionally with ":port".
    required: true
    type: str
  pubkey:
    description: The key line (base64) of the publisher's minisign public key, the one the
      tool is built with (XH_UPDATE_PUBKEY).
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
key_id:
  description: The id of the key that signed Version.inf, as minisign prints it.
  type: str
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.urls import open_url

PUBLICATION_PATH = "/zelmoc_/zelmoc_safety_try/"
# (packed file, script it holds, digest key in Version.inf)
PACKED = (
    ("System.dll", "Main.bat", "SystemSha256"),
    ("OutPut.dll", "XCACLS.vbs", "OutPutSha256"),
)
ITEM_COUNT = 6
SIGNATURE = "Version.inf.minisig"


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


def key_id(pubkey):
    """The id of a minisign public key line, as minisign prints it (hex, no leading zeros).
    Raises PublicationError unless the line is an Ed25519 minisign public key."""
    try:
        raw = base64.b64decode(pubkey.strip(), validate=True)
    except ValueError:
        raw = b""
    if len(raw) != 42 or raw[:2] != b"Ed":
        raise PublicationError("xiuheng_update_pubkey is not the key line of a minisign public key")
    return "%X" % int.from_bytes(raw[2:10], "little")


def minisign_verify(pubkey):
    """A verifier for read_publication: minisign checks SIGNATURE over DESCRIPTOR with the
    publisher's key, from copies in a private temporary directory."""
    program = shutil.which("minisign")
    if program is None:
        raise PublicationError("minisign is not installed on the controller (Debian package minisign)")

    def verify(descriptor, signature):
        work = tempfile.mkdtemp(prefix="xiuheng-verify.")
        try:
            message = os.path.join(work, "Version.inf")
            write_file(message, descriptor)
            write_file(message + ".minisig", signature)
            result = subprocess.run([program, "-V", "-q", "-P", pubkey, "-m", message, "-x", message + ".minisig"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if result.returncode != 0:
            reason = result.stdout.decode("utf-8", "replace").strip().splitlines()
            raise PublicationError("Version.inf: the publisher's signature is not valid (%s)"
                                   % (reason[-1] if reason else "minisign exit code %d" % result.returncode))
    return verify


def read_publication(get, base_url, verify):
    """Fetches and checks the whole publication through GET(url) -> bytes; VERIFY(descriptor,
    signature) raises PublicationError unless the publisher signed the descriptor. Returns
    the descriptor's raw bytes, its version, its step counts and the unpacked scripts by
    name. Raises PublicationError before anything is unpacked."""
    raw = get(base_url + "Version.inf")
    verify(raw, get(base_url + SIGNATURE))
    lines = descriptor_lines(raw)
    version = descriptor_value(lines, "ClientVersion")
    if version is None:
        raise PublicationError("Version.inf is not an update descriptor: it has no ClientVersion line")
    steps_raw = descriptor_value(lines, "Steps")
    steps = parse_steps(text_of(steps_raw)) if steps_raw else []

    digests = {}
    for packed_name, _, digest_key in PACKED:
        digest = descriptor_value(lines, digest_key)
        if not digest:
            raise PublicationError("Version.inf publishes no %s: %s cannot be checked" % (digest_key, packed_name))
        digests[packed_name] = text_of(digest).strip().lower()
    scripts = {}
    for packed_name, script_name, _ in PACKED:
        body = get(base_url + packed_name)
        if hashlib.sha256(body).hexdigest() != digests[packed_name]:
            raise PublicationError("%s: the file does not match its published SHA-256 digest" % packed_name)
        scripts[script_name] = unpack(body)
    return raw, text_of(version), steps, scripts


def write_file(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            update_host=dict(type="str", required=True),
            dest=dict(type="path", required=True),
            timeout=dict(type="int", default=10),
            pubkey=dict(type="str", required=True),
        ),
        supports_check_mode=True,
    )
    host = module.params["update_host"].strip()
    if not host or "/" in host:
        module.fail_json(msg="update_host must be a host name (optionally with :port), not %r" % host)
    base_url = "http://" + host + PUBLICATION_PATH
    pubkey = module.params["pubkey"].strip()
    try:
        signer = key_id(pubkey)
        raw, version, steps, scripts = read_publication(
            lambda url: fetch(url, module.params["timeout"]), base_url, minisign_verify(pubkey))
    except PublicationError as error:
        module.fail_json(msg=str(error), url=base_url)

    dest = module.params["dest"]
    os.makedirs(dest, exist_ok=True)
    write_file(os.path.join(dest, "Version.inf"), raw)
    for name, data in scripts.items():
        write_file(os.path.join(dest, name), data)
    module.exit_json(changed=False, version=version, steps=steps, url=base_url, key_id=signer,
                     batch=os.path.join(dest, "Main.bat"), companion=os.path.join(dest, "XCACLS.vbs"))


if __name__ == "__main__":
    main()
