#!/usr/bin/env python3
"""Prints a talvenor-cli job (JSON) for the watermark benchmark.

    watermark_job.py OUT_FOLDER TEXT SOURCE...

Every source is fitted into 1024 x 768 (bilinear), written as JPEG quality 85 into OUT_FOLDER,
with TEXT in white DejaVu Sans at 50 % opacity in the bottom-right corner, 28 % of the picture
wide (about the size of a 28-point annotation on a 1024-pixel picture).
"""
import json
import os
import sys

out, text, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
job = {
    "Format": "ifJpg",
    "DesFolder": out,
    "SrcFiles": sources,
    "DesFiles": [os.path.join(out, os.path.basename(s)) for s in sources],
    "PFormatInfo": {"Quality": 85, "Dpi": 300, "Smooth": 0, "OptimalHuffman": False,
                    "Progressive": False, "UpdateExifThumbnail": True, "KeepIptc": True},
    "PSizeInfo": {"ResizeType": "rtBySize",
                  "PInfo": {"Width": 1024, "Height": 768, "Unit": 0, "Resolution": 0, "Rule": 0,
                            "Switch": False, "Mode": 0, "Filter": 1, "Background": 0}},
    "PWMInfo": {"TwmInfo": {
        "TextInfo": {"Text": [text], "FontName": "DejaVu Sans", "FontColor": 0xFFFFFFFF,
                     "FontStyle": 0, "FontAlign": "saRight", "IsPre": True},
        "Align": {"ModeIdx": "amButtomRight", "OffsetX": 0, "OffsetY": 0},
        "Mode": "wmManual", "Scale": 28, "Rotate": 0, "Opacity": 50}},
}
json.dump(job, sys.stdout, indent=1)
