#include "mainform.h"

#include "aboutdlg.h"
#include "application.h"
#include "auxaudio.h"
#include "errorguard.h"
#include "folders.h"
#include "fonts.h"
#include "fullscreenvideo.h"
#include "nativepath.h"
#include "pixels.h"
#include "playerlogic.h"
#include "telvoresources.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include <QMouseEvent>
#include <QShortcut>

#include <stdexcept>

namespace Main {

bool PlayingVideo = false;
bool PlayingMidi = false;
bool AutoPlaying = false;
QPixmap* MirelBitmap = nullptr;

} // namespace Main

using namespace Main;

namespace {

const QString kTimeReset = QStringLiteral("0:00 to go");
const QString kFolderKey = QStringLiteral("place/folder");
const QString kKnobKey = QStringLiteral("place/knob");

void setLabelFont(QWidget* widget, const char* face, int height, QColor color) {
    widget->setFont(fonts::layoutFont(face, height, fonts::Bold));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Timer = new QTimer(this);
    Timer->setInterval(500);
    AboutDlg = new TAboutBoxDlg(this);
    AboutDlg->ProductName = "Dunmere Telvo Player";
    AboutDlg->Version = "Version 1.1";
    AboutDlg->Copyright = QString::fromUtf8("Copyright \u00a9 Dunmere Software");
    AboutDlg->Comments = "Produced by Dunmere for the Dunmere shareware CD-ROM";
    SetUpControls();
    ConnectHandlers();
    FormCreate(this);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    delete m_fullScreen;
    FormDestroy(this);
}

void TForm1::SetUpControls() {
    // The layout's client area, with the window's outer corner first shown at (252, 103);
    // the border cannot resize it.
    setFixedSize(501, 403);
    move(252, 103);
    setAcceptDrops(true);
    setFont(fonts::layoutFont("System", 13));
    qApp->installEventFilter(this);

    FileBox->setItemHeight(16);
    FileBox->setMask(kMediaMask);
    FileBox->setMultiSelect(true);
    DirBox->setItemHeight(16);
    DirBox->setFileList(FileBox);
    DriveBox->setDirList(DirBox);
    setLabelFont(DriveBox, "System", 13, Qt::black);

    Player->setAutoEnable(true);
    Player->setAutoOpen(false);
    Player->setAutoRewind(true);
    Player->setShareable(false);

    ViewPanel->setBevelOuter(TPanel::bvRaised);
    MirelPanel->setBevelOuter(TPanel::bvRaised);
    MarquePanel->setBevelOuter(TPanel::bvLowered);
    for (TPanel* panel : {GaugePanel, KnobPanel, LabelPanel, NamePanel})
        panel->setBevelWidth(2);

    Marque->SetBackColor(marque::clBlack);
    Marque->SetCaption("Dunmere - The number ONE shareware CDROM!");
    Marque->SetBallColor(marque::clBlue);
    Marque->SetBallSize(10);
    Marque->SetBallType(KVMarque::Transparent);
    Marque->SetBallCount(4);
    Marque->SetBallSpeed(4);
    Marque->SetTextSpeed(3);
    Marque->setFont(fonts::layoutFont("Futura", 21, fonts::Bold | fonts::Italic));
    Marque->SetFontColor(marque::clBlue);

    Gauge->setKind(TGauge::gkHorizontalBar);
    Gauge->setForeColor(Qt::blue);
    Gauge->setBackColor(Qt::white);
    Gauge->setMinValue(0);
    Gauge->setMaxValue(100);
    Gauge->setProgress(0);
    Gauge->setShowText(true);

    VolKnob->SetMin(1);
    VolKnob->SetMax(10);
    VolKnob->SetPosition(7);
    setLabelFont(VolSetting, "Arial", 12, Qt::black);
    setLabelFont(TimeLabel, "Arial", 12, Qt::black);
    TimeLabel->adjustSize();
    setLabelFont(NamePanel, "Arial", 13, Qt::magenta);

    CloseBtn->setKind(TBitBtn::bkClose);
    HelpBtn->setKind(TBitBtn::bkHelp);
    AutoBtn->setKind(TBitBtn::bkRetry);
    AutoBtn->setText("Auto");
    AboutBtn->setKind(TBitBtn::bkCustom);
    AboutBtn->setGlyph(resources::LoadBitmap("ABOUTBULB"));
    AboutBtn->setNumGlyphs(2);
}

void TForm1::ConnectHandlers() {
    connect(DriveBox, &TDriveComboBox::Change, this, guarded([this] { DriveBoxChange(DriveBox); }));
    connect(DirBox, &TDirectoryListBox::Change, this, guarded([this] { DirBoxChange(DirBox); }));
    connect(FileBox, &TFileListBox::Click, this, guarded([this] { FileBoxClick(FileBox); }));
    connect(FileBox, &QAbstractItemView::doubleClicked, this,
            guarded([this] { playFocusedFile(); }));
    // An error in the window's steps abandons the press: the button's own action does not
    // follow.
    connect(Player, &TMediaPlayer::OnClick, this,
            guarded([this](QObject* Sender, TMPBtnType Button, bool& DoDefault) {
                try {
                    PlayerClick(Sender, Button, DoDefault);
                } catch (...) {
                    DoDefault = false;
                    throw;
                }
            }),
            Qt::DirectConnection);
    connect(Player, &TMediaPlayer::OnNotify, this, guarded(this, &TForm1::PlayerNotify));
    connect(Timer, &QTimer::timeout, this, guarded([this] { TimerTimer(Timer); }));
    connect(AutoBtn, &TBitBtn::Click, this, guarded([this] { AutoBtnClick(AutoBtn); }));
    connect(HelpBtn, &TBitBtn::Click, this, guarded([this] { HelpBtnClick(HelpBtn); }));
    connect(CloseBtn, &TBitBtn::Click, this, guarded([this] { CloseBtnClick(CloseBtn); }));
    connect(AboutBtn, &TBitBtn::Click, this, guarded([this] { AboutBtnClick(AboutBtn); }));
    connect(VolKnob, &TRangeControl::OnChange, this, guarded(this, &TForm1::VolKnobChange));
    connect(new QShortcut(Qt::Key_F11, this), &QShortcut::activated, this,
            [this] { toggleFullScreen(); });
    connect(Gauge, &TGauge::valuePicked, this, guarded([this](qint32 ms) { seekPlay(ms); }));
}

void TForm1::FormCreate(QObject*) {
    PlayList.clear();
    // The mascot lives until the program ends, like the play list.
    if (!MirelBitmap)
        MirelBitmap = new QPixmap;
    *MirelBitmap = resources::LoadBitmap("BESTMIREL");
    // Enlarged by whole factors for screens of more than one device pixel per pixel.
    MirelImage->setPixmap(pixels::forScreens(*MirelBitmap));
    Marque->SetActive(true);
    // The outputs start at the knob's level, and the label says which it is, so that the
    // first turn of the knob goes the way it points.
    VolSetting->setText("Vol = " + QString::number(VolKnob->Position()));
    for (const unsigned device : {aux::kWaveDevice, aux::kMidiDevice})
        aux::auxSetVolume(device, knobVolume(VolKnob->Position()));
}

void TForm1::FormDestroy(QObject*) {}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == ViewPanel &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggleFullScreen();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key press travels from the focused control up to its parents; preview it once,
    // at the control it was sent to first.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (watched != target || target->window() != this)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    int key = keyEvent->key();
    guarded([&] { FormKeyDown(this, key, keyEvent->modifiers()); })();
    // Enter of the keypad comes with the keypad modifier.
    if (target == FileBox && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        guarded([this] { playFocusedFile(); })();
        return true;
    }
    return false;
}

