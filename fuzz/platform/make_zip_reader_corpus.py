#!/usr/bin/python3
"""Writes the seed corpus of the ZIP reader's fuzz harness into corpus/zip_reader/.

Small archives of several writers (Info-ZIP plain, stored, streamed with data descriptors and
forced ZIP64; Python with ZIP64 local headers) and crafted ones (names that leave the target, bad
CRC, sizes that lie, cut files, garbage). Run it from anywhere; it needs zip and Python 3.
"""
import os
import random
import struct
import subprocess
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "zip_reader")


def save(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def python_zip(entries, comment=b"", compression=zipfile.ZIP_DEFLATED, zip64=False):
    path = os.path.join(tempfile.mkdtemp(), "p.zip")
    with zipfile.ZipFile(path, "w", compression) as z:
        z.comment = comment
        for name, data in entries:
            info = zipfile.ZipInfo(name, (2005, 2, 15, 10, 20, 30))
            info.compress_type = compression
            with z.open(info, "w", force_zip64=zip64) as out:
                out.write(data)
    return open(path, "rb").read()


def patch_central(data, offset_in_record, fmt, value):
    at = data.find(b"PK\x01\x02")
    data = bytearray(data)
    struct.pack_into(fmt, data, at + offset_in_record, value)
    return bytes(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    text = b"backup archive folder profile restore\n" * 40
    work = tempfile.mkdtemp()
    os.makedirs(os.path.join(work, "tree", "sub"))
    os.makedirs(os.path.join(work, "tree", "empty"))
    with open(os.path.join(work, "tree", "a.txt"), "wb") as f:
        f.write(text)
    with open(os.path.join(work, "tree", "sub", "b.bin"), "wb") as f:
        f.write(bytes(random.Random(1).randrange(256) for _ in range(300)))
    open(os.path.join(work, "tree", "sub", "zero.txt"), "wb").close()
    for name, options in [("infozip_deflated.zip", []), ("infozip_stored.zip", ["-0"]),
                          ("infozip_zip64.zip", ["-fz"])]:
        target = os.path.join(work, name)
        subprocess.run(["zip", "-q", "-r"] + options + [target, "tree"], cwd=work, check=True)
        save(name, open(target, "rb").read())
    streamed = subprocess.run(["zip", "-q", "-r", "-", "tree"], cwd=work, check=True, capture_output=True).stdout
    save("infozip_streamed.zip", streamed)

    plain = python_zip([("dir/a.txt", text), ("dir/zero.txt", b"")], comment=b"Archiv created")
    save("python_plain.zip", plain)
    save("python_zip64_local.zip", python_zip([("a.txt", text)], zip64=True))
    save("python_stored.zip", python_zip([("s.txt", text[:200])], compression=zipfile.ZIP_STORED))
    save("empty.zip", python_zip([]))
    save("dotdot.zip", python_zip([("../evil.txt", b"x")]))
    save("absolute.zip", python_zip([("/tmp/evil.txt", b"x")]))
    save("nul_name.zip", python_zip([("evilXname.txt", b"x")]).replace(b"evilXname", b"evil\0name"))
    save("bad_crc.zip", patch_central(plain, 16, "<I", 0x12345678))
    save("size_past.zip", patch_central(plain, 24, "<I", 10))
    save("huge_compressed.zip", patch_central(plain, 20, "<I", 0x7FFFFFF0))
    save("truncated.zip", plain[: len(plain) // 2])
    save("end_record_only.zip", plain[plain.rfind(b"PK\x05\x06"):])
    save("garbage.bin", bytes(random.Random(2).randrange(256) for _ in range(600)))
    bomb = python_zip([("zeros.bin", b"\0" * 200000)])
    save("zeros.zip", bomb)


if __name__ == "__main__":
    main()
