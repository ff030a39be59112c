// Start-up of the codec libraries and the helpers shared by the adapter's sources.
#include "imaging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/stat.h>
#endif

#include <QFile>

#include <Magick++.h>
#include <exiv2/exiv2.hpp>
#include <vips/vips8>
// After vips8: the vector header needs the types it brings.
#include <vips/vector.h>

#include "imaging_p.h"
#include "local_files.h"

namespace talvenor::imaging {

namespace {
bool g_initialized = false;
}

namespace {
// GLib's messages (GObject warnings from inside the codec libraries) go through Qt's message
// handler like our own, instead of straight to standard error.
void forwardGLibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  const char* from = domain ? domain : "GLib";
  if (!message) message = "";
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))
    qCritical("%s: %s", from, message);
  else if (level & G_LOG_LEVEL_WARNING)
    qWarning("%s: %s", from, message);
  else
    qDebug("%s: %s", from, message);
}

// The same for messages logged with GLib's structured logging, which bypasses the handler above
// and would otherwise be written to standard error by GLib's default writer.
GLogWriterOutput forwardGLibRecord(GLogLevelFlags level, const GLogField* fields, gsize count,
                                   gpointer) {
  const char* domain = nullptr;
  const char* message = nullptr;
  for (gsize i = 0; i < count; ++i) {
    const auto value = static_cast<const char*>(fields[i].value);
    if (fields[i].length >= 0) continue;  // not a text
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = value;
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = value;
  }
  forwardGLibMessage(domain, level, message, nullptr);
  return G_LOG_WRITER_HANDLED;
}
}  // namespace

bool initialize(const char* argv0) {
  if (g_initialized) return true;
  g_log_set_default_handler(forwardGLibMessage, nullptr);
  // GLib allows one writer per process (a second call aborts): set once, also across a shutdown
  // and a new start.
  static std::once_flag writerSet;
  std::call_once(writerSet, [] { g_log_set_writer_func(forwardGLibRecord, nullptr, nullptr); });
#ifdef __GLIBC__
  // The codecs allocate and free large buffers from every conversion and libvips thread; with
  // glibc's default of eight arenas per core each thread keeps its own freed buffers resident.
  // One arena per core keeps the peak memory of parallel conversions near that of one, and
  // spares the page faults of fresh memory.
  mallopt(M_ARENA_MAX, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
#endif
  if (VIPS_INIT(argv0 ? argv0 : "talvenor") != 0) return false;
  // libvips 8.14 caches loads by file name: a file replaced on disk would reload with its old
  // pixels. A batch converter rewrites files all the time, so the operation cache stays off.
  vips_cache_set_max(0);
  // libvips' run-time compiled loops are safe with several conversions at once only while their
  // code is freed under liborc's lock (compiled_loops.cpp).
  if (!detail::compiledLoopFreesGuarded()) vips_vector_set_enabled(FALSE);
  Magick::InitializeMagick(argv0);
  // Debian's policy caps the pixel cache far below what a 9999 x 9999 output needs.
  Magick::ResourceLimits::memory(std::uint64_t(2048) << 20);
  Magick::ResourceLimits::map(std::uint64_t(4096) << 20);
  Magick::ResourceLimits::area(std::uint64_t(512) << 20);
  Magick::ResourceLimits::width(65536);
  Magick::ResourceLimits::height(65536);
  Exiv2::XmpParser::initialize();
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  g_initialized = true;
  return true;
}

void shutdown() {
  if (!g_initialized) return;
  Exiv2::XmpParser::terminate();
  vips_shutdown();
  g_initialized = false;
}

bool usesCompiledLoops() { return vips_vector_isenabled(); }

int setThreadsPerOperation(int threads) {
  const int previous = vips_concurrency_get();
  vips_concurrency_set(threads > 0 ? threads : 0);  // 0: libvips picks one per core again
  return previous;
}

void threadShutdown() {
  detail::closeLongTiff();
  detail::closeLongGif();
  vips_thread_shutdown();
}

namespace detail {

std::string localPath(const QString& path) {
  const QByteArray encoded = EncodeFileName(path);
  return std::string(encoded.constData(), std::size_t(encoded.size()));
}

ImageError makeError(ImageErrorKind kind, const QString& message) {
  ImageError error;
  error.Kind = kind;
  error.Message = message;
  return error;
}

namespace {

// libvips appends a line per failing layer, often the same one several times: keep each once.
QString distinctLines(const QString& text) {
  QStringList kept;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty() && !kept.contains(trimmed)) kept << trimmed;
  }
  return kept.join(QStringLiteral("; "));
}

}  // namespace

