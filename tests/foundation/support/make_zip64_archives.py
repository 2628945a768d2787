#!/usr/bin/env python3
"""Writes the same two files as ZIP64 archives of other writers into the folder given as the argument.

python-seekable.zip, python-streamed.zip: Python's zipfile with force_zip64, the sizes repeated in the local headers'
ZIP64 extra fields (streamed: in 64-bit data descriptors after the data). info-zip.zip: Info-ZIP's "zip -fz", the
sizes and the directory's offset saturated, their real values in the ZIP64 extra fields and a ZIP64 end record.
(Streamed to a pipe, "zip -fz" saturates the directory's offset without writing a ZIP64 end record; its own unzip
refuses that archive.)
"""
import io
import os
import subprocess
import sys
import tempfile
import zipfile

FILES = {
    "readme.txt": b"hello zip64\n" * 50,
    "data/stored.bin": bytes(range(256)),
}


class Unseekable(io.RawIOBase):
    """A write-only stream that can't seek, as a pipe is, so that zipfile writes data descriptors."""

    def __init__(self, sink):
        self.sink = sink

    def writable(self):
        return True

    def write(self, data):
        return self.sink.write(data)


def write_with_zipfile(target, seekable):
    with open(target, "wb") as sink:
        stream = sink if seekable else Unseekable(sink)
        with zipfile.ZipFile(stream, "w") as archive:
            for name, data in FILES.items():
                method = zipfile.ZIP_DEFLATED if name.endswith(".txt") else zipfile.ZIP_STORED
                info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
                info.compress_type = method
                with archive.open(info, "w", force_zip64=True) as entry:
                    entry.write(data)


def write_with_info_zip(target):
    with tempfile.TemporaryDirectory() as source:
        for name, data in FILES.items():
            os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
            with open(os.path.join(source, name), "wb") as out:
                out.write(data)
        subprocess.run(["zip", "-q", "-X", "-fz", target, *FILES], cwd=source, check=True)


def main():
    folder = sys.argv[1]
    write_with_zipfile(os.path.join(folder, "python-seekable.zip"), seekable=True)
    write_with_zipfile(os.path.join(folder, "python-streamed.zip"), seekable=False)
    write_with_info_zip(os.path.abspath(os.path.join(folder, "info-zip.zip")))


if __name__ == "__main__":
    main()
