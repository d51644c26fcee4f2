# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
"""Window pixels and clicks straight through Xlib and XTEST, for the benchmarks that time the real
program: xdotool or import would start a process and encode a picture for each look, which costs
more than the figures measured. Used by flood_timing.py, whole_program.sh and rooms_latency.sh.
"""

import ctypes
import sys
import time

ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


class Display:
    """The X display of $DISPLAY."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        x, xtst = self.x, self.xtst
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        # A window not mapped yet, or gone, answers XGetImage with an error; the default handler
        # would exit.
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self.handler)
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the display")
        self.root = x.XDefaultRootWindow(self.display)

    def find_window(self, name):
        """The first top-level window whose title is `name` (bytes), or None."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return None
        for i in range(count.value):
            title = ctypes.c_char_p()
            if self.x.XFetchName(self.display, children[i], ctypes.byref(title)) and title.value == name:
                return children[i]
        return None

    def pixel(self, window, px, py):
        """The 0xRRGGBB of window pixel (px, py), or None while the window cannot be read."""
        image = self.x.XGetImage(self.display, window, px, py, 1, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        value = self.x.XGetPixel(image, 0, 0) & 0xFFFFFF
        self.x.XDestroyImage(image)
        return value

    def click_root(self, rx, ry):
        """A left click at screen pixel (rx, ry); gives the monotonic time the press was sent."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, rx, ry, 0)
        self.x.XFlush(self.display)
        pressed = time.monotonic_ns()
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x.XFlush(self.display)
        return pressed

    def click(self, window, px, py):
        """A left click at window pixel (px, py); gives the monotonic time the press was sent."""
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.display, window, self.root, px, py, ctypes.byref(rx),
                                     ctypes.byref(ry), ctypes.byref(child))
        return self.click_root(rx.value, ry.value)
