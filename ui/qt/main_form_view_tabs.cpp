// The six tabs of the main window's view, each a column of control groups.

#include "ui/qt/main_form_view.h"
#include "platform/qt/folder_view_widget.h"
#include "ui/qt/view_builder.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace strovia::ui {

namespace {

// A row of widgets, the last one taking the free width unless `stretchLast` is false.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretchLast = true) {
  auto* layout = new QHBoxLayout;
  int i = 0;
  const int count = static_cast<int>(widgets.size());
  // The stretch test is short-circuited, so i counts only when stretchLast is true. With three
  // widgets the stretches are 0, 0, 1. With stretchLast false all three get 0.
  for (QWidget* widget : widgets) layout->addWidget(widget, stretchLast && ++i == count ? 1 : 0);
  // A trailing stretch takes the spare width, so the widgets keep their natural width and line up
  // on the left.
  if (!stretchLast) layout->addStretch(1);
  return layout;
}

// The new widget takes the layout, and with it becomes the parent of every widget in that layout.
QWidget* page(QLayout* layout) {
  auto* widget = new QWidget;
  widget->setLayout(layout);
  return widget;
}

}  // namespace

// Builds the column from top to bottom: the profile row, the source list beside the news box, the
// progress bars and animations, the totals grid, then the run options in Frame7. Last, it marks
// what stays readable while the tab is disabled.
QWidget* MainFormView::backupTab(ViewBuilder& make) {
  auto* column = new QVBoxLayout;
  QComboBox* profile = make.combo(form_.cmbProfiles);
  column->addLayout(row({ViewBuilder::text("Profile:"), profile}));

  auto* lists = new QHBoxLayout;
  QListWidget* backupList = make.list(form_.List1);
  backupList->setToolTip(QStringLiteral("The sources of the running backup"));
  // The list gets stretch 1 and the news box stretch 2, so the news box takes two thirds of the
  // row's spare width.
  lists->addWidget(backupList, 1);
  QPlainTextEdit* news = make.multiLine(form_.RtbNews1, true);
  news->setLineWrapMode(QPlainTextEdit::NoWrap);
  news->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // FlatScrollBar1 is bound to the news box's own vertical bar, not to a widget of its own. The
  // policy on the line above keeps that bar shown even when the text fits.
  binder_->bindCommon(form_.FlatScrollBar1, news->verticalScrollBar());
  lists->addWidget(news, 2);
  // The stretch of 1 gives this row all of the column's spare height.
  column->addLayout(lists, 1);
  column->addWidget(make.line(form_.txtNews, true));

  // Three progress bars and two animations, one per row of a single column.
  auto* progress = new QGridLayout;
  progress->addWidget(make.progress(form_.ProgressBar1), 0, 0);
  progress->addWidget(make.progress(form_.ProgressBar2), 1, 0);
  progress->addWidget(make.progress(form_.ProgressBar3), 2, 0);
  progress->addWidget(make.animation(form_.Animation1), 3, 0);
  progress->addWidget(make.animation(form_.Animation2), 4, 0);
  column->addLayout(progress);

  // Captions and values alternate across columns 0 to 6. Label42 at column 6 closes the first row
  // without a value.
  auto* totals = new QGridLayout;
  totals->addWidget(make.label(form_.Label43(0)), 0, 0);
  totals->addWidget(make.line(form_.txtTotalFiles, true), 0, 1);
  totals->addWidget(make.label(form_.Label44(0)), 0, 2);
  totals->addWidget(make.line(form_.txtTotalSize, true), 0, 3);
  totals->addWidget(make.label(form_.Label56), 0, 4);
  totals->addWidget(make.line(form_.txtCompSize, true), 0, 5);
  totals->addWidget(make.label(form_.Label42), 0, 6);
  totals->addWidget(ViewBuilder::text("Backup time (s):"), 1, 0);
  totals->addWidget(make.line(form_.txtBackUpTime, true), 1, 1);
  totals->addWidget(ViewBuilder::text("Remaining space (MB):"), 1, 2);
  totals->addWidget(make.line(form_.txtRemainSpace, true), 1, 3);
  // This caption is shown and hidden along with txtZipArchive.
  totals->addWidget(captionOf(form_.txtZipArchive, "Current archive:"), 2, 0);
  // Spans columns 1 to 6, so a long archive path gets the rest of the row.
  totals->addWidget(make.line(form_.txtZipArchive, true), 2, 1, 1, 6);
  totals->addWidget(make.label(form_.Label41(0)), 3, 0);
  totals->addWidget(make.line(form_.txtZipSize, true), 3, 1);
  totals->addWidget(make.label(form_.Label18), 3, 2);
  totals->addWidget(make.line(form_.txtAnzFiles, true), 3, 3);
  // Label19 spans columns 4 to 6 after the file count.
  totals->addWidget(make.label(form_.Label19), 3, 4, 1, 3);
  column->addLayout(totals);

  auto* options = new QGridLayout;
  options->addWidget(make.check(form_.chkUsingFilters), 0, 0);
  options->addWidget(ViewBuilder::text("Backup type:"), 0, 1);
  options->addWidget(make.combo(form_.cmbBackupTypes), 0, 2);
  options->addWidget(make.check(form_.chkResetArchiveBit), 1, 0);
  options->addWidget(make.check(form_.chkHiddenFolders), 1, 1, 1, 2);
  // Column 2, with the backup-type combo, takes the grid's spare width.
  options->setColumnStretch(2, 1);
  QGroupBox* runOptions = make.frame(form_.Frame7, options);
  column->addWidget(runOptions);
  QWidget* tab = page(column);
  // While a run refuses input the tab is disabled; its figures, captions, news and the profile's
  // name stay readable. The run's options in Frame7 look disabled as they are.
  ViewBuilder::readableWhenDisabled(profile);
  // Like the profile combo, the source list stays readable while the tab is disabled.
  ViewBuilder::readableWhenDisabled(backupList);
  // This search works only after page() has set the layout, because only then are the layout's
  // labels children of tab. It finds the labels from make.label, ViewBuilder::text and captionOf
  // alike.
  for (QLabel* caption : tab->findChildren<QLabel*>())
    if (!runOptions->isAncestorOf(caption)) ViewBuilder::readableWhenDisabled(caption);
  return tab;
}

