/*
 * Builds the about window's widgets: a logo and three text lines at the top, two link-styled
 * labels, and two drawn buttons, each a frame with a centred caption label. Every widget starts
 * empty here. The constructor pairs each one with the frmAbout control of the same role through a
 * qt::Binder. The binder is created only after all the widgets exist, and the view owns it.
 */
#include "ui/qt/about_view.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QLabel>
#include <QVBoxLayout>

namespace strovia::ui {
namespace {

// A drawn button: the face (a frame) with its caption centred on it.
QFrame* buttonFace(QWidget* parent, QLabel*& caption) {
  // The caption is handed back through the reference parameter, so the caller gets both the face
  // and its caption. The caption is a child of the face, so Qt deletes it along with the face.
  auto* face = new QFrame(parent);
  face->setFrameShape(QFrame::StyledPanel);
  face->setStyleSheet("QFrame { background: #3a4a7a; border-radius: 4px; }");
  face->setMinimumSize(110, 28);
  auto* layout = new QHBoxLayout(face);
  layout->setContentsMargins(6, 2, 6, 2);
  caption = new QLabel(face);
  caption->setAlignment(Qt::AlignCenter);
  caption->setCursor(Qt::PointingHandCursor);
  layout->addWidget(caption);
  return face;
}

// Only the look of a link: a pointing cursor and an underlined colour. No click handling is
// attached here.
QLabel* linkLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet("color: #1c3f7a; text-decoration: underline;");
  return label;
}

}  // namespace

// With Qt::Dialog the view is a window of its own even when it has a parent. Application modality
// blocks input to every other window while it is shown.
AboutView::AboutView(frmAbout& form, QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setObjectName("frmAbout");
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);

  auto* top = new QHBoxLayout;
  auto* logo = new QLabel(this);
  logo->setText("Strovia");
  logo->setFont(QFont(font().family(), 16, QFont::Bold));
  logo->setCursor(Qt::PointingHandCursor);
  top->addWidget(logo);
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(this);
  title->setFont(QFont(font().family(), 13, QFont::Bold));
  auto* version = new QLabel(this);
  auto* platforms = new QLabel(this);
  texts->addWidget(title);
  texts->addWidget(version);
  texts->addWidget(platforms);
  top->addLayout(texts, 1);
  layout->addLayout(top);

  auto* links = new QHBoxLayout;
  QLabel* suite = linkLabel(this);
  QLabel* member = linkLabel(this);
  // member (Label3) is added before suite (Label2), so Label3 sits on the left.
  links->addWidget(member);
  links->addWidget(suite);
  links->addStretch();
  layout->addLayout(links);

  auto* buttons = new QHBoxLayout;
  QLabel* okCaption = nullptr;
  QLabel* sysInfoCaption = nullptr;
  // The system-information face goes left of the stretch and OK goes right of it, so OK ends up at
  // the window's right edge.
  QFrame* sysInfoFace = buttonFace(this, sysInfoCaption);
  QFrame* okFace = buttonFace(this, okCaption);
  buttons->addWidget(sysInfoFace);
  buttons->addStretch();
  buttons->addWidget(okFace);
  layout->addLayout(buttons);

  binder_ = std::make_unique<qt::Binder>(form, this);
  // Escape closes the window as its close box does.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  qt::Binder& b = *binder_;
  b.bind(form.lblTitle, title);
  b.bind(form.lblVersion, version);
  b.bind(form.Label1, platforms);
  b.bind(form.Label2, suite);
  b.bind(form.Label3, member);
  b.bind(form.Image1, logo);
  b.bind(form.imgOk, okFace);
  b.bind(form.lblOk, okCaption);
  b.bind(form.ImgSysInfo, sysInfoFace);
  b.bind(form.lblSysInfo, sysInfoCaption);
}

// binder_ is a member, so it is destroyed before the QWidget base deletes the child widgets it
// refers to.
AboutView::~AboutView() = default;

}  // namespace strovia::ui
