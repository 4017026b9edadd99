#!/usr/bin/env python3
"""Writes the seed corpora of the two API fuzz targets: for each area of a
target's vocabulary a few programs that call its entries (picked by name
from the table in the target's source, in its order) with argument bytes
from a fixed pseudo-random sequence. Run from the repository's root:

    python3 tests/fuzz/api-imaging/make_seeds.py
"""
import os
import random
import re
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
# A zlib stream for the inflating stream's seeds.
DEFLATED = zlib.compress(b"tile pyramid " * 12)


def entries(source):
    text = open(source).read()
    table = text[text.index("const TEntry kEntries[] = {"):]
    return re.findall(r'\{"([^"]+)", \[\]\(TWorld& W\)', table)


def program(names, steps, rng):
    """steps: list of (entry name, argument bytes or None for random ones)."""
    out = bytearray()
    for name, args in steps:
        out.append(names.index(name))
        out += bytes(args) if args is not None else bytes(rng.randrange(256) for _ in range(24))
    return bytes(out)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def imaging():
    source = os.path.join(ROOT, "ApiImagingFuzz.cpp")
    names = entries(source)
    folder = os.path.join(ROOT, "apiimaging-corpus")
    rng = random.Random(93)
    # CreateImage args: slot, width, height, format index (17 = A8R8G8B8).
    create = lambda slot, w, h, f: ("CreateImage", [slot, w, h, f])
    areas = {
        "records": [create(0, 16, 12, 17), ("ChangeImageFormat", None), ("FlipImage", None), ("MirrorImage", None),
                    ("ScaleImage", None), ("SwapImageChannels", None), ("CloneImage", None), ("CopyImageRect", None),
                    ("FillImageRect", None), ("ReplaceImageColor", None), ("StretchImageRect", None),
                    ("GetImagePixel32", None), ("SetImagePixelFloat", None), ("ImageInfoText", None)],
        "palettes": [create(1, 8, 8, 2), ("Palettes", None), ("Palettes", None), ("ChangeImageFormat", None),
                     ("GetDataFormatInfo", None), ("ImagesInArray", None), ("ImagesInArray", None)],
        "files": [create(0, 9, 7, 17), ("SaveAndReadBack", [0, 1]), ("SaveAndReadBack", [0, 0]),
                  ("SaveAndReadBack", [0, 4]), ("SaveAndReadBack", [0, 15]), ("FileRoundTrip", [0, 1]),
                  ("FileRoundTrip", None), ("WriteImageStream", None),
                  ("ReadImageStream", None), ("LoadFromStream", None), ("SaveToStreamMulti", None),
                  ("StreamBytes", None), ("LoadBytes", None)],
        "options": [("PushOptions", None), ("SetImagingOption", None), ("SetImagingOption", None),
                    create(2, 5, 5, 16), ("SaveAndReadBack", None), ("PopOptions", None), ("LoadMemoryLimit", None)],
        "objects": [create(0, 6, 4, 16), ("TSingleImage.Create", [0, 0]), ("TSingleImage.Create", [1, 1]),
                    ("TSingleImage.SetFormat", None), ("TSingleImage.Assign", None), ("TSingleImage.Notify", None),
                    ("TSingleImage.SaveToStream", None), ("TSingleImage.LoadFromStream", None),
                    ("TSingleImage.Image", None), ("TSingleImage.ClearImage", None), ("TSingleImage.Free", None)],
        "canvases": [create(0, 20, 14, 17), create(1, 12, 10, 16), ("CreateCanvas", [0, 0, 1]),
                     ("CreateCanvas", [1, 1, 1]), ("Canvas.Properties", None), ("Canvas.Draw", None),
                     ("Canvas.Draw", None), ("Canvas.Draw", None), ("Canvas.Read", None),
                     ("Canvas.UpdateCanvasState", None), ("Canvas.Draw", None), ("FreeCanvas", None)],
        "utility": [("CalcCrc32", None), ("ClipRectBounds", None), create(3, 4, 4, 5), ("SwapEndian", None)],
        "formats": [create(0, 12, 8, 17), ("TDDSFileFormat.Options", None), ("TTargaFileFormat.UseRLE", None),
                    ("TNetworkGraphicsFileFormat.Options", None), ("TTiffFileFormat.Options", None),
                    ("TJpeg2000FileFormat.Options", None), ("SaveAndReadBack", None), ("WriteImageStream", None),
                    ("LoadFromStream", None), ("SaveToStreamMulti", None)],
        "pictures": [create(0, 12, 8, 17), create(1, 9, 5, 16), ("TImagingGraphicForSave.SaveToStream", None),
                     ("TImagingGraphicForSave.SaveToStream", None), ("TImagingGraphicForSave.SaveToStream", None),
                     ("TImagingGraphic.LoadFromStream", None), ("TSingleImage.Create", [0, 0]),
                     ("TImagingGraphic.LoadFromStream", None), ("BitmapToImage", None), ("BitmapToImage", None)],
        "format-objects": [create(0, 12, 8, 17), ("ImagesInArray", [0]), ("ImagesInArray", [0]),
                           ("TImageFileFormat.Memory", None), ("TImageFileFormat.File", None),
                           ("TImageFileFormat.Queries", None), ("Registry.Find", None),
                           ("TImageFileFormat.Memory", None), ("TSingleImage.Create", [0, 1]),
                           ("TSingleImage.LoadFromFile", None)],
        "contexts-metadata": [create(0, 10, 6, 17), ("Metadata.Items", None), ("Metadata.Items", None),
                              ("Metadata.Items", None), ("ThreadContext", None), ("SaveAndReadBack", [0, 3]),
                              ("WriteImageStream", None), ("ThreadContext", None), ("Metadata.Items", None)],
    }
    for area, steps in areas.items():
        for n in range(3):
            write(folder, "seed-%s-%d" % (area, n), program(names, steps, rng))


