#!/usr/bin/python3
"""A plain GTK window with one WebKitGTK view on an address: the embeddable engine's side of the frame
benchmark (bench/frames.py runs it as it runs chromium --app). Debian's python3-gi and gir1.2-webkit2-4.1.

  webkit_window.py WIDTH HEIGHT URL
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402


def main():
    width, height, url = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    window = Gtk.Window(title="WebKitGTK %d.%d.%d" % (WebKit2.get_major_version(), WebKit2.get_minor_version(),
                                                     WebKit2.get_micro_version()))
    window.set_default_size(width, height)
    window.move(0, 0)
    view = WebKit2.WebView()
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    view.load_uri(url)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
