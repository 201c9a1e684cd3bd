"""A keyboard, an idle inhibitor and screenshots for the compositors that compositors.sh starts,
where grim and wtype cannot serve (mutter, KWin) or would not serve well (wtype's keyboard lasts
one call).

  compositor-tools.py keyboard sway|kwin|mutter FOLDER
      Adds a keyboard to the compositor's seat and keeps it there until ended: through
      zwp_virtual_keyboard_v1 (sway), org_kde_kwin_fake_input (KWin, which offers it to any
      client only with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1) or a remote desktop session
      (org.gnome.Mutter.RemoteDesktop). FOLDER holds two pipes that compositors.sh made: a line
      written to "keys" names keys to press and release one after another, and once they are
      pressed "done" answers with "ok" or with what went wrong. "ready" appears in FOLDER once the
      keyboard is there.
  compositor-tools.py idle-inhibitor FILE
      Holds an idle inhibitor (zwp_idle_inhibit_manager_v1) on a surface of its own, as a video
      player does, until ended or until the compositor ends; FILE appears once the compositor has
      it. The surface has no role and shows nothing, so no window comes with it.
  compositor-tools.py plasma-inhibition FILE
      Holds an inhibition of the screen's settings (ChangeScreenSettings) from Plasma's power
      management (org.kde.Solid.PowerManagement.PolicyAgent), as a video player in Plasma does;
      FILE appears once it is in force, which powerdevil puts off for 5 s (it lets short ones
      pass). On SIGTERM it releases it (ReleaseInhibition) and ends.
  compositor-tools.py kwin-screenshot OUTPUT FILE
      Writes OUTPUT's picture to FILE (PNG) through org.kde.KWin.ScreenShot2 (which KWin offers
      to any client only with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1).

A key is named as a keysym, as wtype -k names it: Escape, Return, space, a, F1... and stands for
the key of the default keymap (evdev, us) that types it without a modifier.
The compositor is found through WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS.
Run by Debian's own python3, which has python3-gi; nothing else outside the standard library.
"""
import array
import ctypes
import os
import signal
import socket
import struct
import subprocess
import sys
import time

KEY_GAP = 0.1  # seconds between keys pressed one after another


class Failure(Exception):
    pass


class Xkb:
    """Key names to keysyms, and to keycodes of the default keymap (evdev, us), by libxkbcommon,
    so that names mean what they mean to wtype and to the compositors."""

    def __init__(self):
        lib = self.lib = ctypes.CDLL("libxkbcommon.so.0")
        lib.xkb_context_new.restype = ctypes.c_void_p
        lib.xkb_keymap_new_from_names.restype = ctypes.c_void_p
        lib.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        lib.xkb_keymap_get_as_string.restype = ctypes.c_void_p  # freed by nobody: one keymap
        lib.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.xkb_keysym_from_name.restype = ctypes.c_uint32
        lib.xkb_keysym_from_name.argtypes = [ctypes.c_char_p, ctypes.c_int]
        for name in ("xkb_keymap_min_keycode", "xkb_keymap_max_keycode"):
            getattr(lib, name).restype = ctypes.c_uint32
            getattr(lib, name).argtypes = [ctypes.c_void_p]
        lib.xkb_keymap_key_get_syms_by_level.argtypes = [
            ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
            ctypes.POINTER(ctypes.POINTER(ctypes.c_uint32))]
        self.keymap = lib.xkb_keymap_new_from_names(lib.xkb_context_new(0), None, 0)
        if not self.keymap:
            raise Failure("libxkbcommon has no default keymap (is xkb-data installed?)")

    def keymap_text(self):
        return ctypes.string_at(self.lib.xkb_keymap_get_as_string(self.keymap, 1))  # text v1

    def keysym(self, name):
        sym = self.lib.xkb_keysym_from_name(name.encode(), 0)
        if sym == 0:
            raise Failure(f"no key is named {name}")
        return sym

    def evdev_code(self, name):
        """The Linux input code of the first key whose unshifted symbol is the named one."""
        sym = self.keysym(name)
        syms = ctypes.POINTER(ctypes.c_uint32)()
        for code in range(self.lib.xkb_keymap_min_keycode(self.keymap),
                          self.lib.xkb_keymap_max_keycode(self.keymap) + 1):
            count = self.lib.xkb_keymap_key_get_syms_by_level(self.keymap, code, 0, 0,
                                                              ctypes.byref(syms))
            if any(syms[i] == sym for i in range(count)):
                return code - 8  # XKB's keycodes are the evdev ones plus 8
        raise Failure(f"no key of the default keymap types {name}")


