"""A local update server for the update tests: `update_server.py http|ftp ROOT` serves ROOT on a free
port of 127.0.0.1, prints the port on a line of its own, and serves until standard input closes or it
is killed.

Over HTTP, "/drop/NAME" serves ROOT/NAME too, except that for the installer the full length is
announced and the connection is closed after half of the bytes: a dropped transfer. "/slow/NAME" serves
ROOT/NAME one byte every 0.3 seconds."""
import functools
import os
import sys
import threading
import time


def serve_http(root):
    from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

    class Handler(SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def dropped(self):
            if not self.path.startswith("/drop/"):
                return False
            if os.path.basename(self.path) != "Vantor_Setup.exe":
                self.path = "/" + os.path.basename(self.path)
                return False
            return True

        def do_GET(self):
            if self.path.startswith("/slow/"):
                try:
                    with open(os.path.join(root, os.path.basename(self.path)), "rb") as f:
                        data = f.read()
                except OSError:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                try:
                    for i in range(len(data)):
                        self.wfile.write(data[i : i + 1])
                        self.wfile.flush()
                        time.sleep(0.3)
                except OSError:
                    pass
                self.close_connection = True
                return
            if self.dropped():
                name = os.path.join(root, os.path.basename(self.path))
                try:
                    with open(name, "rb") as f:
                        data = f.read()
                except OSError:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            super().do_GET()

        def do_HEAD(self):
            if self.dropped():
                name = os.path.join(root, os.path.basename(self.path))
                if not os.path.isfile(name):
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(os.path.getsize(name)))
                self.end_headers()
                return
            super().do_HEAD()

    server = ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
    return server, server.server_address[1], server.serve_forever, server.shutdown


def serve_ftp(root):
    import logging

    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    logging.getLogger("pyftpdlib").setLevel(logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "update test server"
    server = FTPServer(("127.0.0.1", 0), handler)
    port = server.socket.getsockname()[1]
    return server, port, lambda: server.serve_forever(timeout=0.2, blocking=True), server.close_all


def main():
    kind, root = sys.argv[1], os.path.abspath(sys.argv[2])
    server, port, run, stop = (serve_http if kind == "http" else serve_ftp)(root)
    print(port, flush=True)
    # Ends with the test: when the test closes our standard input, or kills us.
    watcher = threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True)
    watcher.start()
    run()


if __name__ == "__main__":
    main()