// The column holds the Label1(0) caption, the profile-name row, the file-sync fields and the
// folder tree, which takes the spare height.
QWidget* MainFormView::sourcesTab(ViewBuilder& make) {
  auto* column = new QVBoxLayout;
  column->addWidget(make.label(form_.Label1(0)));
  column->addLayout(row({ViewBuilder::text("Profile name:"), make.line(form_.txtProfile)}));

  // The file-sync pair belongs to "File sync" mode only: it is shown with the mode's note Label26
  // (which the backup mode's handler shows and hides) and takes the tree's place at the top.
  auto* syncFields = new QWidget;
  syncFields->setObjectName(QStringLiteral("syncFields"));
  auto* sync = new QGridLayout(syncFields);
  sync->setContentsMargins(0, 0, 0, 0);
  sync->addWidget(ViewBuilder::text("Source folder:"), 0, 0);
  sync->addWidget(make.line(form_.txtSourceSync), 0, 1);
  sync->addWidget(make.pickerButton(form_.cmdSelectSyncSourceDirectory), 0, 2);
  sync->addWidget(ViewBuilder::text("Destination folder:"), 1, 0);
  sync->addWidget(make.line(form_.txtDestinySync), 1, 1);
  sync->addWidget(make.pickerButton(form_.cmdSelectSyncDestinyDirectory), 1, 2);
  sync->addWidget(make.check(form_.chkSyncBothDirections), 2, 1);
  sync->addWidget(make.check(form_.chkSyncSubDirs), 3, 1);
  // Label26 sits inside the sync container and spans its three columns, so it appears only while
  // the container is shown.
  sync->addWidget(make.label(form_.Label26, true), 4, 0, 1, 3);
  column->addWidget(syncFields);
  // Through the QPointer, this does nothing once the sync container has been deleted. It reads
  // Label26's visibility from the model each time.
  const auto followNote = [this, syncFields = QPointer<QWidget>(syncFields)] {
    if (syncFields) syncFields->setVisible(form_.Label26.Visible());
  };
  // Called once before the watch exists, so the container starts out matching Label26. The watch
  // below reacts only to later changes.
  followNote();
  // Only a change of Label26's visibility moves the container. Any other change of the label is
  // ignored.
  syncWatch_ = form_.Label26.watch([followNote](const controls::Change& change) {
    if (change.prop == controls::Prop::Visible) followNote();
  });

  // The tree widget gets the fldrView model in its constructor, and the binder binds it as well.
  auto* tree = new qt::FolderViewWidget(form_.fldrView);
  tree->setObjectName(QStringLiteral("fldrView"));
  // The minimum of 200 pixels keeps the tree usable when the window is small. The page scrolls
  // instead.
  tree->setMinimumHeight(200);
  binder_->bindCommon(form_.fldrView, tree);
  column->addWidget(tree, 1);
  column->addStretch(0);  // holds the sync fields at the top while the tree is hidden
  return page(column);
}

