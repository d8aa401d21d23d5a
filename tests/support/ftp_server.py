"""A local FTP server for the tests (Debian's python3-pyftpdlib), on 127.0.0.1 and a free port.

    ftp_server.py ROOT [--lifetime SECONDS] [--no-mlsd] [--crafted-listing] [--rate BYTES]
                  [--no-replace] [--hide-dot-names] [--refuse-rnfr] [--refuse-rnto-from GLOB]
                  [--list-form iso|no-group] [--refuse-uploads] [--no-size-mdtm]

Users: "writer" / "w-secret" may read and write everything below ROOT, "reader" / "r-secret" may
only read; "writer@origin.example" / "w-secret" is the writer as a client behind an FTP proxy logs
in. The server prints "PORT <n>" on its first line once it listens, and stops by itself
after --lifetime seconds (default 120), or when its standard input closes.

--no-mlsd          the server does not know MLSD (clients must parse LIST)
--crafted-listing  every listing of a folder below ROOT also names "../evil" (a file ROOT/evil
                   that the test creates), as a hostile server would
--rate BYTES       data connections move at most BYTES per second
--no-replace       RNTO onto an existing file is refused, as some servers do
--hide-dot-names   LIST leaves out names that begin with "." (as vsftpd does by default)
--refuse-rnfr      every RNFR is refused (a server that allows no renames, but deletes)
--refuse-rnto-from GLOB
                   RNTO is refused when the name given to RNFR matches GLOB (fnmatch, the name
                   without its folder), as for a file that the server keeps locked
"""

import argparse
import fnmatch
import os
import re
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


_UNIX_LINE = re.compile(r"^(\S+\s+\S+\s+\S+)(\s+\S+)(\s+\d+) (\w{3} [ \d]\d [ \d]\d:?\d\d) (.*)$", re.S)


def other_form(line, form):
    """A LIST line of pyftpdlib's Unix form in another common form."""
    match = _UNIX_LINE.match(line)
    if not match:
        return line
    head, group, size, date, rest = match.groups()
    if form == "no-group":
        return head + size + " " + date + " " + rest
    if form == "iso":
        return head + group + size + " " + time.strftime("%Y-%m-%d %H:%M", time.localtime()) + " " + rest
    if form == "dotted-date":
        return head + group + size + " " + time.strftime("%d.%m.%Y %H:%M", time.localtime()) + " " + rest
    return line


class ListingFS(AbstractedFS):
    crafted = False  # listings below the root also name "../evil"
    hide_dots = False  # set while a LIST that hides dot names runs
    list_form = ""  # "iso" or "no-group": LIST lines in another form

    def format_list(self, basedir, listing, ignore_err=True):
        for line in super().format_list(basedir, listing, ignore_err):
            if self.list_form:
                line = other_form(line.decode("utf8"), self.list_form).encode("utf8")
            yield line

    def listdir(self, path):
        names = super().listdir(path)
        if self.hide_dots:
            names = [name for name in names if not name.startswith(".")]
        if self.crafted and os.path.realpath(path) != os.path.realpath(self.root):
            names.append("../evil")
        return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--crafted-listing", action="store_true")
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--no-replace", action="store_true")
    parser.add_argument("--hide-dot-names", action="store_true")
    parser.add_argument("--refuse-rnfr", action="store_true")
    parser.add_argument("--refuse-rnto-from", default="")
    parser.add_argument("--list-form", default="", choices=["", "iso", "no-group", "dotted-date"])
    parser.add_argument("--refuse-uploads", action="store_true")
    parser.add_argument("--no-size-mdtm", action="store_true")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user("writer", "w-secret", args.root, perm="elradfmwMT")
    authorizer.add_user("reader", "r-secret", args.root, perm="elr")
    # The login an FTP proxy passes on: the user, "@" and the server behind the proxy.
    authorizer.add_user("writer@origin.example", "w-secret", args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        abstracted_fs = ListingFS

        def ftp_LIST(self, path):
            self.fs.hide_dots = args.hide_dot_names
            try:
                return super().ftp_LIST(path)
            finally:
                self.fs.hide_dots = False

        def ftp_STOR(self, file, mode="w"):
            if args.refuse_uploads:
                self.respond("552 Quota exceeded.")
                return
            return super().ftp_STOR(file, mode)

        def ftp_RNFR(self, path):
            if args.refuse_rnfr:
                self.respond("550 Renaming is not allowed.")
                return
            return super().ftp_RNFR(path)

        def ftp_RNTO(self, path):
            source = self._rnfr
            if args.no_replace and os.path.exists(path):
                self._rnfr = None
                self.respond("550 The target exists.")
                return
            if source and args.refuse_rnto_from and fnmatch.fnmatchcase(os.path.basename(source), args.refuse_rnto_from):
                self._rnfr = None
                self.respond("553 The file is locked.")
                return
            return super().ftp_RNTO(path)

    Handler.authorizer = authorizer
    Handler.passive_ports = None
    left_out = set()
    if args.no_mlsd:
        left_out |= {"MLSD", "MLST"}
    if args.no_size_mdtm:
        left_out |= {"SIZE", "MDTM"}
    if left_out:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in left_out}
    ListingFS.list_form = args.list_form
    ListingFS.crafted = args.crafted_listing
    if args.rate > 0:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.rate
            write_limit = args.rate

        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 16
    port = server.socket.getsockname()[1]
    print("PORT %d" % port, flush=True)

    def stop():
        server.close_all()
        os._exit(0)

    timer = threading.Timer(args.lifetime, stop)
    timer.daemon = True
    timer.start()

    def watch_stdin():
        try:
            sys.stdin.read()
        finally:
            stop()

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(timeout=0.5, blocking=True)


if __name__ == "__main__":
    main()
