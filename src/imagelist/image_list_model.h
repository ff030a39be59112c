// The image list: the source images of a conversion, in the order they will be converted.
//
// One entry per source file, identified by its path written as CleanImagePath gives it (compared
// exactly, case-sensitive). An entry carries its caption (the file name), the full-size width
// and height read from the file's header when it was added, and its rotation record (the
// accumulated angle in degrees, positive counter-clockwise, that the conversion applies). The
// list has no other copy: the job assembly reads the sources with fileNames() and the
// rotations with rotateInfoList(), the window's views show it through the roles below.
//
// Adding checks every new file's header on worker threads while the calling thread keeps its
// events running through the ListProgress; files whose header cannot be read are reported as
// invalid and not added. Thumbnails come from an optional ThumbnailLoader, which decodes in
// the background only what requestThumbnails asks for.
//
// Used on the window's thread only. Operations with out-of-range arguments do nothing.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>
#include "thumbnail_loader.h"

#include "list_progress.h"
#include "records.h"

namespace talvenor {

class ThumbnailLoader;

// Texts of the add operation's progress window.
inline const QString kAnalysingText = QStringLiteral("Analysing...");
inline const QString kLoadingText = QStringLiteral("Loading...");

class ImageListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    FileNameRole = Qt::UserRole + 1,  // QString, the entry's path
    ThumbnailRole,                    // QImage, unrotated; null while not loaded
    RotationRole,                     // float, degrees counter-clockwise
    FullSizeRole,                     // QSize of the source as stored in the file
    ThumbnailStateRole                // ThumbnailState
  };
  enum ThumbnailState { ThumbnailPending, ThumbnailReady, ThumbnailFailed };

  struct AddResult {
    int Added = 0;
    QStringList Existing;  // already in the list (or twice in this add)
    QStringList Invalid;   // not an image the reader can open, or missing
    bool Cancelled = false;
  };

  explicit ImageListModel(QObject* parent = nullptr);
  ~ImageListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  // ---- List operations ----

  // Appends the files of `info` (mdAddSelected: the paths in order; mdAddFolder: ScanFolder of
  // Dir) that are not in the list yet and whose header can be read, in order. Progress: the
  // scan under "Analysing...", the check under "Loading..."; a cancel keeps what was appended.
  // The report (when given) gets the existing files and the invalid ones, when there are any.
  AddResult AddImages(const TAddImageInfo& info, ListProgress& progress, AddReport* report);
  bool ImageExists(const QString& fileName) const;  // the path as CleanImagePath writes it
  // mdRemoveSelected removes the given rows, mdRemoveAll every entry. Rotation records go with
  // their entries.
  void RemoveImages(TRemoveImagesMode mode, const QList<int>& selectedRows = {});
  // Moves the entry at srcIdx so that it ends at desIdx; desIdx at or past the end appends it.
  void MoveImage(int srcIdx, int desIdx);
  // Reorders the entries by one key, stable. Each key is computed once per entry. By date and by
  // size, files that no longer exist go last in both directions (in name order). Selections and
  // persistent indexes follow their entries.
  void SortImages(TSortMode sortMode, TSortType sortType);
  // Removes the entries in rows first..last whose files no longer exist; returns their paths.
  QStringList RemoveMissingImages(int first, int last);

  TManagerStatus status() const { return FStatus; }
  TSortMode sortMode() const { return FSortMode; }
  TSortType sortType() const { return FSortType; }

  // ---- Entries ----
  int count() const { return static_cast<int>(m_entries.size()); }
  QString fileName(int row) const;
  QStringList fileNames() const;  // every entry's path, in list order: the job's sources
  int indexOf(const QString& fileName) const;  // -1 when absent
  QSize fullSize(int row) const;               // 0 x 0 when unknown

  // ---- Rotation record ----
  void AddRotation(int row, float degrees);  // adds to the accumulated angle
  void AddRotation(const QList<int>& rows, float degrees);
  void AddRotationToAll(float degrees);
  float rotation(int row) const;
  TRotateInfoList rotateInfoList() const;  // every entry that was rotated, in list order
  void ClearRotations();

  // ---- Thumbnails ----
  void setThumbnailLoader(ThumbnailLoader* loader);
  ThumbnailLoader* thumbnailLoader() const { return m_loader; }
  // Asks the loader for the thumbnails of rows first..last, then `ahead` rows after and before
  // them, in that order; everything asked before and not yet started is dropped.
  void requestThumbnails(int first, int last, int ahead = 0);

  // Worker threads of the header check (at least 1).
  void setCheckThreads(int threads) { m_checkThreads = threads < 1 ? 1 : threads; }

 signals:
  // The loader found these entries' files gone; they are still in the list.
  void filesMissing(const QStringList& paths);

 private:
  struct Entry {
    QString FileName;
    QString Caption;
    QSize FullSize;
    float Rotate = 0;
    bool Rotated = false;  // has a rotation record
    bool Failed = false;   // the thumbnail could not be decoded
  };

  void rebuildIndex();
  void appendEntries(std::vector<Entry>&& entries);
  void removeRows(QList<int> rows);
  void onThumbnailReady(const QString& path, int fullWidth, int fullHeight);
  void onThumbnailFailed(const QString& path, bool missing);

  std::vector<Entry> m_entries;
  QHash<QString, int> m_rowOf;  // path -> row
  QPointer<ThumbnailLoader> m_loader;
  TManagerStatus FStatus = msIdle;
  TSortMode FSortMode = smByName;
  TSortType FSortType = stAscend;
  int m_checkThreads = 4;
};

}  // namespace talvenor