// A two-column grid of frames. General options (Frame1) and the backup mode (Frame2) sit side by
// side; the inclusion, filter and folder frames span both columns; the log and compression frames
// share the last row.
QWidget* MainFormView::optionsTab(ViewBuilder& make) {
  auto* general = new QVBoxLayout;
  for (controls::CheckBox* box : {&form_.chkErrMsgBox, &form_.chkProfileStandard, &form_.chkSound, &form_.chkWinOnTop,
                                  &form_.chkStartWithWindow, &form_.chkSystray, &form_.chkErrorLogEmail})
    general->addWidget(make.check(*box));

  auto* mode = new QVBoxLayout;
  // With stretchLast false the three mode options keep their natural width, lined up on the left.
  mode->addLayout(row({make.option(form_.optBuMode(0)), make.option(form_.optBuMode(1)), make.option(form_.optBuMode(2))},
                      false));
  auto* period = new QHBoxLayout;
  period->addWidget(ViewBuilder::text("Archive per:"));
  // i runs from 0 to 2: three archive-period options, followed by a stretch.
  for (int i = 0; i <= 2; ++i) period->addWidget(make.option(form_.optArchive(i)));
  period->addStretch(1);
  // The period row is laid out inside the pctArchive picture control, so it is shown and hidden
  // with that control.
  mode->addWidget(make.picture(form_.pctArchive, period));
  mode->addWidget(make.check(form_.chkInclSubDirStruct));
  mode->addWidget(make.label(form_.Label3, true));
  auto* syncNote = new QVBoxLayout;
  syncNote->addWidget(make.label(form_.Label22, true));
  // Label22 is laid out inside picSync in the same way.
  mode->addWidget(make.picture(form_.picSync, syncNote));

  auto* inclusions = new QVBoxLayout;
  inclusions->addWidget(make.line(form_.txtInclusions));

  auto* filter = new QGridLayout;
  filter->addWidget(make.line(form_.txtExclusions), 0, 0, 1, 2);
  filter->addWidget(make.check(form_.chkExclOldFiles), 1, 0);
  // Each date picker and the day-count box sits in column 1, beside the box that switches it on.
  filter->addWidget(make.date(form_.DTPicker1), 1, 1);
  filter->addWidget(make.check(form_.chkExclYoungFiles), 2, 0);
  filter->addWidget(make.date(form_.DTPicker2), 2, 1);
  filter->addWidget(make.check(form_.chkExclYoungDayFiles), 3, 0);
  filter->addWidget(make.line(form_.txtExclYoungDay), 3, 1);

  auto* folders = new QVBoxLayout;
  folders->addWidget(make.line(form_.txtDirExclusions));

  auto* log = new QVBoxLayout;
  log->addLayout(row({make.check(form_.chkWriteLog), make.button(form_.cmdShowBackupLog)}, false));
  log->addWidget(make.check(form_.chkShutdown));
  log->addWidget(make.check(form_.chkWinXPStyle));

  auto* compression = new QHBoxLayout;
  compression->addWidget(ViewBuilder::text("fast"));
  // The slider sits between its two end captions and takes all the spare width.
  compression->addWidget(make.slider(form_.Slider1), 1);
  compression->addWidget(ViewBuilder::text("small"));

  auto* grid = new QGridLayout;
  grid->addWidget(make.frame(form_.Frame1, general), 0, 0);
  grid->addWidget(make.frame(form_.Frame2, mode), 0, 1);
  grid->addWidget(make.frame(form_.Frame4, inclusions), 1, 0, 1, 2);
  grid->addWidget(make.frame(form_.Frame5, filter), 2, 0, 1, 2);
  grid->addWidget(make.frame(form_.Frame12, folders), 3, 0, 1, 2);
  grid->addWidget(make.frame(form_.Frame13, log), 4, 0);
  grid->addWidget(make.frame(form_.Frame6, compression), 4, 1);
  // Row 5 is empty. Its stretch takes the spare height, so the frames stay at the top.
  grid->setRowStretch(5, 1);
  return page(grid);
}