class WaylandConnection:
    """Just enough of the Wayland wire protocol to bind globals and send them requests."""

    def __init__(self):
        display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        if not display.startswith("/"):
            display = os.path.join(os.environ["XDG_RUNTIME_DIR"], display)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(display)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.registry = self.new_id()
        self.send(1, 1, self.uint(self.registry))  # wl_display.get_registry
        self.globals = {}
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def uint(value):
        return struct.pack("<I", value)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def send(self, obj, opcode, payload=b"", fd=None):
        message = struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload
        if fd is None:
            self.sock.sendall(message)
        else:
            rights = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))]
            self.sock.sendmsg([message], rights)

    def roundtrip(self):
        """Sends wl_display.sync and handles events until its callback is done."""
        callback = self.new_id()
        self.send(1, 0, self.uint(callback))
        while True:
            while len(self.buffer) < 8 or \
                    len(self.buffer) < struct.unpack_from("<I", self.buffer, 4)[0] >> 16:
                data = self.sock.recv(65536)
                if not data:
                    raise Failure("the compositor closed the connection")
                self.buffer += data
            obj, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("<III", body)
                raise Failure(f"protocol error {code}: {body[12:12 + length - 1].decode()}")
            if obj == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                self.globals.setdefault(interface, (name, version))
            if obj == callback and opcode == 0:  # wl_callback.done
                return

    def bind(self, interface, version):
        if interface not in self.globals:
            raise Failure(f"the compositor offers no {interface}")
        name, offered = self.globals[interface]
        obj = self.new_id()
        version = min(version, offered)
        self.send(self.registry, 0, self.uint(name) + self.string(interface) +
                  self.uint(version) + self.uint(obj))
        return obj, version