std::recursive_mutex& vipsErrorLock() {
  static std::recursive_mutex lock;
  return lock;
}

bool fileStamp(const std::string& path, qint64& size, qint64& modified) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  size = st.st_size;
  modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

QString takeVipsError(const QString& fallback) {
  std::lock_guard guard(vipsErrorLock());
  const GText raw(vips_error_buffer_copy());
  const QString text = distinctLines(QString::fromUtf8(raw.get()));
  return text.isEmpty() ? fallback : text;
}

void discardVipsError() {
  std::lock_guard guard(vipsErrorLock());
  vips_error_clear();
}

ImageError fromVipsException(const vips::VError& error, ImageErrorKind kind) {
  discardVipsError();
  return makeError(kind, distinctLines(QString::fromUtf8(error.what())));
}

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The description of an ICC profile (its 'desc' tag, version 2 or 4 layout); empty when the
// profile has none or is damaged.
QString iccDescription(const unsigned char* data, std::size_t size) {
  if (size < 132) return {};
  const std::uint32_t count = bigEndian32(data + 128);
  for (std::uint32_t i = 0; i < count && 132 + (i + 1) * 12 <= size; ++i) {
    const unsigned char* entry = data + 132 + i * 12;
    if (std::memcmp(entry, "desc", 4) != 0) continue;
    const std::size_t offset = bigEndian32(entry + 4), length = bigEndian32(entry + 8);
    if (offset + length > size || length < 12) return {};
    const unsigned char* tag = data + offset;
    if (std::memcmp(tag, "desc", 4) == 0) {
      const std::size_t n = std::min<std::size_t>(bigEndian32(tag + 8), length - 12);
      return QString::fromLatin1(reinterpret_cast<const char*>(tag + 12), qsizetype(n)).trimmed();
    }
    if (std::memcmp(tag, "mluc", 4) == 0 && length >= 28) {
      const std::size_t n = bigEndian32(tag + 20), at = bigEndian32(tag + 24);
      if (at + n > length) return {};
      QString text;
      for (std::size_t k = 0; k + 1 < n; k += 2)
        text += QChar(char16_t(tag[at + k] << 8 | tag[at + k + 1]));
      return text.trimmed();
    }
    return {};
  }
  return {};
}

// Pixels described by an embedded colour profile, turned into sRGB (the profile is dropped, as
// every output is sRGB). Profiles that are sRGB already are left alone: the conversion would
// only add rounding. A profile that cannot be used leaves the pixels as they are.
vips::VImage toSrgbByProfile(const vips::VImage& in, bool colour) {
  if (!colour || in.get_typeof(VIPS_META_ICC_NAME) == 0) return in;
  std::size_t size = 0;
  const void* data = in.get_blob(VIPS_META_ICC_NAME, &size);
  const QString description = iccDescription(static_cast<const unsigned char*>(data), size);
  if (in.interpretation() != VIPS_INTERPRETATION_CMYK &&
      description.startsWith(QLatin1String("sRGB"), Qt::CaseInsensitive)) {
    vips::VImage out = in.copy();
    out.remove(VIPS_META_ICC_NAME);
    return out;
  }
  try {
    vips::VImage out = in.icc_transform("srgb", vips::VImage::option()
                                                    ->set("embedded", true)
                                                    ->set("intent", VIPS_INTENT_RELATIVE)
                                                    ->set("depth", 8));
    out.remove(VIPS_META_ICC_NAME);
    return out;
  } catch (const vips::VError&) {
    discardVipsError();
    return in;
  }
}

}  // namespace

