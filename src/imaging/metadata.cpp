// The metadata rule of JPEG and TIFF outputs, applied with exiv2 to the finished (temporary)
// file. The encoders write no metadata of their own; the source's EXIF, IPTC and XMP blocks
// recorded by the reader are carried over here:
//   KeepExif       EXIF (without maker notes, whose internal offsets do not survive a rewrite;
//                  pixel dimensions updated) and XMP are written; otherwise neither is, which
//                  also leaves the document name and the image description empty.
//   RegenerateExifThumbnail  JPEG: the EXIF thumbnail is made anew from the output image.
//                  TIFF outputs never carry an EXIF thumbnail (it would be a second page).
//   KeepIptc       the IPTC records are written; otherwise none.
#include <cstring>

#include <QFile>

#include <exiv2/exiv2.hpp>

#include "local_files.h"
#include "writer_p.h"

namespace talvenor::imaging::detail {

namespace {

Exiv2::ExifData decodeExif(const QByteArray& blob) {
  Exiv2::ExifData exif;
  const char* data = blob.constData();
  std::size_t size = std::size_t(blob.size());
  if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
    data += 6;
    size -= 6;
  }
  Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(data), uint32_t(size));
  return exif;
}

bool isMakerNote(const Exiv2::Exifdatum& datum) {
  return Exiv2::ExifTags::isMakerGroup(datum.groupName()) || datum.groupName() == "MakerNote" ||
         datum.key() == "Exif.Photo.MakerNote";
}

// In a TIFF file the first IFD is the page itself: only descriptive tags may come from the
// source, never the layout tags (sizes, strips, compression, resolution) nor the thumbnail IFD.
bool belongsInTiff(const Exiv2::Exifdatum& datum) {
  static const char* const descriptive[] = {"Make",   "Model",     "Software", "DateTime",
                                            "Artist", "Copyright", "ExifTag",  "GPSTag"};
  const std::string group = datum.groupName();
  if (group == "Image") {
    for (const char* name : descriptive)
      if (datum.tagName() == name) return true;
    return false;
  }
  return group == "Photo" || group == "GPSInfo" || group == "Iop";
}

std::vector<std::uint8_t> thumbnailJpeg(const WorkImage& image) {
  vips::VImage small = flattenOnto(image.impl().image, image.background())
                           .thumbnail_image(160, vips::VImage::option()->set("height", 160));
  void* buffer = nullptr;
  std::size_t size = 0;
  small.write_to_buffer(".jpg", &buffer, &size,
                        vips::VImage::option()->set("Q", 75)->set("strip", true));
  const GMemory held(buffer);
  const auto* bytes = static_cast<const std::uint8_t*>(held.get());
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

// libvips hands IPTC over as a Photoshop resource block; exiv2 wants the IPTC records.
bool decodeIptc(const QByteArray& blob, Exiv2::IptcData& iptc) {
  const auto* data = reinterpret_cast<const Exiv2::byte*>(blob.constData());
  long size = long(blob.size());
  static const char kPhotoshop[] = "Photoshop 3.0";
  if (size > 14 && std::memcmp(data, kPhotoshop, 14) == 0) {
    data += 14;
    size -= 14;
  }
  const Exiv2::byte* record = nullptr;
  uint32_t header = 0, length = 0;
  if (Exiv2::Photoshop::locateIptcIrb(data, size, &record, &header, &length) == 0)
    return Exiv2::IptcParser::decode(iptc, record + header, length) == 0;
  // Plain IPTC records (as TIFF stores them).
  return Exiv2::IptcParser::decode(iptc, data, uint32_t(size)) == 0;
}

// Sets every orientation tag of the EXIF block to 1 (upright); true when one said otherwise.
bool markUpright(Exiv2::ExifData& data) {
  bool turned = false;
  for (const char* key : {"Exif.Image.Orientation", "Exif.Thumbnail.Orientation"}) {
    auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end()) continue;
    turned = turned || (it->count() > 0 && it->toLong(0) != 1);
    *it = uint16_t(1);
  }
  return turned;
}

bool isGps(const Exiv2::Exifdatum& datum) {
  return datum.groupName() == "GPSInfo" || datum.key() == "Exif.Image.GPSTag";
}