// Holds the media choices with their set-up buttons, the temp directory, and then the drive frame
// (Frame3) and the FTP frame (Frame10) one after the other.
QWidget* MainFormView::mediaTab(ViewBuilder& make) {
  auto* media = new QGridLayout;
  media->addWidget(make.check(form_.chkDrive), 0, 0);
  media->addWidget(make.button(form_.cmdSetupMedia), 0, 1);
  media->addWidget(make.check(form_.chkFTP), 1, 0);
  media->addWidget(make.button(form_.cmdSetupFTP), 1, 1);
  media->addWidget(make.check(form_.chkSendEmail), 2, 0);
  media->addWidget(make.button(form_.cmdSetupEmail), 2, 1);
  // Column 0 with the check boxes stretches, so the set-up buttons keep their natural width at the
  // right.
  media->setColumnStretch(0, 1);

  auto* column = new QVBoxLayout;
  column->addWidget(make.frame(form_.Frame9, media));
  auto* temp = new QHBoxLayout;
  temp->addWidget(ViewBuilder::text("Temp. Directory:"));
  temp->addWidget(make.line(form_.txtPathTemp), 1);
  temp->addWidget(make.pickerButton(form_.cmdSelectPathTemp));
  column->addLayout(temp);

  // The drive destination (with the CD recorder and the media panel) and the FTP server share this
  // place: the set-up buttons show one of the two frames.
  auto* destination = new QGridLayout;
  destination->addWidget(make.label(form_.Label4), 0, 0);
  auto* place = new QHBoxLayout;
  place->addWidget(make.line(form_.txtPathBackUp), 1);
  place->addWidget(make.pickerButton(form_.cmdSelectPath));
  // The path box and the device combo each take half of the spare width in this row.
  place->addWidget(make.combo(form_.cboDevices), 1);
  destination->addLayout(place, 0, 1, 1, 3);
  destination->addWidget(make.check(form_.chkUseCDRecorder), 1, 0, 1, 4);
  // The write speed is offered only while the recorder is used.
  destination->addWidget(captionOf(form_.cboWriteSpeed, "Write speed:"), 2, 0);
  destination->addWidget(make.combo(form_.cboWriteSpeed), 2, 1);
  destination->addWidget(make.check(form_.chkUseBurnProof), 2, 2, 1, 2);
  destination->addWidget(ViewBuilder::text("Spare space (KB):"), 3, 0);
  destination->addWidget(make.line(form_.txtSpareSpace), 3, 1);
  destination->addWidget(
      ViewBuilder::text("For CD-RW disks the remaining spare space (after backup) shall be > 5000 Kbyte", true), 3, 2,
      1, 2);
  // Twelve description and value pairs fill two blocks of six rows from row 4. For example, i = 7
  // gives row 4 + 7 % 6 = 5 and columns (7 / 6) * 2 = 2 and 3. i = 0 gives row 4, columns 0 and 1.
  for (int i = 0; i < 12; ++i) {
    const int line = 4 + i % 6;
    const int pair = (i / 6) * 2;
    destination->addWidget(make.label(form_.lblDesc(i)), line, pair);
    destination->addWidget(make.label(form_.lblDriveInfo(i)), line, pair + 1);
  }
  // Only the two value columns, 1 and 3, share the spare width. The caption columns stay narrow.
  destination->setColumnStretch(1, 1);
  destination->setColumnStretch(3, 1);
  column->addWidget(make.frame(form_.Frame3, destination));

  auto* ftp = new QGridLayout;
  ftp->addWidget(ViewBuilder::text("Server:"), 0, 0);
  ftp->addWidget(make.line(form_.txtFTPserver), 0, 1);
  ftp->addWidget(ViewBuilder::text("Port:"), 0, 2);
  ftp->addWidget(make.line(form_.txtFTPport), 0, 3);
  ftp->addWidget(ViewBuilder::text("User:"), 1, 0);
  ftp->addWidget(make.line(form_.txtFTPuser), 1, 1);
  ftp->addWidget(ViewBuilder::text("Password:"), 1, 2);
  ftp->addWidget(make.line(form_.txtFTPpassword), 1, 3);
  ftp->addWidget(ViewBuilder::text("Folder on the server:"), 2, 0);
  ftp->addWidget(make.line(form_.txtFTPdir), 2, 1);
  ftp->addWidget(make.check(form_.chkProxy), 2, 2);
  ftp->addWidget(make.line(form_.txtFTPProxy), 2, 3);
  ftp->addWidget(make.button(form_.cmdTestFTPconnection), 3, 0);
  // The status label spans columns 1 to 3, so a long status message has the rest of the row.
  ftp->addWidget(make.label(form_.lblFTPstatus, true), 3, 1, 1, 3);
  QListWidget* serverFiles = make.list(form_.lstServerFiles);
  serverFiles->setMinimumHeight(80);
  // The server file list spans all four columns. Its 80-pixel minimum keeps a few entries visible.
  ftp->addWidget(serverFiles, 4, 0, 1, 4);
  ftp->addWidget(ViewBuilder::text("Files to retrieve:"), 5, 0);
  ftp->addWidget(make.line(form_.txtRetrieveMask), 5, 1, 1, 2);
  ftp->addWidget(make.button(form_.cmdFTPretrieve), 5, 3);
  ftp->addWidget(ViewBuilder::text("Retrieve into:"), 6, 0);
  ftp->addWidget(make.line(form_.txtFTPrestoreDir), 6, 1, 1, 2);
  ftp->addWidget(make.pickerButton(form_.cmdSelectPathFTPrestore), 6, 3);
  ftp->setColumnStretch(1, 1);
  ftp->setColumnStretch(3, 1);
  column->addWidget(make.frame(form_.Frame10, ftp));
  // The stretch after both frames keeps them at the top of the page.
  column->addStretch(1);
  return page(column);
}

