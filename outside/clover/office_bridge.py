# The office suite's end of clover's office process: connects over the
# office's UNO pipe and exports one document at a time, as clover asks.
#   python3 -I -c SCRIPT SOCKET PIPE
# SOCKET: clover's listening socket (in a folder only the user may enter);
# PIPE: the office's UNO pipe name. One line each way, words split by spaces:
#   clover: "convert SOURCE-URL TARGET-URL" | "quit"
#   bridge: "no-uno" | "refused" | "ready" | "done" | "failed WHAT" | "failed office-gone"
# "refused": what stands at the pipe's path is not a socket of this user's
# alone, so the bridge did not connect and ends. After "failed office-gone"
# (the office died under a document, or its connection dropped) the bridge
# ends too. URLs are percent-encoded, so they hold no space or line break.
import os
import socket
import stat
import sys
import threading
import time


def pipe_path(uid, name):
    # Where the office's pipe library puts the socket: /tmp, or /var/tmp
    # where /tmp cannot be written.
    folder = "/tmp" if os.access("/tmp", os.W_OK) else "/var/tmp"
    return "%s/OSL_PIPE_%d_%s" % (folder, uid, name)


def private_socket(path):
    """None while nothing stands at path; True for a socket of this user's
    that nobody else may use; False for anything else (never connected to)."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return None
    except OSError:
        return False
    return stat.S_ISSOCK(st.st_mode) and st.st_uid == os.getuid() and st.st_mode & 0o077 == 0


def serve(lines, say, convert, end):
    """The request loop: each "convert" line is answered with convert's
    line; "quit" calls end; after "failed office-gone" the loop ends."""
    for line in lines:
        words = line.decode("ascii", "replace").split()
        if not words:
            continue
        if words[0] == "quit":
            end()
            return
        if words[0] != "convert" or len(words) != 3:
            say("failed request")
            continue
        answer = convert(words[1], words[2])
        say(answer)
        if answer == "failed office-gone":
            return


def main():
    link = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    link.connect(sys.argv[1])
    lines = link.makefile("rb")

    def say(text):
        link.sendall(text.encode("ascii", "replace") + b"\n")

    try:
        import uno
        import unohelper
        from com.sun.star.awt import XCallback
        from com.sun.star.beans import PropertyValue
        from com.sun.star.lang import XEventListener
    except Exception:
        say("no-uno")
        return

    def props(**values):
        out = []
        for name, value in values.items():
            p = PropertyValue()
            p.Name = name
            p.Value = value
            out.append(p)
        return tuple(out)

    gone = threading.Event()

    class Dropped(unohelper.Base, XEventListener):
        def disposing(self, source):
            gone.set()

    local = uno.getComponentContext()
    connector = local.ServiceManager.createInstanceWithContext("com.sun.star.connection.Connector", local)
    bridges = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.BridgeFactory", local)
    # The office opens its pipe only once it has started; clover ends this
    # process when the file's time is up. Until the pipe's socket is there,
    # only a cheap look for it competes with the office's start. Whatever
    # stands there is looked at before a connection is tried: only a socket
    # of this user's alone is the office's (another user may have made one
    # first at the name the office's arguments show).
    path = pipe_path(os.getuid(), sys.argv[2])
    while True:
        found = private_socket(path)
        if found is False:
            say("refused")
            return
        if found:
            try:
                connection = connector.connect("pipe,name=%s" % sys.argv[2])
                break
            except Exception:
                pass
        time.sleep(0.02)
    bridge = bridges.createBridge("", "urp", connection, None)
    bridge.addEventListener(Dropped())
    context = bridge.getInstance("StarOffice.ComponentContext")
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    main_thread = context.ServiceManager.createInstanceWithContext("com.sun.star.awt.AsyncCallback", context)
    say("ready")

    # As the office's own --convert-to: read-only, hidden, no questions; and
    # nothing of the document run (macros) or fetched (links).
    load_props = props(Hidden=True, ReadOnly=True, MacroExecutionMode=0, UpdateDocMode=0)
    store_props = props(FilterName="HTML (StarWriter)", Overwrite=True)

    class Export(unohelper.Base, XCallback):
        # Load, store and close in one call on the office's main thread, as
        # its own --convert-to does: no event of the document's hidden view
        # runs in between (the comment sidebar's windows, which an office
        # without its window descriptions aborts on).
        def __init__(self, source, target):
            self.source, self.target = source, target
            self.what, self.error = None, None
            self.ended = threading.Event()

        def notify(self, data):
            try:
                self.what = "load"
                doc = desktop.loadComponentFromURL(self.source, "_blank", 0, load_props)
                if doc is None:
                    return
                try:
                    self.what = "store"
                    doc.storeToURL(self.target, store_props)
                    self.what = None
                finally:
                    try:
                        doc.close(True)
                    except Exception:
                        try:
                            doc.dispose()
                        except Exception:
                            pass
            except Exception as e:
                self.error = e
            finally:
                self.ended.set()

    def office_gone(error):
        if gone.is_set():
            return True
        # pyuno names its exception types in full ("com.sun.star.lang.DisposedException").
        if error is not None and type(error).__name__.endswith("DisposedException"):
            return True
        # Any other failure: an office that still answers a cheap call serves on; one
        # that died under the document (its process perhaps not yet gone) does not.
        try:
            desktop.getComponents()
            return False
        except Exception:
            return True

    def convert(source, target):
        job = Export(source, target)
        try:
            main_thread.addCallback(job, None)
        except Exception as e:
            job.what, job.error = "load", e
            job.ended.set()
        # A connection that drops before the office runs the job never ends
        # it, and a dead office's connection is not always seen at once: a
        # call that needs nothing of the office's main thread finds out.
        waited = 0
        while not job.ended.wait(0.1):
            waited += 1
            if waited % 10 == 0:
                try:
                    context.getServiceManager()
                except Exception:
                    gone.set()
            if gone.is_set():
                break
        if job.ended.is_set() and job.what is None:
            return "done"
        # A lost office connection ends the bridge too: a fresh pair serves the next file.
        if office_gone(job.error):
            return "failed office-gone"
        error = job.error
        return "failed " + (job.what or "load") + ("" if error is None else " " + type(error).__name__.rsplit(".", 1)[-1])

    def end():
        try:
            desktop.terminate()
        except Exception:
            pass
        # Ended at once: the office's quit waits for this end of its
        # connection, which python's own teardown can hold for seconds.
        os._exit(0)

    serve(lines, say, convert, end)
    # The office is gone: no teardown of the bridge to wait for.
    os._exit(0)


if __name__ == "__main__":
    main()