void TForm1::FormKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F1 && Application())
        Application()->HelpContext(0);
}

void TForm1::HelpBtnClick(QObject*) {
    if (Application())
        Application()->HelpContext(0);
}

void TForm1::CloseBtnClick(QObject*) {
    close();
}

void TForm1::ShowIdleDisplay(bool Visible) {
    // The video gives way: so does its full-screen window.
    if (Visible) {
        leaveFullScreen();
        ViewPanel->repaint();
    }
    MarquePanel->setVisible(Visible);
    Marque->setVisible(Visible);
    Marque->SetActive(Visible);
    MirelPanel->setVisible(Visible);
    MirelImage->setVisible(Visible);
}

void TForm1::DriveBoxChange(QObject*) {
    DirBox->setDrive(DriveBox->Drive());
    FileBox->ApplyFilePath(DirBox->Directory());
}

void TForm1::DirBoxChange(QObject*) {
    AutoBtn->setEnabled(false);
    FileBox->ApplyFilePath(DirBox->Directory());
}

void TForm1::FileBoxClick(QObject*) {
    Player->setFileName(FileBox->FileName());
    // Opening closes the device: nothing is playing any more. A still frame that Step left
    // shown goes too, and with no timer running to bring the idle display back, it comes back
    // here.
    NamePanel->setCaption(QString());
    if (IdleDisplayHidden() && !Timer->isActive())
        ShowIdleDisplay(true);
    Player->Open();
    ShowVideoInViewPanel();
    AutoBtn->setEnabled(FileBox->SelCount() > 1);
}