vips::VImage normalise(vips::VImage in) {
  {
    const int bands = in.has_alpha() ? in.bands() - 1 : in.bands();
    in = toSrgbByProfile(in, bands >= 3 || in.interpretation() == VIPS_INTERPRETATION_CMYK);
  }
  const bool alpha = in.has_alpha();
  const int colourBands = alpha ? in.bands() - 1 : in.bands();
  vips::VImage out = in;
  const VipsInterpretation interp = in.interpretation();
  try {
    if (colourBands <= 2 && interp != VIPS_INTERPRETATION_LABS &&
        interp != VIPS_INTERPRETATION_LAB) {
      out = out.colourspace(VIPS_INTERPRETATION_B_W);
    } else {
      out = out.colourspace(VIPS_INTERPRETATION_sRGB);
    }
  } catch (const vips::VError&) {
    discardVipsError();
    // Unusual interpretations (multiband, fourier...): keep the samples, fix the layout below.
    out = in;
  }
  if (out.format() != VIPS_FORMAT_UCHAR) {
    if (out.format() == VIPS_FORMAT_USHORT)
      out = (out / 257.0).cast(VIPS_FORMAT_UCHAR);
    else if (out.format() == VIPS_FORMAT_FLOAT || out.format() == VIPS_FORMAT_DOUBLE)
      out = out.cast(VIPS_FORMAT_UCHAR);
    else
      out = out.cast(VIPS_FORMAT_UCHAR);
  }
  // At most one alpha band after three colour bands (CMYK+alpha and multiband images).
  const int maxBands = out.has_alpha() ? 4 : 3;
  if (out.bands() > maxBands) out = out.extract_band(0, vips::VImage::option()->set("n", maxBands));
  if (out.bands() >= 3)
    out = out.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  else
    out = out.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
  return out;
}

VipsProgress::VipsProgress(const vips::VImage& image, const ProgressFn& progress)
    : m_image(image.get_image()), m_progress(progress) {
  if (!m_progress || !m_image) return;
  g_object_ref(m_image);
  vips_image_set_progress(m_image, TRUE);
  m_handler = g_signal_connect(m_image, "eval", G_CALLBACK(&VipsProgress::onEval), this);
}

VipsProgress::~VipsProgress() {
  if (!m_image || !m_handler) return;
  g_signal_handler_disconnect(m_image, m_handler);
  vips_image_set_progress(m_image, FALSE);
  vips_image_set_kill(m_image, FALSE);
  g_object_unref(m_image);
}

void VipsProgress::onEval(VipsImage* image, ::VipsProgress* progress, void* self) {
  auto* me = static_cast<VipsProgress*>(self);
  if (me->m_aborted) return;
  if (!me->m_progress(progress ? progress->percent : 0)) {
    me->m_aborted = true;
    vips_image_set_kill(image, TRUE);
  }
}

ImageError materialise(const vips::VImage& in, vips::VImage& out, const ProgressFn& progress) {
  try {
    VipsProgress watch(in, progress);
    vips::VImage result = in.copy_memory();
    if (watch.aborted()) {
      discardVipsError();
      return makeError(ImageErrorKind::Aborted, QStringLiteral("cancelled"));
    }
    out = result;
    return {};
  } catch (const vips::VError& e) {
    // The kill flag makes libvips fail the evaluation; report that as a cancellation.
    if (progress && std::strstr(e.what(), "killed")) {
      discardVipsError();
      return makeError(ImageErrorKind::Aborted, QStringLiteral("cancelled"));
    }
    return fromVipsException(e);
  }
}

vips::VImage imageFromMemory(const void* data, int width, int height, int bands) {
  VipsImage* raw = vips_image_new_from_memory_copy(data, std::size_t(width) * height * bands, width,
                                                   height, bands, VIPS_FORMAT_UCHAR);
  if (!raw) throw vips::VError(takeVipsError(QStringLiteral("out of memory")).toStdString());
  vips::VImage image(raw);
  return image.copy(vips::VImage::option()->set(
      "interpretation", bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
}

std::vector<double> colorToVector(TColor color, int bands) {
  const double r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  switch (bands) {
    case 1:
      return {std::round(0.2126 * r + 0.7152 * g + 0.0722 * b)};
    case 2:
      return {std::round(0.2126 * r + 0.7152 * g + 0.0722 * b), 255};
    case 3:
      return {r, g, b};
    default:
      return {r, g, b, 255};
  }
}

vips::VImage flattenOnto(const vips::VImage& in, TColor background) {
  if (!in.has_alpha()) return in;
  vips::VImage flat = in.flatten(
      vips::VImage::option()->set("background", colorToVector(background, in.bands() - 1)));
  return flat.cast(VIPS_FORMAT_UCHAR);
}

std::vector<std::uint8_t> packedPixels(const vips::VImage& in) {
  std::size_t size = 0;
  const GMemory data(in.write_to_memory(&size));
  const auto* bytes = static_cast<const std::uint8_t*>(data.get());
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

}  // namespace detail
}  // namespace talvenor::imaging
