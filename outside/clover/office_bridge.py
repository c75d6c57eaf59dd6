# The office suite's end of clover's office process: connects over the
# office's UNO pipe and exports one document at a time, as clover asks.
#   python3 -I -c SCRIPT SOCKET PIPE
# SOCKET: clover's listening socket (in a folder only the user may enter);
# PIPE: the office's UNO pipe name. One line each way, words split by spaces:
#   clover: "convert SOURCE-URL TARGET-URL" | "quit"
#   bridge: "no-uno" | "ready" | "done" | "failed WHAT" | "failed office-gone"
# After "failed office-gone" (the office process died under a document) the
# bridge ends.
# URLs are percent-encoded, so they hold no space or line break.
import os
import socket
import sys
import time


def main():
    link = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    link.connect(sys.argv[1])
    lines = link.makefile("rb")

    def say(text):
        link.sendall(text.encode("ascii", "replace") + b"\n")

    try:
        import uno
        from com.sun.star.beans import PropertyValue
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

    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    # The office opens its pipe only once it has started; clover ends this
    # process when the file's time is up. Until the pipe's socket is there
    # (where the office puts it), only a cheap look for it competes with the
    # office's start; a connection is tried now and then all the same.
    places = ["%s/OSL_PIPE_%d_%s" % (folder, os.getuid(), sys.argv[2]) for folder in ("/tmp", "/var/tmp")]
    waited = 0
    while True:
        if any(os.path.exists(p) for p in places) or waited % 50 == 49:
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[2])
                break
            except Exception:
                pass
        time.sleep(0.02)
        waited += 1
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    say("ready")

    def office_gone(error):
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

    def failed(what, error):
        # A lost office connection ends the bridge too: a fresh pair serves the next file.
        if office_gone(error):
            say("failed office-gone")
            sys.exit(0)
        say("failed " + what + ("" if error is None else " " + type(error).__name__.rsplit(".", 1)[-1]))

    for line in lines:
        words = line.decode("ascii", "replace").split()
        if not words:
            continue
        if words[0] == "quit":
            try:
                desktop.terminate()
            except Exception:
                pass
            # Ended at once: the office's quit waits for this end of its
            # connection, which python's own teardown can hold for seconds.
            os._exit(0)
        if words[0] != "convert" or len(words) != 3:
            failed("request", None)
            continue
        # As the office's own --convert-to: read-only, hidden, no questions.
        try:
            doc = desktop.loadComponentFromURL(words[1], "_blank", 0, props(Hidden=True, ReadOnly=True))
        except Exception as e:
            failed("load", e)
            continue
        if doc is None:
            failed("load", None)
            continue
        error = None
        try:
            doc.storeToURL(words[2], props(FilterName="HTML (StarWriter)", Overwrite=True))
        except Exception as e:
            error = e
        try:
            doc.close(True)
        except Exception:
            try:
                doc.dispose()
            except Exception:
                pass
        if error is None:
            say("done")
        else:
            failed("store", error)


main()
