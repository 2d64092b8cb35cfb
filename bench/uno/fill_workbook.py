#!/usr/bin/python3
"""Fills the work-log and instruction-sheet templates by driving LibreOffice
Calc through its automation interface (UNO), block by block, the way a
desktop system drives its spreadsheet application.

Started once by bench_workbook. It starts its own headless office with a
private profile, connects, prints "ready" (or "error: ..." and exits 2), then
serves one command per line on stdin:

  worklog      fill and save the work log       -> prints seconds
  instruction  fill and save the instruction sheet -> prints seconds
  quit         shut the office down and exit

Only the fill and save of a run are timed: template copy, open, fill, save,
close; never the office start-up. The data is the same as the layer's run in
bench_workbook.cpp.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.table import CellAddress
except ImportError as e:  # python3-uno missing
    print("error: python3-uno is not installed (%s)" % e, flush=True)
    sys.exit(2)

PAGE_ROWS = 58
DAY = "2026年11月30日（月）"
PROJECT = "ベンチ工事 A棟"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


class Office:
    """A headless soffice of our own, reached over a named pipe."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="korva-bench-lo-")
        self.pipe = "korva_bench_%d" % os.getpid()
        soffice = shutil.which("soffice")
        if not soffice:
            raise RuntimeError("LibreOffice (soffice) is not installed")
        self.proc = subprocess.Popen(
            [soffice, "--headless", "--invisible", "--norestore", "--nologo",
             "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + url(self.profile),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.desktop = self._connect()

    def _connect(self):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 90
        while True:
            try:
                ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                return ctx.ServiceManager.createInstanceWithContext(
                    "com.sun.star.frame.Desktop", ctx)
            except Exception:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("LibreOffice did not start")
                time.sleep(0.2)

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the bridge drops as the office exits
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, path):
        return self.desktop.loadComponentFromURL(
            url(path), "_blank", 0, (prop("Hidden", True),))


def save_close(doc, path):
    doc.storeToURL(url(path), (prop("FilterName", "Calc Office Open XML"),
                               prop("Overwrite", True)))
    doc.close(True)


def working_copy(template, path):
    if os.path.exists(path):
        os.remove(path)
    shutil.copyfile(template, path)


def block_of(sheet, top, left, bottom, right):
    return sheet.getCellRangeByPosition(left - 1, top - 1, right - 1, bottom - 1)


def as_formulas(rows):
    """The in-memory block as texts typed into cells: numbers and formulas
    are taken as such by setFormulaArray."""
    out = []
    for row in rows:
        out.append(tuple(("" if v is None else repr(v) if isinstance(v, float) else str(v))
                         for v in row))
    return tuple(out)


def fill_worklog(templates, out):
    path = os.path.join(out, "作業日報.xlsx")
    working_copy(os.path.join(templates, "Afrm.xlsx"), path)
    doc = Office.current.open(path)
    sheet = doc.Sheets.getByName("作業日誌")
    cells = block_of(sheet, 1, 1, 73, 10)
    b = [list(r) for r in cells.getDataArray()]

    def put(cell_row, col, value):
        b[cell_row - 1][col - 1] = value

    for i in range(1, 67):
        r = 6 + i
        put(r, 1, "躯体" if i <= 30 else "仕上")
        put(r, 2, "職種%02d" % i)
        put(r, 4, float(100 + 3 * i))
        if i % 4 == 0:
            continue  # no record that day
        put(r, 3, (i % 7) + 0.5)
        put(r, 5, "協力会社%02d" % i)
        put(r, 6, " %dF 柱・梁 型枠組立 %dF 床 配筋" % (i % 9 + 1, i % 9 + 2))
        if 2 <= i <= 51:
            for c, n in ((7, i % 3), (8, i % 2), (9, 1), (10, 0)):
                if n:
                    put(r, c, float(n))
    put(3, 2, PROJECT)
    put(4, 2, DAY)
    put(69, 7, DAY)
    for k in range(1, 11):
        put(58 + k, 7, "連絡事項 %d: 午後から足場点検" % k)
    put(73, 5, "本日の主な作業")
    put(73, 6, "3F 床コンクリート打設 外部足場 盛替え")
    put(73, 7, "晴")
    put(73, 8, 12.0)
    put(73, 9, 3.0)
    put(73, 10, 7.5)
    put(73, 3, "=SUM(C7:C72)")
    put(73, 4, "=SUM(D7:D72)")
    cells.setFormulaArray(as_formulas(b))
    save_close(doc, path)


def fill_cover(sheet):
    cells = block_of(sheet, 1, 1, 56, 17)
    b = [list(r) for r in cells.getDataArray()]
    b[4][2] = PROJECT
    b[4][11] = DAY
    b[6][2] = "安全第一 無事故無災害"
    for n in range(9):
        b[18 + n][2] = "搬入業者%d" % (n + 1)
        b[18 + n][3] = float(8 + n % 3)
        b[18 + n][10] = float(n + 1)
    for n in range(6):
        b[29 + n][2] = "行事%d" % (n + 1)
        b[29 + n][10] = "指示事項%d" % (n + 1)
    cells.setFormulaArray(as_formulas(b))


def fill_page(page, out, index, first_row):
    b = [list(r) for r in block_of(page, 1, 1, PAGE_ROWS, 9).getDataArray()]
    b[6][0] = PROJECT
    b[5][3] = DAY
    for k in range(10):
        n = first_row + k
        r = 10 + 5 * k - 1
        b[r][0] = "協力会社%03d" % n
        b[r][2] = "職種%02d" % (n % 20)
        b[r + 3][0] = "責任者%03d" % n
        b[r + 3][1] = float(n % 5 + 1)
        for s in range(4):
            b[r + s][3] = "%dF東側 %s 型枠建込み" % (s + 1, "補足")
            b[r + s][4] = "コメント%d" % (s + 1)
            b[r + s][6] = "開口部養生の確認"
    top = PAGE_ROWS * index + 1
    block_of(out, top, 1, top + PAGE_ROWS - 1, 9).setFormulaArray(as_formulas(b))


def fill_instruction(templates, out, trades=100):
    path = os.path.join(out, "コルバ.xlsx")
    working_copy(os.path.join(templates, "Bfrm.xlsx"), path)
    doc = Office.current.open(path)
    sheets = doc.Sheets
    fill_cover(sheets.getByName("作業指示書表紙"))
    page = sheets.getByName("作業指示書")
    pages = (trades + 9) // 10
    for i in range(pages):
        if i == 0:
            sheets.copyByName("作業指示書", "作業指示書2", 0)
            result = sheets.getByName("作業指示書2")
            result.IsVisible = True
        else:
            top = PAGE_ROWS * i
            result.Rows.insertByIndex(top, PAGE_ROWS)
            source = page.getCellRangeByPosition(0, 0, 8, PAGE_ROWS - 1).RangeAddress
            result.copyRange(CellAddress(0, 0, top), source)
            result.Rows.getByIndex(top).IsStartOfNewPage = True
            # copyRange needs the output sheet's index, which the copy made 0.
        fill_page(page, result, i, 10 * i + 1)
    save_close(doc, path)


def main():
    templates, out = sys.argv[1], sys.argv[2]
    try:
        Office.current = Office()
    except Exception as e:
        print("error: %s" % e, flush=True)
        sys.exit(2)
    print("ready", flush=True)
    runs = {"worklog": fill_worklog, "instruction": fill_instruction}
    try:
        for line in sys.stdin:
            cmd = line.strip()
            if cmd not in runs:
                break
            start = time.perf_counter()
            runs[cmd](templates, out)
            print("%.6f" % (time.perf_counter() - start), flush=True)
    except Exception as e:
        print("error: %s" % e, flush=True)
    finally:
        Office.current.close()


if __name__ == "__main__":
    main()