void TForm1::ShowVideoInViewPanel() {
    delete m_fullScreen;
    Player->setDisplay(ViewPanel);
    Player->setDisplayRect(QRect(2, 2, ViewPanel->width() - 4, ViewPanel->height() - 4));
}

void TForm1::toggleFullScreen() {
    if (m_fullScreen) {
        leaveFullScreen();
        return;
    }
    const media::Mode mode = Player->Mode();
    if (!Player->videoDisplay() || (mode != media::Mode::Play && mode != media::Mode::Pause))
        return;
    m_fullScreen = new FullScreenVideo(screen());
    // Leaving is asked for from the full-screen window's own events: it goes once they are
    // done.
    connect(m_fullScreen, &FullScreenVideo::leaveRequested, this, &TForm1::leaveFullScreen,
            Qt::QueuedConnection);
    connect(m_fullScreen, &FullScreenVideo::resized, this,
            [this] { Player->setDisplayRect(m_fullScreen->rect()); });
    Player->setDisplay(m_fullScreen);
    Player->setDisplayRect(m_fullScreen->rect());
    m_fullScreen->showFullScreen();
    m_fullScreen->activateWindow();
}

void TForm1::leaveFullScreen() {
    if (!m_fullScreen)
        return;
    ShowVideoInViewPanel();
    activateWindow();
}

bool TForm1::IdleDisplayHidden() const {
    return MarquePanel->isHidden();
}

// The gauge and the label as at rest; the timer's next tick finishes the reset.
void TForm1::ResetProgressDisplay() {
    Gauge->setProgress(0);
    TimeLabel->setText(kTimeReset);
    TimeLabel->adjustSize();
    ViewPanel->repaint();
}

void TForm1::EnableTimer() {
    // Turning the timer on while it runs keeps its period.
    if (!Timer->isActive())
        Timer->start();
}

void TForm1::PlayerClick(QObject*, TMPBtnType Button, bool&) {
    if (Button == btPlay) {
        Player->setNotify(true);
        Player->setTimeFormat(tfMilliseconds);
        Gauge->setMaxValue(Player->Length());
        Gauge->setShowText(true);
        EnableTimer();
        // A video by its name, and by the device: an AVI of sound alone keeps the idle display.
        PlayingVideo = isVideoFile(Player->fileName()) && Player->device()->hasVideo();
        PlayingMidi = isMidiFile(Player->fileName());
        if (PlayingVideo)
            ShowIdleDisplay(false);
        else if (IdleDisplayHidden())
            ShowIdleDisplay(true); // no video takes the place of the one before
        NamePanel->setCaption(playingText(Player->fileName()));
    } else if (Button == btStop) {
        AutoPlaying = false;
        ResetProgressDisplay();
        NamePanel->setCaption(QString());
        if (PlayingVideo)
            ShowIdleDisplay(true);
    } else if ((Button == btStep || Button == btBack) && Player->device()->hasVideo()) {
        // The frame moved to is seen: the idle display gives way as for a play, and comes
        // back as after one.
        PlayingVideo = true;
        if (!IdleDisplayHidden())
            ShowIdleDisplay(false);
    }
}

