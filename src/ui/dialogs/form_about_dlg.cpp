#include "form_about_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialog_rules.h"
#include "prompter.h"
#include "web_link.h"

namespace talvenor {

namespace {

// The program's picture: the application icon, or a drawn badge when there is none.
QPixmap makeProgramPicture() {
  const QIcon icon = QApplication::windowIcon();
  // A 32-pixel pixmap matches the fixed size of the picture label.
  if (!icon.isNull()) return icon.pixmap(32, 32);
  QPixmap badge(32, 32);
  badge.fill(Qt::transparent);
  QPainter p(&badge);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(38, 110, 180));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(20);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("T"));
  return badge;
}

// A link label for an address from the data file: a link only for a web address.
void setLink(QLabel* label, const QString& address) {
  if (IsWebAddress(address)) {
    // Escaped once and used for both href and link text, so quotes or '<' in the data do not end
    // the attribute or add markup.
    const QString escaped = address.toHtmlEscaped();
    label->setTextFormat(Qt::RichText);
    // The colour is read from the label's current palette, which is why refreshLinks reruns this
    // when the skin changes it.
    const QColor color = ReadableLinkColor(label->palette().color(QPalette::Link),
                                           label->palette().color(QPalette::Window));
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:%3\">%2</a>")
                       .arg(escaped, escaped, color.name()));
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  } else {
    // Anything that is not an http or https address is shown as plain, selectable text with no
    // link and the default cursor.
    label->setTextFormat(Qt::PlainText);
    label->setText(address);
    label->unsetCursor();
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  // Both branches get the full address as a literal tool tip.
  label->setToolTip(PlainToolTip(address));
}

QLabel* plainLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TFormAboutDlg::TFormAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TFormAboutDlg"));
  m_lblProgramName = plainLabel("lbl_programName", this);
  QFont big = m_lblProgramName->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.8);
  m_lblProgramName->setFont(big);
  m_lblVersion = plainLabel("lbl_version", this);
  m_lblCopyright = plainLabel("lbl_copyright", this);
  m_lblCopyright->setWordWrap(true);
  auto* homepage = new QLabel(QStringLiteral("Homepage:"), this);
  homepage->setObjectName(QStringLiteral("lbl_homepage"));
  auto* support = new QLabel(QStringLiteral("Support:"), this);
  support->setObjectName(QStringLiteral("lbl_support"));
  m_lblHomepageUrl = plainLabel("lbl_homepageURL", this);
  m_lblSupportUrl = plainLabel("lbl_supprotURL", this);
  for (QLabel* link : {m_lblHomepageUrl, m_lblSupportUrl}) {
    // With external opening off, linkActivated is the path a link click takes.
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this, [](const QString& url) { OpenWebAddress(url); });
  }
  m_imgProgram = new QLabel(this);
  m_imgProgram->setObjectName(QStringLiteral("img_program"));
  m_imgProgram->setPixmap(makeProgramPicture());
  m_imgProgram->setFixedSize(32, 32);
  // The filter catches left-button releases on the picture to open the publisher address.
  m_imgProgram->installEventFilter(this);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btn_aboutOk"));
  ok->setDefault(true);
  ok->setMinimumWidth(75);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });

  auto* top = new QHBoxLayout;
  top->addWidget(m_lblProgramName, 1, Qt::AlignTop);
  top->addWidget(m_imgProgram, 0, Qt::AlignTop);
  auto* links = new QGridLayout;
  links->addWidget(homepage, 0, 0);
  links->addWidget(m_lblHomepageUrl, 0, 1);
  links->addWidget(support, 1, 0);
  links->addWidget(m_lblSupportUrl, 1, 1);
  links->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 10, 15);
  layout->addLayout(top);
  layout->addSpacing(6);
  layout->addWidget(m_lblVersion);
  layout->addWidget(m_lblCopyright);
  layout->addSpacing(10);
  layout->addLayout(links);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  setMinimumWidth(365);
  // The window keeps its layout's size hint, at least 365 pixels wide.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFormAboutDlg::Initialize(const TProgramInfo* programInfo) {
  // Null data leaves the dialog unfilled and returns false, so ShowAbout can show its error box.
  if (!programInfo) return false;
  const TProgramInfo& info = *programInfo;
  setWindowTitle(QStringLiteral("About ") + info.AppName);
  // The picture and the homepage link both use the publisher address.
  m_pictureUrl = info.AppPublisherURL;
  const bool pictureLinks = IsWebAddress(m_pictureUrl);
  if (pictureLinks)
    m_imgProgram->setCursor(Qt::PointingHandCursor);
  else
    m_imgProgram->unsetCursor();
  // No hand cursor and no tool tip when the address is not a web address, though eventFilter still
  // passes a click to OpenWebAddress.
  m_imgProgram->setToolTip(pictureLinks ? PlainToolTip(m_pictureUrl) : QString());
  m_lblProgramName->setText(info.AppName);
  m_lblVersion->setText(AboutVersionText(info));
  m_lblCopyright->setText(info.AppCopyright);
  m_homepageUrl = info.AppPublisherURL;
  m_supportUrl = info.AppSupportURL;
  refreshLinks();
  return true;
}

// A skin sets the labels' colours when the window is polished: the links follow it.
void TFormAboutDlg::refreshLinks() {
  // Guards calls from changeEvent that can arrive during construction, before the link labels
  // exist.
  if (!m_lblHomepageUrl || !m_lblSupportUrl) return;  // still being built
  setLink(m_lblHomepageUrl, m_homepageUrl);
  setLink(m_lblSupportUrl, m_supportUrl);
}

void TFormAboutDlg::showEvent(QShowEvent* event) {
  // Runs before the base showEvent so the link colours come from the palette in effect when the
  // window appears.
  refreshLinks();
  QDialog::showEvent(event);
}

void TFormAboutDlg::changeEvent(QEvent* event) {
  // Style and palette changes can alter the link and window colours that ReadableLinkColor
  // compares.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
    refreshLinks();
  QDialog::changeEvent(event);
}

bool TFormAboutDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_imgProgram && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    OpenWebAddress(m_pictureUrl);
    // Returning true consumes the release so the label does no further handling of it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowAbout(const TProgramInfo* info, QWidget* parent) {
  // Modal and on the stack: the dialog is destroyed when ShowAbout returns.
  TFormAboutDlg dlg(parent);
  if (dlg.Initialize(info)) {
    dlg.exec();
    return;
  }
  // The error box uses the program-wide caption and is parented to the caller's window.
  QMessageBox box(QMessageBox::Critical, kMessageCaption, QStringLiteral("Invalid program data."),
                  QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace talvenor
