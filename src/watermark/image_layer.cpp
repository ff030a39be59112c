/*
 * Loads the layer's picture file into FBmp, reduced to fit the thumb size, and sets the layer's
 * size and ratio from it; UpdateSrcFile takes the file name and LoadSrcBitmap does the decoding.
 */
#include "image_layer.h"

#include <QFileInfo>

#include "imaging.h"
#include "utility.h"

namespace talvenor {

void TPBImageLayer::Init() { FBmp = QImage(); }

bool TPBImageLayer::UpdateSrcFile(const QString& fileName) {
  // An empty name or one that is not an existing file keeps the old file and bitmap.
  if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
    FSrcFile = fileName;
    LoadSrcBitmap();
  }
  return !FBmp.isNull();
}

void TPBImageLayer::LoadSrcBitmap() {
  if (FSrcFile.isEmpty() || !QFileInfo(FSrcFile).isFile()) return;
  imaging::WorkImage picture;
  if (imaging::loadImage(FSrcFile, picture) || picture.isEmpty()) {
    FBmp = QImage();
    return;
  }
  const int w = picture.width(), h = picture.height();
  // Only a picture that reaches the thumb size on either side is reduced.
  if (!(w < FThumbWidth && h < FThumbHeight)) {
    int tw = w, th = h;
    FitInside(w, h, FThumbWidth, FThumbHeight, tw, th);
    if ((tw != w || th != h) &&
        imaging::resample(picture, tw, th, imaging::ResampleFilter::Bicubic)) {
      FBmp = QImage();
      return;
    }
  }
  QImage bitmap = imaging::toQImage(picture);
  if (bitmap.isNull()) {
    FBmp = QImage();
    return;
  }
  FBmp = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  FWidth = static_cast<float>(FBmp.width());
  FHeight = static_cast<float>(FBmp.height());
  SetRatio(static_cast<float>(FBmp.width()) / FBmp.height());
}

}  // namespace talvenor
