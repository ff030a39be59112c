/*
 * Builds the two frame bars from plain Qt controls. ProfileBar keeps "Custom" at index 0 and
 * enables Delete only while an entry above index 0 is current, both for user choices and after
 * fillProfiles(). DestinationBar puts the folder row, the same-folder check box and a convert tool
 * button spanning both rows into a grid. It ties Open to non-blank folder text and the folder
 * controls to the check box. The convert icon is painted at run time from one base colour.
 */
#include "frame_bars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace talvenor::ui {

namespace {
// The convert picture: a round button with an arrow, drawn so that it follows the palette.
QIcon ConvertPicture(const QColor& base) {
  // A 96-pixel square canvas; the circle is inset by 4 pixels so its 2-pixel outline stays inside,
  // and the gradient runs from lighter at the top to darker at the bottom.
  QPixmap pm(96, 96);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 96);
  g.setColorAt(0, base.lighter(130));
  g.setColorAt(1, base.darker(120));
  p.setBrush(g);
  p.setPen(QPen(base.darker(150), 2));
  p.drawEllipse(QRectF(4, 4, 88, 88));
  // The shaft runs from x 28 to 52 between y 38 and 58, and the head runs from x 52 to the tip at
  // (76, 48) spanning y 24 to 72, centred on the circle's middle at y 48.
  QPainterPath arrow;
  arrow.moveTo(28, 38);
  arrow.lineTo(52, 38);
  arrow.lineTo(52, 24);
  arrow.lineTo(76, 48);
  arrow.lineTo(52, 72);
  arrow.lineTo(52, 58);
  arrow.lineTo(28, 58);
  arrow.closeSubpath();
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawPath(arrow);
  return QIcon(pm);
}
}  // namespace

ProfileBar::ProfileBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("profileBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 8, 6);
  auto* label = new QLabel(tr("Profile:"), this);
  m_selector = new QComboBox(this);
  m_selector->setObjectName(QStringLiteral("cbb_profileList"));
  m_selector->setMinimumContentsLength(24);
  // The box is at least wide enough for 24 characters plus an icon, however short the profile
  // names are.
  m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_selector->setToolTip(tr("Settings saved under a name; \"Custom\" while you change them"));
  label->setBuddy(m_selector);
  m_save = new QPushButton(tr("Save..."), this);
  m_save->setObjectName(QStringLiteral("btn_SaveProfile"));
  m_save->setToolTip(tr("Save the current settings as a profile"));
  m_delete = new QPushButton(tr("Delete"), this);
  m_delete->setObjectName(QStringLiteral("btn_DeleteProfile"));
  m_delete->setToolTip(tr("Delete the selected profile"));
  row->addWidget(label);
  row->addWidget(m_selector);
  row->addWidget(m_save);
  row->addWidget(m_delete);
  row->addStretch(1);
  // Index 0 ("Custom") and -1 (empty box) both leave Delete disabled.
  connect(m_selector, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_delete->setEnabled(index > 0); });
  fillProfiles({});
}

void ProfileBar::fillProfiles(const QStringList& names, int index) {
  // Signals are blocked while refilling, so no currentIndexChanged reaches listeners; that is why
  // Delete's state is set by hand below.
  const QSignalBlocker block(m_selector);
  m_selector->clear();
  m_selector->addItem(tr("Custom"));
  m_selector->addItems(names);
  // An out-of-range index falls back to "Custom". Example: two names give a count of 3, so index 2
  // selects the second name and index 3 selects 0.
  m_selector->setCurrentIndex(index >= 0 && index < m_selector->count() ? index : 0);
  m_delete->setEnabled(m_selector->currentIndex() > 0);
}

DestinationBar::DestinationBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("destinationBar"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  m_label = new QLabel(tr("Destination:"), this);
  m_label->setObjectName(QStringLiteral("lbl_desFolder"));
  m_folder = new QComboBox(this);
  m_folder->setObjectName(QStringLiteral("cbb_desFolder"));
  m_folder->setEditable(true);
  // Typed folders are not added to the list; its items come only from setFolders().
  m_folder->setInsertPolicy(QComboBox::NoInsert);
  m_folder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_folder->setToolTip(tr("Folder the converted images are written to"));
  m_label->setBuddy(m_folder);
  m_browse = new QPushButton(tr("Browse..."), this);
  m_browse->setObjectName(QStringLiteral("btn_Browse"));
  m_browse->setToolTip(tr("Choose the destination folder"));
  m_open = new QPushButton(tr("Open"), this);
  m_open->setObjectName(QStringLiteral("btn_OpenDesFolder"));
  m_open->setToolTip(tr("Open the destination folder"));
  m_sameFolder = new QCheckBox(tr("Save in the same folder as source"), this);
  m_sameFolder->setObjectName(QStringLiteral("cb_originalFolder"));
  m_convert = new QToolButton(this);
  m_convert->setObjectName(QStringLiteral("btn_Convert"));
  m_convert->setText(tr("Convert"));
  m_convert->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The base colour feeds the lighter and darker gradient stops and the outline of the painted
  // icon.
  m_convert->setIcon(ConvertPicture(QColor(0x2f, 0x7d, 0xd1)));
  m_convert->setIconSize(QSize(48, 48));
  m_convert->setAutoRaise(true);
  m_convert->setToolTip(tr("Convert every image of the list (Ctrl+Return)"));
  QFont big = m_convert->font();
  big.setBold(true);
  m_convert->setFont(big);

  grid->addWidget(m_label, 0, 0);
  grid->addWidget(m_folder, 0, 1);
  grid->addWidget(m_browse, 0, 2);
  grid->addWidget(m_open, 0, 3);
  grid->addWidget(m_sameFolder, 1, 1, 1, 3);
  // The convert button covers rows 0 and 1 of column 4, beside both the folder row and the check
  // box.
  grid->addWidget(m_convert, 0, 4, 2, 1);
  // Only the folder column takes extra width when the bar grows.
  grid->setColumnStretch(1, 1);

  connect(m_folder, &QComboBox::editTextChanged, this,
          [this](const QString& text) { m_open->setEnabled(!text.trimmed().isEmpty()); });
  // Checking disables the label, box, Browse and Open. Unchecking re-enables them, then recomputes
  // Open from the text, so blank text keeps Open off.
  connect(m_sameFolder, &QCheckBox::toggled, this, [this](bool same) {
    for (QWidget* w : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_folder),
                       static_cast<QWidget*>(m_browse), static_cast<QWidget*>(m_open)})
      w->setEnabled(!same);
    if (!same) m_open->setEnabled(!m_folder->currentText().trimmed().isEmpty());
  });
  // Open stays off until editTextChanged reports non-blank text.
  m_open->setEnabled(false);
}

void DestinationBar::setFolders(const QStringList& recent, const QString& current) {
  m_folder->clear();
  m_folder->addItems(recent);
  // The shown text may differ from every recent entry, since the box is editable.
  m_folder->setEditText(current);
}

// Blank or space-only text yields an empty string, which callers treat as no destination.
QString DestinationBar::destination() const { return m_folder->currentText().trimmed(); }

}  // namespace talvenor::ui
