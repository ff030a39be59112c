#include "profile_description.h"

#include "profile_conversion.h"

namespace talvenor {

namespace {

class Lines {
 public:
  explicit Lines(QStringList& out) : m_out(out) {}

  void add(const QString& field, const QString& value) {
    m_out << QString(m_indent * 2, QLatin1Char(' ')) + field + QStringLiteral(": ") + value;
  }
  void add(const QString& field, qint64 value) { add(field, QString::number(value)); }
  void add(const QString& field, double value) { add(field, QString::number(value, 'g', 9)); }
  void add(const QString& field, bool value) {
    add(field, value ? QStringLiteral("true") : QStringLiteral("false"));
  }
  void text(const QString& field, const QString& value) { add(field, QuotedText(value)); }
  void color(const QString& field, std::uint32_t value) {
    add(field, QStringLiteral("0x") +
                   QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0')));
  }
  void lines(const QString& field, const QStringList& values) {
    QStringList quoted;
    for (const QString& v : values) quoted << QuotedText(v);
    add(field, values.isEmpty() ? QStringLiteral("(none)") : quoted.join(QStringLiteral(" | ")));
  }
  void none(const QString& field) { add(field, QStringLiteral("none")); }
  void open(const QString& field, const QString& kind = QString()) {
    m_out << QString(m_indent * 2, QLatin1Char(' ')) + field + QStringLiteral(":") +
                 (kind.isEmpty() ? QString() : QStringLiteral(" ") + kind);
    ++m_indent;
  }
  void close() { --m_indent; }

 private:
  QStringList& m_out;
  int m_indent = 0;
};

QString formatName(TImageFormat format) {
  static const char* const names[] = {"ifJpg (JPEG)", "ifBmp (BMP)",   "ifPng (PNG)", "ifPdf (PDF)",
                                      "ifTga (TGA)",  "ifTiff (TIFF)", "ifGif (GIF)", "ifPsd (PSD)",
                                      "ifPcx (PCX)",  "ifIco (ICO)"};
  const int i = static_cast<int>(format);
  return i < 10 ? QString::fromLatin1(names[i]) : QString::number(i);
}

QString alignName(TAlignMode mode) {
  static const char* const names[] = {"amTopLeft",    "amTopCenter",    "amTopRight",
                                      "amCenterLeft", "amCenter",       "amCenterRight",
                                      "amButtomLeft", "amButtomCenter", "amButtomRight"};
  const int i = static_cast<int>(mode);
  return i < 9 ? QString::fromLatin1(names[i]) : QString::number(i);
}

void describeShadow(Lines& l, const std::optional<TShadowInfo>& shadow) {
  if (!shadow) return l.none(QStringLiteral("Shadow"));
  l.open(QStringLiteral("Shadow"));
  l.add(QStringLiteral("Angle"), qint64{shadow->Angle});
  l.add(QStringLiteral("Distance"), qint64{shadow->Distance});
  l.add(QStringLiteral("Opacity"), qint64{shadow->Opacity});
  l.add(QStringLiteral("Blur"), double{shadow->Blur});
  l.color(QStringLiteral("Color"), shadow->Color);
  l.close();
}

void describeAlign(Lines& l, const TAlignInfo& align) {
  l.add(QStringLiteral("Align"), QStringLiteral("%1, offset %2%, %3%")
                                     .arg(alignName(align.ModeIdx))
                                     .arg(align.OffsetX)
                                     .arg(align.OffsetY));
}

void describeFormat(Lines& l, const TProfileFormatInfo& format) {
  struct Visitor {
    Lines& l;
    void operator()(std::monostate) { l.none(QStringLiteral("FormatPointer")); }
    void operator()(const TJpegInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TJpegInfo"));
      l.add(QStringLiteral("Quality"), qint64{r.Quality});
      l.add(QStringLiteral("Dpi"), qint64{r.Dpi});
      l.add(QStringLiteral("Smooth"), qint64{r.Smooth});
      l.add(QStringLiteral("OptimalHuffman"), r.OptimalHuffman);
      l.add(QStringLiteral("Progressive"), r.Progressive);
      l.add(QStringLiteral("UpdateExifThumbnail"), r.UpdateExifThumbnail);
      l.add(QStringLiteral("KeepIptc"), r.KeepIptc);
      l.close();
    }
    void operator()(const TBmpInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TBmpInfo"));
      l.add(QStringLiteral("ColorMode"), qint64{r.ColorMode});
      l.add(QStringLiteral("Compression"), qint64{r.Compression});
      l.close();
    }
    void operator()(const TPngInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TPngInfo"));
      l.add(QStringLiteral("ColorMode"), qint64{r.ColorMode});
      l.add(QStringLiteral("Compression"), qint64{r.Compression});
      l.add(QStringLiteral("Filter"), qint64{r.Filter});
      l.add(QStringLiteral("Interlaced"), r.Interlaced);
      l.close();
    }
    void operator()(const TPdfProfileInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TPdfProfileInfo"));
      std::int32_t w = 0, h = 0;
      l.add(QStringLiteral("PageSizeIdx"),
            PdfPageSizeOfIndex(r.PageSizeIdx, w, h)
                ? QStringLiteral("%1 (%2 x %3 points)").arg(r.PageSizeIdx).arg(w).arg(h)
                : QString::number(r.PageSizeIdx));
      l.add(QStringLiteral("Compression"), qint64{r.Compression});
      l.add(QStringLiteral("InOneDoc"), r.InOneDoc);
      l.close();
    }
    void operator()(const TTgaInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TTgaInfo"));
      l.add(QStringLiteral("ColorMode"), qint64{r.ColorMode});
      l.add(QStringLiteral("Compressed"), qint64{r.Compressed});
      l.add(QStringLiteral("AspectRatio"), r.AspectRatio);
      l.close();
    }
    void operator()(const TTiffProfileInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TTiffProfileInfo"));
      l.add(QStringLiteral("Compression"), qint64{r.Compression});
      l.add(QStringLiteral("InOneDoc"), r.InOneDoc);
      l.add(QStringLiteral("ColorMode"), qint64{r.ColorMode});
      l.add(QStringLiteral("JpegQuality"), qint64{r.JpegQuality});
      l.add(QStringLiteral("ZipLevel"), qint64{r.ZipLevel});
      l.add(QStringLiteral("UpdateExifThumbnail"), r.UpdateExifThumbnail);
      l.add(QStringLiteral("KeepIptc"), r.KeepIptc);
      l.close();
    }
    void operator()(const TGifInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TGifInfo"));
      l.add(QStringLiteral("DelayTime"), QStringLiteral("%1 ms").arg(r.DelayTime));
      l.add(QStringLiteral("Animated"), r.Animated);
      l.add(QStringLiteral("Interlaced"), r.Interlaced);
      l.close();
    }
    void operator()(const TPsdInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TPsdInfo"));
      l.add(QStringLiteral("ColorMode"), qint64{r.ColorMode});
      l.close();
    }
    void operator()(const TPcxInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TPcxInfo"));
      l.add(QStringLiteral("Compression"), qint64{r.Compression});
      l.add(QStringLiteral("ColorMode"), qint64{r.ColorMode});
      l.close();
    }
    void operator()(const TIcoInfo& r) {
      l.open(QStringLiteral("FormatPointer"), QStringLiteral("TIcoInfo"));
      l.add(QStringLiteral("IncludeLowColor"), r.IncludeLowColor);
      l.add(QStringLiteral("AutoSizes"), r.AutoSizes);
      l.add(QStringLiteral("SizeMask"),
            QStringLiteral("0x%1").arg(static_cast<uint>(r.SizeMask), 2, 16, QLatin1Char('0')));
      l.close();
    }
  };
  std::visit(Visitor{l}, format);
}

void describeResize(Lines& l, const std::optional<TResizeInfo>& resize) {
  if (!resize) return l.none(QStringLiteral("SizePointer"));
  l.open(QStringLiteral("SizePointer"));
  if (const TBySizeInfo* s = resize->bySize()) {
    static const char* const units[] = {"pixels", "inches", "mm"};
    static const char* const rules[] = {"Fit", "Stretch", "Center", "Crop"};
    static const char* const modes[] = {"enlarge or reduce", "only enlarge", "only reduce"};
    static const char* const filters[] = {"nearest", "bilinear", "bicubic"};
    l.add(QStringLiteral("ResizeType"), QStringLiteral("rtBySize"));
    l.add(QStringLiteral("Size"),
          QStringLiteral("%1 x %2 %3")
              .arg(double{s->Width}, 0, 'g', 9)
              .arg(double{s->Height}, 0, 'g', 9)
              .arg(s->Unit < 3 ? QString::fromLatin1(units[s->Unit])
                               : QStringLiteral("(unit %1)").arg(int{s->Unit})));
    l.add(QStringLiteral("Resolution"), qint64{s->Resolution});
    l.add(QStringLiteral("Rule"),
          s->Rule < 4 ? QString::fromLatin1(rules[s->Rule]) : QString::number(s->Rule));
    l.add(QStringLiteral("Switch"), s->Switch);
    l.add(QStringLiteral("Mode"),
          s->Mode < 3 ? QString::fromLatin1(modes[s->Mode]) : QString::number(s->Mode));
    l.add(QStringLiteral("Filter"), s->Filter >= 0 && s->Filter < 3
                                        ? QString::fromLatin1(filters[s->Filter])
                                        : QString::number(s->Filter));
    l.color(QStringLiteral("Background"), s->Background);
  } else if (const TByPercentInfo* p = resize->byPercent()) {
    l.add(QStringLiteral("ResizeType"), QStringLiteral("rtByPercent"));
    l.add(QStringLiteral("Percent"), qint64{p->Percent});
    l.add(QStringLiteral("Filter"), qint64{p->Filter});
  } else {
    l.add(QStringLiteral("ResizeType"), QStringLiteral("none (%1)").arg(int{resize->ResizeType}));
  }
  if (resize->Width != 0 || resize->Height != 0)
    l.add(QStringLiteral("Frame"),
          QStringLiteral("%1 x %2").arg(resize->Width).arg(resize->Height));
  l.close();
}

void describeWatermark(Lines& l, const std::optional<TWatermarkInfo>& watermark) {
  if (!watermark) return l.none(QStringLiteral("WatermarkPointer"));
  l.open(QStringLiteral("WatermarkPointer"));
  if (const auto& t = watermark->TwmInfo) {
    l.open(QStringLiteral("TwmInfo"));
    const TTextInfo& ti = t->TextInfo;
    l.lines(QStringLiteral("Text"), ti.Text);
    l.text(QStringLiteral("FontName"), ti.FontName);
    l.color(QStringLiteral("FontColor"), ti.FontColor);
    l.add(QStringLiteral("FontStyle"), qint64{ti.FontStyle});
    l.add(QStringLiteral("FontAlign"), qint64{ti.FontAlign});
    l.add(QStringLiteral("EdgeEnable"), ti.EdgeEnable);
    l.add(QStringLiteral("EdgeThickness"), double{ti.EdgeThickness});
    l.color(QStringLiteral("EdgeColor"), ti.EdgeColor);
    if (!ti.WarterMarkList.empty())
      l.add(QStringLiteral("WarterMarkList"),
            QStringLiteral("%1 entries").arg(ti.WarterMarkList.size()));
    describeShadow(l, t->Shadow);
    describeAlign(l, t->Align);
    l.add(QStringLiteral("Mode"),
          t->Mode == wmTile ? QStringLiteral("wmTile") : QStringLiteral("wmManual"));
    l.add(QStringLiteral("Scale"), double{t->Scale});
    l.add(QStringLiteral("Rotate"), double{t->Rotate});
    l.add(QStringLiteral("Gap"), qint64{t->Gap});
    l.add(QStringLiteral("Opacity"), qint64{t->Opacity});
    l.close();
  } else {
    l.none(QStringLiteral("TwmInfo"));
  }
  if (const auto& im = watermark->IwmInfo) {
    l.open(QStringLiteral("IwmInfo"));
    l.text(QStringLiteral("ImageFileName"), im->ImageFileName);
    describeShadow(l, im->Shadow);
    describeAlign(l, im->Align);
    l.add(QStringLiteral("Mode"),
          im->Mode == wmTile ? QStringLiteral("wmTile") : QStringLiteral("wmManual"));
    l.add(QStringLiteral("Scale"), double{im->Scale});
    l.add(QStringLiteral("rotate"), double{im->rotate});
    l.add(QStringLiteral("Gap"), qint64{im->Gap});
    l.add(QStringLiteral("Opacity"), qint64{im->Opacity});
    l.close();
  } else {
    l.none(QStringLiteral("IwmInfo"));
  }
  l.close();
}

}  // namespace

QString QuotedText(const QString& text) {
  QString out = QStringLiteral("\"");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    switch (u) {
      case u'\\':
        out += QStringLiteral("\\\\");
        continue;
      case u'"':
        out += QStringLiteral("\\\"");
        continue;
      case u'\n':
        out += QStringLiteral("\\n");
        continue;
      case u'\r':
        out += QStringLiteral("\\r");
        continue;
      case u'\t':
        out += QStringLiteral("\\t");
        continue;
      default:
        break;
    }
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      out += text.mid(i, 2);  // a well-formed pair stays readable
      ++i;
    } else if (u < 0x20 || u == 0x7F || QChar::isSurrogate(u)) {
      out += QStringLiteral("\\u{%1}").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
    } else {
      out += QChar(u);
    }
  }
  return out + QLatin1Char('"');
}

