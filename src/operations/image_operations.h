// The in-place operations of the per-image pipeline that change pixels: colour correction
// (step 2), rotation by the file's stored angle (step 5) and crop (step 7); the shading helper
// DrawCropRegion; and the per-file rotation list.
//
// The image steps return the imaging adapter's error (a conversion ends on it). With a nullptr
// setting they do nothing. Angles are degrees, positive counter-clockwise.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include "imaging.h"
#include "records.h"

namespace talvenor {

// Colour correction, in this order: grey, brightness/contrast/saturation, blur, sharpen
// (neighbourhood 4). A conversion (IsPre false) blurs a copy resampled without filter to 600
// pixels wide and brings it back to the image size; the preview blurs directly.
imaging::ImageError ProcCorrection(const TCorrectionInfo* Correct, imaging::WorkImage& image);

// Rotates the image by GetRotation(*list, srcFile) counter-clockwise; the canvas grows to the
// bounding box, corners in the image's background colour. When the angle rounded half to even is
// not a multiple of 180, blankX and blankY (the padding fractions) are exchanged. An angle of 0
// or a nullptr list leaves everything untouched.
imaging::ImageError ProcRotate(const QString& srcFile, const TRotateInfoList* list,
                               imaging::WorkImage& image, float& blankX, float& blankY);

// Automatic crop (PCropAuto: the largest centred rectangle of the ratio, oriented by
// Orientation) or manual crop (PCropManual: percentages of the current size). A rectangle
// reaching beyond the image is clipped to it; a ratio term that is not positive, or a rectangle
// with nothing inside the image, leaves the image as it is.
imaging::ImageError ProcCrop(const TCropInfo* PCrop, imaging::WorkImage& image);

// The crop rectangle (x, y, width, height) ProcCrop cuts from a width x height image;
// false when it leaves the image as it is.
bool CropRectangle(const TCropInfo* PCrop, int width, int height, int& x, int& y, int& w, int& h);

// Dims Bmp outside Region with a half-transparent grey (alpha 128, RGB 100); nullptr does nothing.
void DrawCropRegion(const QRectF& Region, QImage* Bmp);

// ---- Per-file rotation list (paths compared exactly, case-sensitive) ----------------------

// Appends (Path, Degrees) or adds Degrees to the file's angle; a sum of 360 or more becomes
// round(sum) mod 360.
void AddRotation(TRotateInfoList& List, const QString& Path, float Degrees);
// Index of the file's entry, or the entry count when it has none.
int IndexOfRotation(const TRotateInfoList& List, const QString& Path);
// The file's angle, 0 when it has no entry.
float GetRotation(const TRotateInfoList& List, const QString& Path);
void RemoveRotation(TRotateInfoList& List, const QString& Path);
void ClearRotations(TRotateInfoList& List);

}  // namespace talvenor