// The XMP packet with its orientation (tiff:Orientation) set to upright as well and, with
// `stripGps`, without the GPS position (exif:GPS...); the packet as it is when there is nothing
// to change or it cannot be parsed (a packet that cannot be parsed is dropped when the GPS
// position has to go).
std::string uprightXmp(const QByteArray& packet, bool stripGps) {
  std::string text(packet.constData(), std::size_t(packet.size()));
  const bool gps = stripGps && text.find("GPS") != std::string::npos;
  if (text.find("Orientation") == std::string::npos && !gps) return text;
  Exiv2::XmpData xmp;
  if (Exiv2::XmpParser::decode(xmp, text) != 0) return gps ? std::string() : text;
  for (auto it = xmp.begin(); it != xmp.end();)
    it = gps && it->key().rfind("Xmp.exif.GPS", 0) == 0 ? xmp.erase(it) : std::next(it);
  auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
  if (it != xmp.end()) it->setValue("1");
  std::string out;
  if (Exiv2::XmpParser::encode(out, xmp) != 0) return text;
  return out;
}

}  // namespace

MetadataResult applyMetadata(const WorkImage& image, const QString& path, bool isTiff,
                             QString* reason) {
  const MetadataRule& rule = image.writeParams().Metadata;
  const ReadParams& read = image.readParams();
  const bool exif = rule.KeepExif && !read.Exif.isEmpty();
  const bool xmp = rule.KeepExif && !read.Xmp.isEmpty();
  const bool iptc = rule.KeepIptc && !read.Iptc.isEmpty();
  if (!exif && !xmp && !iptc) return MetadataResult::Written;
  Exiv2::DataBuf rewritten;
  try {
    // The finished file is read into memory and rewritten there: a failure half way through
    // never touches the file on disk.
    QFile in;
    if (!OpenFile(in, path, QIODevice::ReadOnly, reason)) return MetadataResult::WriteFailed;
    const QByteArray bytes = in.readAll();
    in.close();
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                          static_cast<long>(bytes.size()));
    file->readMetadata();
    if (exif) {
      Exiv2::ExifData data = decodeExif(read.Exif);
      for (auto it = data.begin(); it != data.end();)
        it = isMakerNote(*it) || (isTiff && !belongsInTiff(*it)) || (rule.StripGps && isGps(*it))
                 ? data.erase(it)
                 : std::next(it);
      data["Exif.Photo.PixelXDimension"] = uint32_t(image.width());
      data["Exif.Photo.PixelYDimension"] = uint32_t(image.height());
      // The reader turned the pixels upright: the tag says so, and a thumbnail of the stored
      // (turned) picture would disagree with them.
      const bool turned = markUpright(data);
      if (!isTiff && (rule.RegenerateExifThumbnail || turned)) {
        Exiv2::ExifThumb thumb(data);
        thumb.erase();
        const std::vector<std::uint8_t> jpeg = thumbnailJpeg(image);
        thumb.setJpegThumbnail(jpeg.data(), long(jpeg.size()), Exiv2::URational(72, 1),
                               Exiv2::URational(72, 1), 2);
      }
      if (isTiff) {
        Exiv2::ExifData merged = file->exifData();  // the page's own layout tags stay
        for (const auto& datum : data) merged[datum.key()] = datum.value();
        file->setExifData(merged);
      } else {
        file->setExifData(data);
      }
    }
    if (xmp) file->setXmpPacket(uprightXmp(read.Xmp, rule.StripGps));
    if (iptc) {
      Exiv2::IptcData records;
      if (decodeIptc(read.Iptc, records)) file->setIptcData(records);
    }
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    io.seek(0, Exiv2::BasicIo::beg);
    rewritten = io.read(static_cast<long>(io.size()));
  } catch (const std::exception& e) {
    if (reason) *reason = QStringLiteral("metadata: %1").arg(QString::fromLocal8Bit(e.what()));
    return MetadataResult::Dropped;
  }
  if (ImageError error = writeWholeFile(path, rewritten.pData_, std::size_t(rewritten.size_))) {
    if (reason) *reason = error.Message;
    return MetadataResult::WriteFailed;
  }
  return MetadataResult::Written;
}

}  // namespace talvenor::imaging::detail
