// A watermark layer whose content is a picture file.
//
// The picture is decoded through the imaging adapter and kept at most FThumbWidth x
// FThumbHeight pixels (the editor keeps 1000 x 1000, the conversion 6000 x 6000). A missing file
// leaves the layer unchanged; a file that cannot be decoded leaves it without a bitmap, so that it
// draws nothing. Image layers carry no shadow of their own.
#pragma once

#include <QString>

#include "layer.h"

namespace talvenor {

class TPBImageLayer : public TPBLayer {
 public:
  TPBImageLayer() = default;

  void Init() override;
  // Takes `fileName` and loads it when the file exists. Returns whether the layer has a bitmap.
  bool UpdateSrcFile(const QString& fileName);
  const QString& SrcFile() const { return FSrcFile; }

 private:
  void LoadSrcBitmap();

  QString FSrcFile;
};

}  // namespace talvenor