QStringList DescribeProfile(const TProfile& profile) {
  QStringList out;
  Lines l(out);
  l.text(QStringLiteral("Name"), profile.Name);
  l.add(QStringLiteral("Format"), formatName(profile.Format));
  l.text(QStringLiteral("Category"), profile.Category);
  l.text(QStringLiteral("Description"), profile.Description);
  describeFormat(l, profile.FormatPointer);
  describeResize(l, profile.SizePointer);
  describeWatermark(l, profile.WatermarkPointer);
  if (const auto& c = profile.CorrectionPointer) {
    l.open(QStringLiteral("CorrectionPointer"));
    l.add(QStringLiteral("Brightness"), qint64{c->Brightness});
    l.add(QStringLiteral("Contrast"), qint64{c->Contrast});
    l.add(QStringLiteral("Saturation"), qint64{c->Saturation});
    l.add(QStringLiteral("Blur"), qint64{c->Blur});
    l.add(QStringLiteral("Sharpen"), qint64{c->Sharpen});
    l.add(QStringLiteral("Grayscale"), c->Grayscale);
    l.close();
  } else {
    l.none(QStringLiteral("CorrectionPointer"));
  }
  if (const auto& r = profile.RenamePointer) {
    l.open(QStringLiteral("RenamePointer"));
    l.add(QStringLiteral("Index"), qint64{r->Index});
    l.text(QStringLiteral("Wild"), r->Wild);
    l.add(QStringLiteral("IsAdvance"), r->IsAdvance);
    l.close();
  } else {
    l.none(QStringLiteral("RenamePointer"));
  }
  if (const auto& b = profile.BorderPointer) {
    l.open(QStringLiteral("BorderPointer"));
    l.add(QStringLiteral("Sides"),
          QStringLiteral("left %1, right %2, top %3, bottom %4 %5")
              .arg(b->Left)
              .arg(b->Right)
              .arg(b->Top)
              .arg(b->Bottom)
              .arg(b->BorderMethod == 1 ? QStringLiteral("percent") : QStringLiteral("pixels")));
    l.color(QStringLiteral("Color"), b->Color);
    l.add(QStringLiteral("ApplyBorder"), b->ApplyBorder);
    l.add(QStringLiteral("Mode"), b->Mode);
    l.close();
  } else {
    l.none(QStringLiteral("BorderPointer"));
  }
  if (const auto& c = profile.CropPointer) {
    l.open(QStringLiteral("CropPointer"));
    if (c->PCropAuto)
      l.add(QStringLiteral("PCropAuto"), QStringLiteral("ratio %1:%2, orientation %3, index %4")
                                             .arg(c->PCropAuto->ScaleWidth)
                                             .arg(c->PCropAuto->ScaleHeight)
                                             .arg(int{c->PCropAuto->Orientation})
                                             .arg(c->PCropAuto->RatioIdx));
    else
      l.none(QStringLiteral("PCropAuto"));
    if (c->PCropManual)
      l.add(QStringLiteral("PCropManual"),
            QStringLiteral("left %1%, top %2%, width %3%, height %4%")
                .arg(c->PCropManual->Left)
                .arg(c->PCropManual->Top)
                .arg(c->PCropManual->Width)
                .arg(c->PCropManual->Height));
    else
      l.none(QStringLiteral("PCropManual"));
    l.close();
  } else {
    l.none(QStringLiteral("CropPointer"));
  }
  return out;
}

}  // namespace talvenor
