/*
 * Lists the files and addresses that could not be added, one row each with its reason, in a
 * two-column list under a count-dependent label and caption. The constructor builds the window
 * with the zero-row texts, and FillFileList replaces the rows and both texts with ones for the
 * actual count. OK is the only button and ends the dialog with mrOk.
 */
#include "image_exist_dlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialog_rules.h"
#include "prompter.h"

namespace talvenor {

TimageExistDlg::TimageExistDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TimageExistDlg"));
  // Placeholder texts for zero rows; FillFileList replaces them with ones for the real count.
  setWindowTitle(ReportCaption(0));
  m_lblFileList = new QLabel(ReportLabel(0), this);
  m_lblFileList->setObjectName(QStringLiteral("lbl_fileList"));
  m_lblFileList->setTextFormat(Qt::PlainText);

  m_lv1 = new QTreeWidget(this);
  m_lv1->setObjectName(QStringLiteral("lv1"));
  m_lv1->setColumnCount(2);
  m_lv1->setHeaderLabels({QStringLiteral("File name"), QStringLiteral("Type")});
  m_lv1->setRootIsDecorated(false);
  m_lv1->setUniformRowHeights(true);
  // With sorting off and unclickable headers, rows stay in the order ReportRows gives them.
  m_lv1->setSortingEnabled(false);
  m_lv1->header()->setSectionsClickable(false);
  // The name takes the room the window has; the type column keeps its words whole.
  m_lv1->header()->setStretchLastSection(false);
  m_lv1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_lv1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // Long names are shortened in the middle, so the tooltip set in FillFileList is where the whole
  // name can be read.
  m_lv1->setTextElideMode(Qt::ElideMiddle);
  m_lv1->setSelectionMode(QAbstractItemView::ExtendedSelection);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btn_Ok"));
  ok->setDefault(true);
  ok->setMinimumWidth(75);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 10, 8, 10);
  layout->addWidget(m_lblFileList);
  layout->addWidget(m_lv1, 1);
  layout->addLayout(buttons);
  resize(520, 280);
}

void TimageExistDlg::FillFileList(const QStringList& ExistFiles, const QStringList& InvalidFiles) {
  // Clearing first lets the dialog be filled again without keeping rows from an earlier call.
  m_lv1->clear();
  const std::vector<ReportRow> rows = ReportRows(ExistFiles, InvalidFiles);
  for (const ReportRow& row : rows) {
    auto* item = new QTreeWidgetItem(m_lv1, {row.Name, row.Type});
    item->setToolTip(0, PlainToolTip(row.Name));
  }
  // The count is the number of rows actually shown, so both texts match the list.
  const int count = static_cast<int>(rows.size());
  m_lblFileList->setText(ReportLabel(count));
  setWindowTitle(ReportCaption(count));
}

QString TimageExistDlg::labelText() const { return m_lblFileList->text(); }

}  // namespace talvenor