def controls():
    source = os.path.join(ROOT, "..", "api-controls", "ApiControlsFuzz.cpp")
    names = entries(source)
    folder = os.path.join(ROOT, "..", "api-controls", "apicontrols-corpus")
    rng = random.Random(930)
    provider = [("Provider.Create", []), ("Items.AddItem", [1, 1, 3]), ("Items.AddItem", [1, 1, 3]),
                ("Items.AddItem", [1, 0]), ("Items.SubList", None), ("Items.AddItem", None),
                ("Consumer.Create", [0, 1]), ("Consumer.AssignProvider", [0, 1]),
                ("Consumer.Create", [1, 0]), ("Consumer.AssignProvider", [1, 1])]
    areas = {
        "items": provider + [("Items.Lookup", None), ("Item.Routines", None), ("Items.KeepList", None),
                             ("Items.DeleteItem", None), ("Items.RemoveItem", None), ("Items.KeptList", None),
                             ("Items.AddForeignItem", None), ("Items.ClearItems", None)],
        "consumers": provider + [("Consumer.Select", None), ("View.Routines", None), ("View.Routines", None),
                                 ("Consumer.ReportSelection", None), ("Items.ClearItems", None),
                                 ("Provider.Announce", None), ("Consumer.Free", None), ("Provider.Destroying", None)],
        "contexts": provider + [("Contexts.Add", None), ("Contexts.Add", None), ("Consumer.SetContext", None),
                                ("Contexts.Resolve", None), ("Contexts.Delete", None)],
        "controls": [("Control.Create", [0, 0, 10, 10, 60, 20]), ("Control.Create", [1, 2, 10, 40, 60, 20]),
                     ("Control.Create", [2, 5, 100, 10, 200, 120]), ("Control.Mouse", None),
                     ("Control.Mouse", None), ("Control.Properties", None), ("SpeedButton.Properties", None),
                     ("Panel.Properties", None), ("Control.Keys", None), ("Control.Paint", None),
                     ("Messages.Process", None), ("Control.Free", None)],
        "buttons": [("Control.Create", [0, 2, 10, 10, 60, 20]), ("Control.Create", [1, 3, 10, 40, 60, 20]),
                    ("Control.Create", [2, 4, 80, 40, 60, 20]), ("SpeedButton.Properties", None),
                    ("XPButton.Properties", None), ("JvgSpeedButton.Properties", None), ("Control.Mouse", None),
                    ("Control.Mouse", None), ("Control.Mouse", None), ("Messages.Process", None)],
        "bars": [("Control.Create", [0, 6, 10, 10, 100, 20]), ("Control.Create", [1, 7, 10, 40, 100, 20]),
                 ("ProgressBar.Properties", None), ("StatusBar.Properties", None), ("Control.Paint", None),
                 ("ProgressBar.Properties", None)],
        "edits": [("Control.Create", [0, 0, 10, 10, 80, 20]), ("Control.Create", [1, 1, 10, 40, 80, 20]),
                  ("Edit.Text", None), ("ValidateEdit.Value", None), ("Connector.SetDataField", [0, 5, 1, ord("A")]),
                  ("Connector.SetDataSource", [0, 1]), ("Source.Notify", None), ("Connector.Routines", None),
                  ("Connector.Assign", None), ("Control.Keys", None), ("Connector.SetDataSource", [0, 0])],
        "combo": provider + [("Control.Create", [0, 8, 10, 10, 100, 20]), ("ComboBox.Provider", [0, 0, 1]),
                             ("ComboBox.Provider", None), ("Items.AddItem", None), ("Control.Keys", None),
                             ("Items.ClearItems", None)],
        "extensions": provider + [("Item.Extensions", None), ("Item.Extensions", None), ("Item.Extensions", None),
                                  ("List.Images", None), ("List.Images", None), ("View.Rows", None),
                                  ("View.Rows", None), ("View.Rows", None), ("Items.ClearItems", None)],
        "support": [("XPGraphUtil.Bitmaps", None), ("XPGraphUtil.Bitmaps", None), ("XPGraphUtil.Bitmaps", None),
                    ("Synch.Objects", None), ("Synch.Objects", None), ("Synch.Objects", None),
                    ("Support.Strings", None), ("Support.Strings", None)],
        "glyphs": [("ImageList.Images", None), ("ImageList.Images", None), ("ButtonGlyph.Properties", [0, 64, 32]),
                   ("ButtonGlyph.Properties", None), ("ButtonGlyph.Draw", None), ("ButtonGlyph.Draw", None),
                   ("ButtonGlyph.Properties", None), ("ButtonGlyph.Draw", None), ("GlyphList.Slots", None)],
        "drawing": [("Control.Create", [0, 5, 10, 10, 100, 60]), ("Control.Create", [1, 2, 20, 20, 40, 20]),
                    ("LibUtils.Drawing", None), ("LibUtils.Drawing", None), ("JvgUtils.Drawing", None),
                    ("GraphUtils.Blend", None), ("Themes.Erase", None), ("Themes.Erase", None),
                    ("LibUtils.Drawing", None)],
        "texts": [("SupportUtils.Texts", None), ("SupportUtils.Texts", None), ("SupportUtils.Texts", None),
                  ("Unicode.Compare", None), ("Control.Create", [0, 0, 10, 10, 80, 20]), ("FixedEditPopUp", None),
                  ("SupportUtils.Texts", None)],
        "streams": [("Streams.Copy", None), ("ZLib.Decompress", [0, 0, 0, len(DEFLATED)] + list(DEFLATED)),
                    ("ZLib.Decompress", None), ("UnitVersioning.Registry", None), ("UnitVersioning.Registry", None),
                    ("Streams.Copy", None)],
    }
    for area, steps in areas.items():
        for n in range(3):
            write(folder, "seed-%s-%d" % (area, n), program(names, steps, rng))


if __name__ == "__main__":
    imaging()
    controls()