void TForm1::TimerTimer(QObject*) {
    // A device that is not open (a failed open closed it) ends the play display like a
    // stopped one, instead of failing on every tick.
    const bool open = Player->device()->isOpen();
    if (open && Player->Mode() == media::Mode::Pause)
        return;
    if (open) {
        Gauge->setProgress(Player->Position());
        TimeLabel->setText(FormatMinSec(Player->Length() - Player->Position()) + " to go");
        TimeLabel->adjustSize();
        showTimeTip();
    }
    if (!open || Player->Mode() == media::Mode::Stop) {
        Timer->stop();
        if (PlayingVideo)
            ShowIdleDisplay(true);
        NamePanel->setCaption(QString());
        TimeLabel->setText(kTimeReset);
        TimeLabel->adjustSize();
        TimeLabel->setToolTip(QString());
        Gauge->setProgress(0);
        Gauge->setShowText(false);
    }
}

void TForm1::showTimeTip() {
    TimeLabel->setToolTip(elapsedOfTotal(Player->Position(), Player->Length()));
}

void TForm1::seekPlay(qint64 ms) {
    const media::Mode mode = Player->Mode();
    if (mode != media::Mode::Play && mode != media::Mode::Pause)
        return;
    Player->Seek(ms);
    // A paused play gets no ticks: the gauge and the label show the new place now.
    Gauge->setProgress(qint32(Player->Position()));
    TimeLabel->setText(FormatMinSec(Player->Length() - Player->Position()) + " to go");
    TimeLabel->adjustSize();
    showTimeTip();
}

QString TForm1::FormatMinSec(qint32 Milliseconds) const {
    return Main::formatMinSec(Milliseconds);
}

void TForm1::AutoBtnClick(QObject*) {
    if (FileBox->SelCount() < 2) {
        QMessageBox::information(this, "Information", "Only 1 file selected");
        return;
    }
    PlayList.clear();
    for (int i = 0; i < FileBox->count(); ++i) {
        if (FileBox->Selected(i))
            PlayList.append(AddBackslash(FileBox->Directory()) + FileBox->Item(i));
    }
    EnableTimer();
    AutoPlaying = true;
    PlayIndex = 0;
    // The user asked for it: the first entry starts now, whatever the last notice was.
    StartNextEntry();
}

void TForm1::PlayerNotify(QObject*) {
    // A play that failed says why in the error box; it does not move a sequence on.
    if (Player->notifyValue() == media::NotifyResult::Failure &&
        !Player->device()->lastError().isEmpty())
        throw media::MediaError(Player->device()->lastError());
    if (!AutoPlaying || Player->notifyValue() != media::NotifyResult::Successful)
        return;
    StartNextEntry();
}

void TForm1::StartNextEntry() {
    EnableTimer();
    const QString Name = PlayList.at(PlayIndex);
    Player->setFileName(Name);
    Player->Open();
    Player->setTimeFormat(tfMilliseconds);
    Gauge->setProgress(0);
    Gauge->setMaxValue(Player->Length());
    Gauge->setShowText(true);
    PlayingVideo = isVideoFile(Name) && Player->device()->hasVideo();
    // The knob addresses the device that is sounding, for every entry.
    PlayingMidi = isMidiFile(Name);
    if (PlayingVideo) {
        ShowIdleDisplay(false);
        ShowVideoInViewPanel();
    } else if (IdleDisplayHidden()) {
        ShowIdleDisplay(true);
    }
    NamePanel->setCaption(playingText(Name));
    Player->setNotify(true);
    Player->Play();
    // The entry plays as if Play had been pressed: Pause and Stop work on it.
    Player->applyAutoEnable(MediaButtonEvent::pressed(btPlay));
    ++PlayIndex;
    if (PlayIndex > PlayList.size() - 1) {
        // The last entry plays on to its end with the sequence over; its name stays, and a
        // video's picture stays until the timer finds it ended.
        AutoPlaying = false;
        ResetProgressDisplay();
    }
    emit playStarted();
}

void TForm1::VolKnobChange(QObject*) {
    VolSetting->setText("Vol = " + QString::number(VolKnob->Position()));
    ApplyVolume(VolKnob->Position());
}

void TForm1::ApplyVolume(int Position) {
    aux::auxSetVolume(PlayingMidi ? aux::kMidiDevice : aux::kWaveDevice, knobVolume(Position));
}

void TForm1::AboutBtnClick(QObject*) {
    AboutDlg->Execute();
    show();
    raise();
    activateWindow();
}

// Enter or a double-click on a file: what a click and Play would do.
void TForm1::playFocusedFile() {
    const QString file = FileBox->FileName();
    if (file.isEmpty())
        return;
    if (Player->fileName() != file || !Player->device()->isOpen())
        FileBoxClick(FileBox);
    pressPlay();
}

