#!/usr/bin/env python3
"""End-to-end test: the built DraperonD and Drapsize in real windows.

A virtual X display (Xvfb) at 1600x1000 with a window manager (openbox) runs each program as a user
would start it, and xdotool drives it through real X input: a pattern maker's job in DraperonD and
a size table in Drapsize, each saved, closed, started again and reopened. Screenshots of every step
go to the output folder for a person to look at.

Usage: e2e.py BUILD_BIN_DIR OUTPUT_DIR
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive import Display, Failure  # noqa: E402


class XServer:
    """Xvfb with openbox on a display of its own choosing."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        env = dict(os.environ, DISPLAY=self.display)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The window manager is there once it names itself on the root window.
        deadline = time.monotonic() + 30
        while subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                             capture_output=True, text=True).stdout.find("window id") < 0:
            if time.monotonic() > deadline:
                raise Failure("the window manager did not start")
            time.sleep(0.1)

    def stop(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()


class Program:
    """One run of a program with its own settings folder."""

    def __init__(self, x, binary, home, shots, args=()):
        self.home = home
        self.map = os.path.join(home, "widgets.map")
        if os.path.exists(self.map):
            os.remove(self.map)
        env = dict(os.environ, DISPLAY=x.display, DRAPERON_HOME=home, DRAPERON_WIDGET_MAP=self.map,
                   QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.log = open(os.path.join(home, os.path.basename(binary) + ".log"), "a")
        self.process = subprocess.Popen([binary, *args], env=env, stdout=self.log, stderr=self.log)
        self.ui = Display(x.display, self.map, shots)

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.log.close()


def start(x, binary, home, out, title, window):
    """Starts a program and waits for its window: the X window by its title, then the window itself."""
    run = Program(x, binary, home, out)
    try:
        run.ui.x_window(title)
        run.ui.active_window(window)
    except BaseException:
        run.kill()
        raise
    return run


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_rows(ui, name, count, window=None):
    return ui.wait(f"{name} to show {count} rows",
                   lambda: (c := ui.find(name, window)) and len(c.rows()) == count and c.rows())


def menu(ui, band_button, entry):
    """Opens a menu of the menu band and clicks one of its entries."""
    ui.click(band_button)
    menu_name = band_button.split("_", 1)[1]
    ui.click(entry, menu_name)


def element_tab(ui, i):
    """Shows tab i of the plan page's element lists: the narrow panel's tabs scroll, so the scroll
    arrows at the right end of the tab bar bring a hidden tab into view first."""
    window = "frmDraperonDesigner1"
    for _ in range(20):
        lists = ui.control("pcElements", window)
        tab = ui.control(f"pcElements:tab{i}", window)
        arrows = lists.x + lists.w - 30
        if tab.x >= lists.x and tab.x + tab.w <= arrows:
            ui.click_at(tab.x + tab.w // 2, tab.y + tab.h // 2)
            return
        ui.click_at(lists.x + lists.w - (7 if tab.x + tab.w > arrows else 21), tab.y + tab.h // 2)
        time.sleep(0.2)
    raise Failure(f"tab {i} of the element lists never came into view")


def element_lists(ui):
    """What the plan page's element lists show, tab by tab (the formulas, being text, are compared
    through the file)."""
    shown = {}
    for i in range(7):
        element_tab(ui, i)
        ui.wait("the tab", lambda: ui.control("pcElements", "frmDraperonDesigner1").text.startswith(f"current={i}|"))
        shown[i] = ui.control("lbElements", "frmDraperonDesigner1").rows()
    return shown


def through_file_dialog(ui, path, title_part):
    """Types a path into the file dialog that is open and waits for the window to show the file."""
    dialog = ui.wait("the file dialog", lambda: next((w for w in ui.windows() if w.cls == "QFileDialog"), None))
    ui.fill("fileNameEdit", path, dialog.path)
    ui.key("Return")
    ui.wait(f"the window to show {title_part}", lambda: any(title_part in w.text for w in ui.windows()
                                                           if w.path == "frmDraperonDesigner1"))


def plan_click(ui, x, y):
    area = ui.control("WorkArea", "frmDraperonDesigner1")
    ui.click_at(area.x + x, area.y + y)


# ---- DraperonD ----

POINTS = [(200, 200), (420, 200), (420, 460), (200, 460)]


def designer_settings(home, language="Bg"):
    with open(os.path.join(home, "DraperonD.ini"), "w") as ini:
        ini.write("[COMMON-SETTINGS]\nIsFirstRun=0\nWelcomeShow=0\nLanguage=%s\nMainFormState=1\n" % language)


def designer_job(x, binary_dir, out):
    home = tempfile.mkdtemp(prefix="e2e-designer-")
    for table in ("DraperonD.cds",):
        shutil.copy(os.path.join(binary_dir, table), home)
    designer_settings(home)
    model = os.path.join(home, "job.drp")
    binary = os.path.join(binary_dir, "DraperonD")
    run = start(x, binary, home, out, "Draperon Designer 2", "frmDraperonDesigner1")
    ui = run.ui
    try:
        ui.shot("designer-started")

        # A new model.
        ui.key("ctrl+n")
        ui.wait("a new model", lambda: any("Model1" in w.text for w in ui.windows()))

        # Points by click.
        ui.click("tbPoint")
        for px, py in POINTS:
            plan_click(ui, px, py)
        wait_rows(ui, "lbElements", 4, "frmDraperonDesigner1")
        ui.shot("points")

        # Lines from the first point over the second to the third.
        ui.click("tbLine")
        for px, py in POINTS[:3]:
            plan_click(ui, px, py)
        ui.key("Escape")
        # A Bezier curve from the third point to the fourth, its two handles between.
        ui.click("tbCurve")
        plan_click(ui, *POINTS[2])
        plan_click(ui, 360, 560)
        plan_click(ui, *POINTS[3])
        plan_click(ui, 260, 560)
        ui.key("Escape")
        # A line back to the first point closes the contour.
        ui.click("tbLine")
        plan_click(ui, *POINTS[3])
        plan_click(ui, *POINTS[0])
        ui.key("Escape")
        element_tab(ui, 1)
        wait_rows(ui, "lbElements", 3, "frmDraperonDesigner1")
        element_tab(ui, 3)
        wait_rows(ui, "lbElements", 1, "frmDraperonDesigner1")
        ui.shot("lines-and-curve")

        # A text.
        ui.click("tbText")
        plan_click(ui, 600, 300)
        ui.active_window("frmTexts")
        ui.click("mText", "frmTexts")
        ui.key("ctrl+a")
        ui.type("Front")
        ui.shot("text-dialog")
        ui.click("btnOk", "frmTexts")
        ui.gone("frmTexts")
        ui.click("tbNone")

        # A point by its dialog: the first point gets a name and a place typed in.
        element_tab(ui, 0)
        ui.click("lbElements:row0", "frmDraperonDesigner1", repeat=2)
        ui.active_window("frmPoint")
        ui.fill("edtName", "A", "frmPoint")
        ui.fill("edtPosX", "20", "frmPoint")
        ui.fill("edtPosY", "25", "frmPoint")
        ui.shot("point-dialog")
        # Enter in the last field goes on to OK, and Enter on the focused OK confirms.
        ui.key("Return")
        ui.wait("OK to have the focus", lambda: "F" in ui.control("btnOk", "frmPoint").flags)
        ui.key("Return")
        ui.gone("frmPoint")
        ui.wait("the renamed point", lambda: "A" in ui.control("lbElements", "frmDraperonDesigner1").rows())

        # A measure.
        menu(ui, "tbMenu_mFormulas", "aVarAppend")
        ui.active_window("frmMeasure")
        ui.click("cbGroups", "frmMeasure")
        ui.type("Main")
        ui.fill("edtIzmer", "izmW", "frmMeasure")
        ui.fill("edtDesk", "Width", "frmMeasure")
        ui.fill("edtValue", "12", "frmMeasure")
        ui.shot("measure-dialog")
        ui.click("btnOk", "frmMeasure")
        ui.gone("frmMeasure")

        # A formula over the measure: the third point goes to the first plus the measure.
        element_tab(ui, 7)
        ui.click("mFormulas", "frmDraperonDesigner1")
        ui.type("P3 = Point[ A + izmW ; 40 ]")
        ui.key("Return")
        ui.key("F5")
        ui.shot("formula")
        element_tab(ui, 0)
        ui.click("lbElements:row2", "frmDraperonDesigner1", repeat=2)
        ui.active_window("frmPoint")
        x3 = ui.control("edtPosX", "frmPoint").text
        y3 = ui.control("edtPosY", "frmPoint").text
        ui.click("btnCancel", "frmPoint")
        ui.gone("frmPoint")
        check(x3.startswith("32.00") and y3.startswith("40.00"), f"the formula placed P3 at {x3}, {y3}")

        # A second size, and a grade: the second point moves 2 cm in it.
        ui.click("pcMain:tab2", "frmDraperonDesigner1")
        ui.click("actAppend", "frmDraperonDesigner1")
        ui.wait("the new size", lambda: any(c.name == "vtMain" and len(c.rows()) == 1 for c in ui.controls()))
        sizes_points = [c for c in ui.controls() if c.name == "vtMain" and "P2" in c.rows()][0]
        ui.click_at(sizes_points.x + 30, [c for c in ui.controls() if c.path.endswith("vtMain:row1")
                                           and c.text == "P2"][0].y + 6)
        ui.fill("edtXOfs", "2", "frmDraperonDesigner1")
        ui.click("btnApply", "frmDraperonDesigner1")
        ui.shot("size-and-grade")

        # A part from the closed contour.
        ui.click("pcMain:tab0", "frmDraperonDesigner1")
        plan_click(ui, 700, 600)
        ui.key("ctrl+a")
        menu(ui, "tbMenu_mElements", "aAppendSelInPart")
        ui.active_window("frmPart")
        # The part comes with a page and one straight piece; the pattern maker wants a mirrored one too.
        check(ui.control("edtStraight", "frmPart").text.startswith("1"), "a new part is cut once")
        check(not ui.control("edtPageWidth", "frmPart").text.startswith("0"), "a new part has a page")
        ui.fill("edtOpposite", "1", "frmPart")
        ui.shot("part-dialog")
        ui.click("btnOk", "frmPart")
        ui.gone("frmPart")
        ui.wait("the parts page", lambda: "current=1|" in ui.control("pcMain", "frmDraperonDesigner1").text)
        wait_rows(ui, "tvParts", 1, "frmDraperonDesigner1")
        ui.shot("part")

        # A marker with two pieces of the part.
        ui.click("pcMain:tab3", "frmDraperonDesigner1")
        menu(ui, "tbMenu_mMarkers", "actAdd")
        dialog = ui.wait("the marker dialog", lambda: next((w for w in ui.windows() if "A" in w.flags
                                                            and w.cls.startswith("Tfrm")
                                                            and w.path != "frmDraperonDesigner1"), None))
        ui.shot("marker-dialog")
        ui.click("btnOk", dialog.path)
        ui.gone(dialog.path)
        wait_rows(ui, "lbMarkers", 1, "frmDraperonDesigner1")
        # A double click on the part's thumbnail lays a straight piece, and with the mirror button
        # down a mirrored one: nothing of the part is left to lay.
        ui.click("famPartItem0", "frmDraperonDesigner1", repeat=2)
        ui.wait("a straight piece", lambda: ui.control("lblStraight", "frmDraperonDesigner1").text == "0/1")
        ui.click("btnSraight", "frmDraperonDesigner1")
        ui.click("famPartItem0", "frmDraperonDesigner1", repeat=2)
        ui.wait("a mirrored piece", lambda: ui.control("lblOpposite", "frmDraperonDesigner1").text == "0/1")
        ui.shot("marker")

        # Undo and redo on the plan.
        ui.click("pcMain:tab0", "frmDraperonDesigner1")
        element_tab(ui, 0)
        ui.click("tbPoint")
        plan_click(ui, 650, 150)
        wait_rows(ui, "lbElements", 5, "frmDraperonDesigner1")
        ui.key("ctrl+z")
        wait_rows(ui, "lbElements", 4, "frmDraperonDesigner1")
        ui.key("ctrl+shift+z")
        wait_rows(ui, "lbElements", 5, "frmDraperonDesigner1")
        ui.click("tbNone")
        ui.shot("undo-redo")

        # Ctrl+wheel over the drawing zooms, and the scale box no longer names a scale.
        area = ui.control("WorkArea", "frmDraperonDesigner1")
        ui.move(area.x + 300, area.y + 300)
        ui.xdotool("keydown", "ctrl")
        ui.xdotool("click", "4")
        ui.xdotool("keyup", "ctrl")
        ui.wait("the scale box cleared", lambda: ui.control("cbFormat", "frmDraperonDesigner1").text == "")
        ui.shot("wheel-zoom")

        # Shift+Del from the point list deletes the selected point after the question.
        element_tab(ui, 0)
        ui.click("lbElements:row4", "frmDraperonDesigner1")
        ui.key("shift+Delete")
        ui.wait("the question", lambda: next((w for w in ui.windows() if w.cls == "QMessageBox"), None))
        ui.shot("shift-delete-question")
        ui.key("Return")
        wait_rows(ui, "lbElements", 4, "frmDraperonDesigner1")

        # Parts > Part groups from the plan page: the parts page and the groups dialog.
        menu(ui, "tbMenu_mParts", "actGroups")
        ui.active_window("frmPartsGroups")
        ui.shot("part-groups")
        ui.click("btnClose", "frmPartsGroups")
        ui.gone("frmPartsGroups")
        ui.click("pcMain:tab0", "frmDraperonDesigner1")

        # Printing with no printer says so.
        ui.key("ctrl+p")
        box = ui.wait("the printer message", lambda: next((w for w in ui.windows() if w.cls == "QMessageBox"), None))
        ui.shot("no-printer")
        ui.key("Return")
        ui.gone(box.path)

        # The export proposes a DXF drawing.
        menu(ui, "tbMenu_mFile", "aExport")
        dialog = ui.wait("the export dialog", lambda: next((w for w in ui.windows() if w.cls == "QFileDialog"), None))
        kind = ui.control("fileTypeCombo", dialog.path).text
        ui.shot("export-dialog")
        ui.key("Escape")
        ui.gone(dialog.path)
        check("dxf" in kind, f"the export proposes {kind!r}")

        # Save.
        ui.key("ctrl+s")
        through_file_dialog(ui, model, "job.drp")
        check(os.path.exists(model), "the model file was written")
        with open(model, "rb") as f:
            saved = f.read()
        shown = element_lists(ui)
        ui.shot("saved")

        # Quit.
        menu(ui, "tbMenu_mFile", "aExit")
        check(run.wait_exit() == 0, "DraperonD ended cleanly")
        run.kill()

        # Start again and reopen.
        run = start(x, binary, home, out, "Draperon Designer 2", "frmDraperonDesigner1")
        ui = run.ui
        ui.key("ctrl+o")
        through_file_dialog(ui, model, "job.drp")
        reopened = element_lists(ui)
        ui.shot("reopened")
        check(reopened == shown, f"the reopened model shows {reopened}, not {shown}")
        ui.click("pcMain:tab1", "frmDraperonDesigner1")
        wait_rows(ui, "tvParts", 1, "frmDraperonDesigner1")
        ui.shot("reopened-part")
        ui.click("pcMain:tab3", "frmDraperonDesigner1")
        ui.shot("reopened-marker")
        # Saved again as it was read: the same bytes.
        again = os.path.join(home, "again.drp")
        menu(ui, "tbMenu_mFile", "aSaveAs")
        through_file_dialog(ui, again, "again.drp")
        ui.wait("the second file", lambda: os.path.exists(again) and os.path.getsize(again) == len(saved))
        with open(again, "rb") as f:
            check(f.read() == saved, "the reopened model saves to the same bytes")
        with open(model, "rb") as f:
            check(f.read() == saved, "reopening left the file as it was")
        menu(ui, "tbMenu_mFile", "aExit")
        check(run.wait_exit() == 0, "DraperonD ended cleanly")
    finally:
        run.kill()


# ---- Drapsize ----

def drapsize_job(x, binary_dir, out):
    home = tempfile.mkdtemp(prefix="e2e-drapsize-")
    shutil.copy(os.path.join(binary_dir, "Drapsize.cds"), home)
    binary = os.path.join(binary_dir, "Drapsize")
    run = start(x, binary, home, out, "Draperon Measures", "frmSizeTables")
    ui = run.ui
    try:
        ui.shot("drapsize-started")
        # A body measure: its name and abbreviation typed into the grid.
        ui.click("pcSizeTables:tab0", "frmSizeTables")
        ui.click("actAppend", "frmSizeTables")
        ui.click("dbgMeasures:row0", "frmSizeTables", repeat=2)
        ui.type("Chest")
        ui.key("Tab")
        ui.type("Ch")
        ui.key("Return")
        ui.wait("the measure", lambda: "Chest" in ui.control("dbgMeasures", "frmSizeTables").rows())
        ui.shot("drapsize-measure")
        # A table with the measure and one size.
        ui.click("pcSizeTables:tab1", "frmSizeTables")
        ui.click("actNew", "frmSizeTables")
        wait_rows(ui, "tvTables", 1, "frmSizeTables")
        ui.click("actAddMeasure", "frmSizeTables")
        ui.active_window("frmMeasureSelect")
        ui.click("lbMeasures:row0", "frmMeasureSelect")
        ui.click("btnSelect", "frmMeasureSelect")
        ui.gone("frmMeasureSelect")
        ui.click("actEditTable", "frmSizeTables")
        ui.active_window("frmSizeTableEdit")
        ui.click("actSizeAppend", "frmSizeTableEdit")
        wait_rows(ui, "tvSizes", 1, "frmSizeTableEdit")
        ui.shot("drapsize-table-editor")
        ui.click("btnOk", "frmSizeTableEdit")
        ui.gone("frmSizeTableEdit")
        # A value in the size's column.
        row = ui.control("dbgSizeTable:row0", "frmSizeTables")
        ui.click_at(row.x + row.w + 25, row.y + row.h // 2, repeat=2)
        ui.type("96")
        ui.key("Return")
        ui.wait("the value", lambda: "96" in ui.control("dbgSizeTable:row0", "frmSizeTables").text)
        ui.shot("drapsize-value")
        # Save, close, start again: the table and its value are back.
        ui.click("btnSave", "frmSizeTables")
        ui.wait("the save", lambda: not ui.control("btnSave", "frmSizeTables", enabled=False).enabled)
        shown = ui.control("dbgSizeTable:row0", "frmSizeTables").text
        ui.click("btnClose", "frmSizeTables")
        check(run.wait_exit() == 0, "Drapsize ended cleanly")
        run.kill()
        run = start(x, binary, home, out, "Draperon Measures", "frmSizeTables")
        ui = run.ui
        ui.click("pcSizeTables:tab1", "frmSizeTables")
        wait_rows(ui, "tvTables", 1, "frmSizeTables")
        ui.click("tvTables:row0", "frmSizeTables")
        again = ui.wait("the table", lambda: (c := ui.find("dbgSizeTable:row0", "frmSizeTables")) and c.text)
        ui.shot("drapsize-reopened")
        check(again == shown, f"the reopened table shows {again!r}, not {shown!r}")
        # A second click on the table's name opens its editor; Enter with the name unchanged is no
        # change, so closing asks nothing.
        time.sleep(1)
        ui.click("tvTables:row0", "frmSizeTables")
        time.sleep(1.5)
        ui.shot("drapsize-name-editor")
        ui.key("Return")
        ui.click("btnClose", "frmSizeTables")
        check(run.wait_exit() == 0, "Drapsize ended cleanly, asking nothing")
    finally:
        run.kill()


def main():
    binary_dir, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    os.environ["E2E_GRAB"] = os.path.join(binary_dir, "e2e_grab")
    only = sys.argv[3:] or ["designer", "drapsize"]
    passed = failed = 0
    x = XServer()
    try:
        for name, job in (("designer", designer_job), ("drapsize", drapsize_job)):
            if name not in only:
                continue
            started = time.monotonic()
            try:
                job(x, binary_dir, out)
                passed += 1
                print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {name} ({time.monotonic() - started:.1f} s)", flush=True)
                traceback.print_exc()
    finally:
        x.stop()
    print(f"Screenshots: {out}")
    print(f"e2e: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