// ZIP limits and options (Frame8) come first, then the special backups (Frame14), with the stretch
// after them.
QWidget* MainFormView::zipOptionsTab(ViewBuilder& make) {
  auto* zip = new QGridLayout;
  zip->addWidget(ViewBuilder::text("Max. number of files in one ZIP archive :"), 0, 0);
  zip->addWidget(make.line(form_.txtMaxFiles), 0, 1);
  zip->addWidget(ViewBuilder::text("Maximum  ZIP archive size in MByte:"), 1, 0);
  zip->addWidget(make.line(form_.txtMaxZIPsize), 1, 1);
  zip->addWidget(make.check(form_.chkSplit), 2, 0, 1, 2);
  zip->addWidget(make.check(form_.chkAppendArchive), 3, 0, 1, 2);
  zip->addWidget(make.check(form_.chkDeleteArchive), 4, 0);
  zip->addWidget(make.line(form_.txtDeleteArchive), 4, 1);
  zip->addWidget(make.check(form_.chkEncrypt), 5, 0);
  zip->addWidget(make.line(form_.txtEncryptPassword), 5, 1);
  zip->addWidget(make.check(form_.chkRemeberPassword), 6, 0, 1, 2);
  zip->addWidget(make.check(form_.chkOverwriteFile), 7, 0, 1, 2);
  zip->setColumnStretch(1, 1);

  auto* special = new QGridLayout;
  // The registry box and its two format options keep their natural width and span all three
  // columns.
  special->addLayout(row({make.check(form_.chkInclRegistry), make.option(form_.optRegistryREG),
                          make.option(form_.optRegistryTXT)},
                         false),
                     0, 0, 1, 3);
  special->addWidget(make.check(form_.chkInclOutlookE), 1, 0, 1, 3);
  special->addWidget(make.check(form_.chkInclOutlook), 2, 0);
  special->addWidget(make.line(form_.txtOutlookPath), 2, 1);
  special->addWidget(make.pickerButton(form_.cmdOutlookPath), 2, 2);
  special->addWidget(make.check(form_.chkSystemStateData), 3, 0, 1, 3);
  // The user-defined list spans columns 0 and 1. Its add and remove buttons are stacked in column
  // 2.
  QListWidget* files = make.list(form_.lstUserDefinedSpecialFiles);
  files->setMinimumHeight(80);
  special->addWidget(files, 4, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(make.button(form_.cmdAddSpecialFile));
  buttons->addWidget(make.button(form_.cmdRemoveSpecialFile));
  buttons->addStretch(1);
  special->addLayout(buttons, 4, 2);
  special->setColumnStretch(1, 1);

  auto* column = new QVBoxLayout;
  column->addWidget(make.frame(form_.Frame8, zip));
  column->addWidget(make.frame(form_.Frame14, special));
  column->addStretch(1);
  return page(column);
}

// The tab holds an inner tab widget: page 0 lists the scheduled tasks, page 1 holds the programs
// run before and after the backup and the shutdown program's button.
QWidget* MainFormView::scheduleTab(ViewBuilder& make) {
  // Inner tab 0: the scheduled tasks.
  auto* tasks = new QGridLayout;
  // The task list spans two columns beside its button column. Row 0's stretch gives it the page's
  // spare height.
  tasks->addWidget(make.list(form_.lstTasks), 0, 0, 1, 2);
  auto* taskButtons = new QVBoxLayout;
  for (controls::CommandButton* button : {&form_.cmdNew, &form_.cmdProps, &form_.cdmDelete, &form_.cmdRun})
    taskButtons->addWidget(make.button(*button));
  taskButtons->addStretch(1);
  tasks->addLayout(taskButtons, 0, 2);
  // Five caption and info pairs take rows 1 to 5. Each info label spans columns 1 and 2, and the
  // argument line below takes row 6.
  for (int i = 0; i < 5; ++i) {
    tasks->addWidget(make.label(form_.lbLabels(i)), 1 + i, 0);
    tasks->addWidget(make.label(form_.lblInfo(i), true), 1 + i, 1, 1, 2);
  }
  tasks->addWidget(ViewBuilder::text("Program command arguments :  /run   /dir:DESTINATION   /profile:PROFILENAME"), 6,
                   0, 1, 3);
  tasks->setColumnStretch(1, 1);
  tasks->setRowStretch(0, 1);

  // Inner tab 1: the programs run before and after the backup, and the shutdown program.
  auto* programs = new QGridLayout;
  // The seconds box follows the "Wait" option it belongs to: last in the row before the backup,
  // first in the row after it (the options keep their indexes and keys).
  auto addProgram = [&](int top, controls::CheckBox& run, controls::TextBox& path, controls::CommandButton& pick,
                        controls::TextBox& parameters, controls::OptionButtonArray& wait, int waitSeconds,
                        controls::TextBox& seconds) {
    // Each program block takes four rows from top: the run box, the program path, the parameters
    // and the wait options. That is why the second call starts at 4.
    programs->addWidget(make.check(run), top, 0, 1, 3);
    programs->addWidget(ViewBuilder::text("Program:"), top + 1, 0);
    programs->addWidget(make.line(path), top + 1, 1);
    programs->addWidget(make.pickerButton(pick), top + 1, 2);
    programs->addWidget(ViewBuilder::text("Parameters:"), top + 2, 0);
    programs->addWidget(make.line(parameters), top + 2, 1, 1, 2);
    auto* waits = new QHBoxLayout;
    QLineEdit* secondsBox = make.line(seconds);
    secondsBox->setObjectName(QString::fromStdString(seconds.displayName()));
    // Wide enough for six digits plus 16 pixels, so the box does not stretch across the row.
    secondsBox->setMaximumWidth(secondsBox->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    // The options are added in the order of wait.indexes(). The seconds box and its caption go
    // right after the option whose index equals waitSeconds. If no index matches, neither is
    // added.
    for (int index : wait.indexes()) {
      QWidget* option = make.option(wait(index));
      option->setObjectName(QString::fromStdString(wait(index).displayName()));
      waits->addWidget(option);
      if (index == waitSeconds) {
        waits->addWidget(secondsBox);
        waits->addWidget(ViewBuilder::text("seconds"));
      }
    }
    waits->addStretch(1);
    programs->addLayout(waits, top + 3, 1, 1, 2);
  };
  // The block before the backup fills rows 0 to 3. Its seconds box follows option 2.
  addProgram(0, form_.chkRunBefore, form_.txtPathBefore, form_.cmdSelectPathBefore, form_.txtCommandlineBefore,
             form_.optWaitBefore, 2, form_.txtWaitSecondsBefore);
  // The block after the backup fills rows 4 to 7. Its seconds box follows option 3.
  addProgram(4, form_.chkRunAfter, form_.txtPathAfter, form_.cmdSelectPathAfter, form_.txtCommandlineAfter,
             form_.optWaitAfter, 3, form_.txtWaitSecondsAfter);
  programs->setColumnStretch(1, 1);

  auto* shutdown = new QVBoxLayout;
  shutdown->addWidget(ViewBuilder::text(
      "The shutdown program Haltwell can start this program with the current profile before it shuts the computer down.",
      true));
  // A single button in a row with stretchLast false keeps its natural width at the left.
  shutdown->addLayout(row({make.button(form_.cmdConfigAS)}, false));

  auto* external = new QVBoxLayout;
  external->addWidget(make.frame(form_.Frame15, programs));
  external->addWidget(make.frame(form_.Frame11, shutdown));
  external->addStretch(1);

  auto* inner = new QTabWidget;
  // Both inner pages get empty titles here. Page 0 holds the tasks and page 1 the external
  // programs.
  inner->addTab(page(tasks), QString());
  inner->addTab(page(external), QString());
  binder_->bind(form_.SSTab2, inner);

  // The inner tab widget is wrapped in a column of its own, so this tab is a page like the other
  // five.
  auto* column = new QVBoxLayout;
  column->addWidget(inner);
  return page(column);
}

}  // namespace strovia::ui