// Play as the button does: the window's steps, then the bar's own action.
void TForm1::pressPlay() {
    bool DoDefault = true;
    PlayerClick(Player, btPlay, DoDefault);
    Player->Play();
    if (Player->error() == 0)
        Player->applyAutoEnable(MediaButtonEvent::pressed(btPlay));
    emit playStarted();
}

void TForm1::openPaths(const QStringList& paths) {
    QStringList found;
    QString problem;
    const auto report = [&problem](const QString& path, const QString& why) {
        if (problem.isEmpty())
            problem = controls::shownName(path) + why;
    };
    for (const QString& path : paths) {
        if (pathKind(path) != PathKind::Missing)
            found << path;
        else
            report(path, " cannot be found");
    }
    if (!found.isEmpty() && pathKind(found.first()) == PathKind::Folder) {
        DirBox->setDirectory(found.first());
    } else if (!found.isEmpty()) {
        // The files of the first one's folder that the file list would show; the lists
        // move only when there is one.
        const QString folder = parentFolder(found.first());
        const controls::FileMask mask(FileBox->Mask());
        QStringList names;
        for (const QString& path : found) {
            if (parentFolder(path) != folder || pathKind(path) != PathKind::File)
                continue;
            const QString name = path.mid(folder.size() == 1 ? 1 : folder.size() + 1);
            if (mask.matches(paths::toNative(name)))
                names << name;
            else
                report(path, " cannot be played: the player plays AVI, WAV and MIDI files");
        }
        if (!names.isEmpty())
            selectAndPlay(folder, names);
    }
    if (!problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
}

void TForm1::selectAndPlay(const QString& folder, const QStringList& names) {
    DirBox->setDirectory(folder);
    // The focus goes to the first file given. A folder shown already keeps its list, and
    // its selection, which the given files replace.
    int focus = -1;
    qsizetype focusGiven = names.size();
    for (int i = 0; i < FileBox->count(); ++i) {
        const qsizetype given = names.indexOf(FileBox->Item(i));
        FileBox->setSelected(i, given >= 0);
        if (given < 0)
            continue;
        if (given < focusGiven) {
            focus = i;
            focusGiven = given;
        }
    }
    if (focus < 0)
        return;
    FileBox->setItemIndex(focus);
    FileBox->scrollToItem(FileBox->item(focus));
    AutoBtn->setEnabled(FileBox->SelCount() > 1);
    if (FileBox->SelCount() > 1) {
        AutoBtnClick(AutoBtn);
    } else {
        FileBoxClick(FileBox);
        pressPlay();
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    QStringList dropped;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            dropped << controls::cleanFolder(
                paths::fromNative(QFile::encodeName(url.toLocalFile())));
    }
    if (dropped.isEmpty())
        return;
    event->acceptProposedAction();
    guarded([&] { openPaths(dropped); })();
}

void TForm1::rememberPlaceIn(QSettings* settings) {
    m_place = settings;
    if (!settings)
        return;
    const QString folder = settings->value(kFolderKey).toString();
    if (folder.startsWith(QLatin1Char('/')) && pathKind(folder) == PathKind::Folder) {
        // A folder that cannot be read leaves the start folder, as a gone one does.
        try {
            DirBox->setDirectory(folder);
        } catch (const std::exception&) {
        }
    }
    bool ok = false;
    const int knob = settings->value(kKnobKey).toInt(&ok);
    if (ok && knob >= VolKnob->Min() && knob <= VolKnob->Max() && knob != VolKnob->Position()) {
        VolKnob->SetPosition(knob);
        for (const unsigned device : {aux::kWaveDevice, aux::kMidiDevice})
            aux::auxSetVolume(device, knobVolume(knob));
    }
    connect(DirBox, &TDirectoryListBox::Change, this, &TForm1::savePlace);
    connect(VolKnob, &TRangeControl::OnChange, this, &TForm1::savePlace);
}

// A settings file that cannot be written (a read-only folder) is left as it is.
void TForm1::savePlace() {
    if (!m_place)
        return;
    m_place->setValue(kFolderKey, DirBox->Directory());
    m_place->setValue(kKnobKey, VolKnob->Position());
    m_place->sync();
}