class VirtualKeyboard:
    """sway: a keyboard of zwp_virtual_keyboard_v1 with the default keymap."""

    def __init__(self, xkb):
        self.xkb = xkb
        self.wayland = WaylandConnection()
        seat, _ = self.wayland.bind("wl_seat", 1)
        manager, _ = self.wayland.bind("zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self.wayland.new_id()
        self.wayland.send(manager, 0, self.wayland.uint(seat) + self.wayland.uint(self.keyboard))
        text = xkb.keymap_text() + b"\0"
        fd = os.memfd_create("keymap")
        os.write(fd, text)
        self.wayland.send(self.keyboard, 0, self.wayland.uint(1) + self.wayland.uint(len(text)),
                          fd)  # keymap, xkb_v1
        os.close(fd)
        self.wayland.roundtrip()

    def press(self, name):
        code = self.xkb.evdev_code(name)
        for state in (1, 0):  # pressed, released
            now = int(time.monotonic() * 1000) & 0xFFFFFFFF
            self.wayland.send(self.keyboard, 1, b"".join(
                map(self.wayland.uint, (now, code, state))))  # key
        self.wayland.roundtrip()


class KWinFakeInput:
    """KWin: its fake input device, which types through the keyboard KWin has anyway."""

    def __init__(self, xkb):
        self.xkb = xkb
        self.wayland = WaylandConnection()
        self.fake_input, version = self.wayland.bind("org_kde_kwin_fake_input", 4)
        if version < 4:
            raise Failure("this KWin's fake input has no keyboard")
        # KWin grants every request to authenticate; the requests before it are ignored.
        self.wayland.send(self.fake_input, 0, self.wayland.string("Vantrel tests") +
                          self.wayland.string("presses keys"))
        self.wayland.roundtrip()

    def press(self, name):
        code = self.xkb.evdev_code(name)
        for state in (1, 0):  # pressed, released
            self.wayland.send(self.fake_input, 10, self.wayland.uint(code) +
                              self.wayland.uint(state))  # keyboard_key
        self.wayland.roundtrip()


class MutterRemoteDesktop:
    """mutter: a remote desktop session, which lasts as long as this connection to the bus."""

    def __init__(self, xkb):
        from gi.repository import Gio
        self.xkb = xkb
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.session, = self.call("/org/gnome/Mutter/RemoteDesktop",
                                  "org.gnome.Mutter.RemoteDesktop", "CreateSession")
        self.call(self.session, "org.gnome.Mutter.RemoteDesktop.Session", "Start")
        # mutter adds the session's keyboard to the seat with its first key, and clients that
        # see a keyboard come have lost the first keys; so it comes now, by a Shift alone.
        self.press("Shift_L")

    def call(self, path, interface, method, args=None):
        return self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method,
                                  args, None, 0, 5000, None).unpack()

    def press(self, name):
        from gi.repository import GLib
        sym = self.xkb.keysym(name)
        for pressed in (True, False):
            self.call(self.session, "org.gnome.Mutter.RemoteDesktop.Session",
                      "NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, pressed)))


def keyboard(compositor, folder):
    kinds = {"sway": VirtualKeyboard, "kwin": KWinFakeInput, "mutter": MutterRemoteDesktop}
    if compositor not in kinds:
        sys.exit(__doc__)
    xkb = Xkb()
    device = kinds[compositor](xkb)
    open(os.path.join(folder, "ready"), "w").close()
    while True:
        # Each writer opens the pipe, writes its line and closes it.
        with open(os.path.join(folder, "keys")) as pipe:
            lines = pipe.read().split("\n")
        for line in filter(None, lines):
            answer = "ok"
            try:
                for i, name in enumerate(line.split()):
                    if i:
                        time.sleep(KEY_GAP)
                    device.press(name)
            except Exception as failure:  # the caller learns what went wrong, and may go on
                answer = str(failure) or type(failure).__name__
            with open(os.path.join(folder, "done"), "w") as pipe:
                pipe.write(answer + "\n")


def idle_inhibitor(file):
    wayland = WaylandConnection()
    compositor, _ = wayland.bind("wl_compositor", 1)
    manager, _ = wayland.bind("zwp_idle_inhibit_manager_v1", 1)
    surface = wayland.new_id()
    wayland.send(compositor, 0, wayland.uint(surface))  # create_surface
    inhibitor = wayland.new_id()
    wayland.send(manager, 1, wayland.uint(inhibitor) + wayland.uint(surface))  # create_inhibitor
    wayland.roundtrip()
    mark_ready(file)
    # The inhibitor lasts as long as the connection: until this process ends, or the compositor.
    while wayland.sock.recv(65536):
        pass


def mark_ready(file):
    """Makes FILE at once: whoever waits for it never sees it half made."""
    open(file + ".new", "w").close()
    os.rename(file + ".new", file)


def plasma_inhibition(file):
    from gi.repository import Gio, GLib
    agent = "org.kde.Solid.PowerManagement.PolicyAgent"
    change_screen_settings = 4  # PolicyAgent's RequiredPolicy: dimming, blanking, screen savers
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(method, args, reply):
        return bus.call_sync(agent, "/org/kde/Solid/PowerManagement/PolicyAgent", agent, method,
                             args, reply and GLib.VariantType(reply), 0, 5000, None)

    cookie, = call("AddInhibition", GLib.Variant("(uss)", (change_screen_settings,
                   "Vantrel tests", "plays a video")), "(u)").unpack()
    deadline = time.monotonic() + 30
    while not call("HasInhibition", GLib.Variant("(u)", (change_screen_settings,)),
                   "(b)").unpack()[0]:
        if time.monotonic() > deadline:
            raise Failure("powerdevil did not put the inhibition in force within 30 s")
        time.sleep(0.1)
    loop = GLib.MainLoop()
    failures = []

    def release():
        try:
            call("ReleaseInhibition", GLib.Variant("(u)", (cookie,)), None)
        except GLib.Error as failure:
            failures.append(f"ReleaseInhibition failed: {failure.message}")
        loop.quit()
        return GLib.SOURCE_REMOVE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, release)
    mark_ready(file)
    loop.run()
    if failures:
        raise Failure(failures[0])


def kwin_screenshot(output, file):
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new_from_array([write_end])  # the list owns the write end now
    result, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
        "CaptureScreen", GLib.Variant("(sa{sv}h)", (output, {}, 0)),
        GLib.VariantType("(a{sv})"), 0, 10000, fds, None)
    del fds  # closes this process's write end, so that reading ends where KWin's writing does
    meta = result.unpack()[0]
    with os.fdopen(read_end, "rb") as pipe:
        pixels = pipe.read()
    # QImage's formats 4 to 6 (RGB32, ARGB32, ARGB32 premultiplied) are B, G, R, A bytes here.
    if meta.get("format") not in (4, 5, 6):
        raise Failure(f"KWin sent a picture of QImage format {meta.get('format')}")
    width, height, stride = meta["width"], meta["height"], meta["stride"]
    rows = b"".join(pixels[y * stride:y * stride + width * 4] for y in range(height))
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-",
                    "-alpha", "off", file], input=rows, check=True)


def main():
    commands = {"keyboard": (keyboard, 2), "idle-inhibitor": (idle_inhibitor, 1),
                "plasma-inhibition": (plasma_inhibition, 1),
                "kwin-screenshot": (kwin_screenshot, 2)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands or \
            len(sys.argv) != 2 + commands[sys.argv[1]][1]:
        sys.exit(__doc__)
    try:
        commands[sys.argv[1]][0](*sys.argv[2:])
    except Failure as failure:
        sys.exit(f"compositor-tools: {failure}")


if __name__ == "__main__":
    main()
