#include "PlayerWindow.h"

#include "IAnimatedButton.h"
#include "IApplication.h"
#include "ICheckBox.h"
#include "IColor.h"
#include "IException.h"
#include "IFont.h"
#include "IGraphicPushButton.h"
#include "IMMAudioCD.h"
#include "IProfile.h"
#include "IPushButton.h"
#include "ISlider.h"
#include "PlayerIds.h"
#include "PlayerObserver.h"
#include "PlayerWindowHandlers.h"
#include "ProgramTable.h"
#include "ScanButtonMouseHandler.h"
#include "TimeText.h"
#include "TitlesDialog.h"
#include "VolumeKnob.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

constexpr const char* kTitlesProfileName = "VORML._QZ";

constexpr std::uint32_t kDefaultScanStartMs = 5000;
constexpr std::uint32_t kDefaultScanEndMs = 10000;
constexpr unsigned long kScanAnimationMs = 300;
constexpr unsigned long kInitialTicks = 40;
constexpr unsigned long kTickLength = 5;
// Display lines of at least this many characters of their font.
constexpr unsigned long kDisplayLineLimit = 35;
// From this many entries on only every second tick is labelled, or the labels would run together.
constexpr std::uint32_t kLabelEverySecondTickFrom = 18;

constexpr IColor kPaleGray(204, 204, 204);
constexpr IColor kDisplayBackground(0, 0, 0);
constexpr IColor kDiscTitleColor(255, 0, 0);
constexpr IColor kTrackTitleColor(151, 247, 0);
constexpr IColor kInfoColor(255, 255, 0);

const IString kBlank(" ");

// The buttons that show only a picture draw no text; the text is their name
// for a screen reader.
const IString kScanBackwardName("Scan backward");
const IString kScanForwardName("Scan forward");
const IString kPauseName("Pause");
const IString kPlayName("Play");
const IString kStopName("Stop");
const IString kEjectName("Eject");
const IString kCloseName("Close");
const IString kNoDiscMessage("Insert an Audio CD");

IFrameWindow::Style playerFrameStyle()
{
    return (IFrameWindow::defaultStyle() & ~IFrameWindow::maximizeButton) | IFrameWindow::minimizedIcon;
}

// Makes a control that its window deletes, as the controls of the main window are.
template <class T, class... Args> T* selfDeleting(Args&&... args)
{
    auto* control = new T(std::forward<Args>(args)...);
    control->setDeleteOnDestroy();
    return control;
}

} // namespace

PlayerWindow::PlayerWindow(unsigned long windowId)
    // 1. The frame, hidden until the end.
    : IFrameWindow(IString(), IResourceId(windowId), playerFrameStyle()),
      // 2. The grid that becomes the client.
      clientCanvas(windowId, this, this),
      // 3. The music-scan segment.
      startTimeInTrack(kDefaultScanStartMs), endTimeInTrack(kDefaultScanEndMs),
      // 4. The title; 5 follows from the members' own starting values.
      title(this, IResourceId(productTitleString)),
      // 6. The display lines.
      discTitleLine(discTitleLineId, &clientCanvas, &clientCanvas),
      trackTitleLine(trackTitleLineId, &clientCanvas, &clientCanvas),
      trackInfoLine(trackInfoLineId, &clientCanvas, &clientCanvas),
      timeInfoLine(timeInfoLineId, &clientCanvas, &clientCanvas),
      // 7. The keys.
      accelerator(IResourceId(playerAccelerators), this),
      // 8. The two set canvases.
      trackSliderCanvas(trackSliderCanvasId, &clientCanvas, &clientCanvas),
      optionsCanvas(optionsCanvasId, &clientCanvas, &clientCanvas)
{
    // 9. No titles dialog and no handlers yet (the members start so).
    // 10. The animated buttons' bitmap sets come from the program's resources.
    IApplication::current().setResourceLibrary();
    // 11, 12. The device opens at once; a failed open ends the construction here.
    titlesProfile = std::make_unique<IProfile>(kTitlesProfileName);
    cdDevice = std::make_unique<IMMAudioCD>(*titlesProfile, true, 0, true);
    // 13.
    createTransportButtons();
    // 14 to 16.
    createOptions();
    // 17, 18.
    volumeKnob = std::make_unique<VolumeKnob>(volumeKnobId, &clientCanvas, *this);
    programTable = std::make_unique<ProgramTable>(*cdDevice);
    // 19 to 21.
    layOut();
    styleDisplayLines();
    addTitleBarButtons();
    createTrackSlider();
    // 22 to 24.
    attachHandlers();
    // 25.
    if (cdDevice->isMediaPresent(IMMDevice::wait)) {
        refreshDiscInfo();
    } else {
        disableControls();
        trackTitleLine.setText(kNoDiscMessage);
    }
    // 26 to 28.
    setBackgroundColor(kPaleGray);
    loadSettings();
    setClient(&clientCanvas);
    show();
    setFocus();
}

void PlayerWindow::createTransportButtons()
{
    constexpr IAnimatedButton::Style scanStyle =
        IAnimatedButton::latchable | IAnimatedButton::animateWhenLatched;
    constexpr IAnimatedButton::Style exclusiveStyle =
        IAnimatedButton::latchable | IAnimatedButton::autoLatch | IAnimatedButton::animateWhenLatched;

    auto* scanBackward = selfDeleting<IAnimatedButton>(scanBackwardCommand, &clientCanvas, &clientCanvas,
                                                       IRectangle(), scanStyle);
    scanBackwardButton = scanBackward;
    scanBackward->setText(kScanBackwardName);
    scanBackward->setAnimationRate(kScanAnimationMs);
    scanBackward->enableTabStop().enableGroup();

    auto* scanForward = selfDeleting<IAnimatedButton>(scanForwardCommand, &clientCanvas, &clientCanvas,
                                                      IRectangle(), scanStyle);
    scanForwardButton = scanForward;
    scanForward->setText(kScanForwardName);
    scanForward->setAnimationRate(kScanAnimationMs);

    mouseHandler = std::make_unique<ScanButtonMouseHandler>(*this);
    mouseHandler->handleEventsFor(scanForward);
    mouseHandler->handleEventsFor(scanBackward);

    pauseButton = selfDeleting<IAnimatedButton>(pauseCommand, &clientCanvas, &clientCanvas, IRectangle(),
                                                exclusiveStyle);
    playButton = selfDeleting<IAnimatedButton>(playCommand, &clientCanvas, &clientCanvas, IRectangle(),
                                               exclusiveStyle);
    stopButton = selfDeleting<IAnimatedButton>(stopCommand, &clientCanvas, &clientCanvas, IRectangle(),
                                               IAnimatedButton::animateWhenLatched);
    ejectButton =
        selfDeleting<IAnimatedButton>(ejectCommand, &clientCanvas, &clientCanvas, IRectangle(),
                                      IAnimatedButton::autoLatch | IAnimatedButton::animateWhenLatched);
    pauseButton->setText(kPauseName);
    playButton->setText(kPlayName);
    stopButton->setText(kStopName);
    ejectButton->setText(kEjectName);
}

void PlayerWindow::createOptions()
{
    optionsCanvas.setDeckOrientation(ISetCanvas::DeckOrientation::vertical);

    auto* continuousBox = selfDeleting<ICheckBox>(continuousPlayBoxId, &optionsCanvas, &optionsCanvas);
    continuousPlayBox = continuousBox;
    continuousBox->setText("~Continous play");
    continuousBox->enableTabStop().enableGroup();

    auto* scanBox = selfDeleting<ICheckBox>(musicScanBoxId, &optionsCanvas, &optionsCanvas);
    musicScanBox = scanBox;
    scanBox->setText("~Music scan");

    auto* titles = selfDeleting<IPushButton>(titlesCommand, &clientCanvas, &clientCanvas);
    titlesButton = titles;
    titles->setText("~Titles");
    titles->enableTabStop();
}

void PlayerWindow::layOut()
{
    using Sizing = IMultiCellCanvas::Sizing;

    clientCanvas.addToCell(&discTitleLine, 2, 1, 8, 1)
        .addToCell(&trackTitleLine, 2, 2, 8, 1)
        .addToCell(&trackInfoLine, 2, 3, 8, 1)
        .addToCell(&timeInfoLine, 2, 4, 8, 1)
        .addToCell(scanBackwardButton.get(), 2, 8)
        .addToCell(scanForwardButton.get(), 3, 8)
        .addToCell(pauseButton.get(), 5, 8)
        .addToCell(playButton.get(), 6, 8)
        .addToCell(stopButton.get(), 7, 8)
        .addToCell(ejectButton.get(), 9, 8)
        .addToCell(volumeKnob.get(), 7, 10, 3, 3)
        .addToCell(&optionsCanvas, 2, 10, 3, 3)
        .addToCell(titlesButton.get(), 5, 11, 2, 1);

    // Columns 1 and 10 and row 13 are margins; columns 4 and 8 the gaps in the button row.
    clientCanvas.setColumnWidth(1, 5, Sizing::fixed)
        .setColumnWidth(2, 40, Sizing::expandable)
        .setColumnWidth(3, 40, Sizing::expandable)
        .setColumnWidth(4, 20, Sizing::expandable)
        .setColumnWidth(5, 40, Sizing::expandable)
        .setColumnWidth(6, 40, Sizing::expandable)
        .setColumnWidth(7, 40, Sizing::expandable)
        .setColumnWidth(8, 20, Sizing::expandable)
        .setColumnWidth(9, 40, Sizing::expandable)
        .setColumnWidth(10, 5, Sizing::fixed);
    clientCanvas.setRowHeight(6, 50, Sizing::fixed)
        .setRowHeight(8, 15, Sizing::expandable)
        .setRowHeight(10, 20, Sizing::expandable)
        .setRowHeight(11, 30, Sizing::expandable)
        .setRowHeight(13, 5, Sizing::fixed);

    using Bitmaps = IAnimatedButton::AnimatedBitmaps;
    scanBackwardButton->setBitmaps(Bitmaps::scanBackward);
    scanForwardButton->setBitmaps(Bitmaps::scanForward);
    playButton->setBitmaps(Bitmaps::play);
    pauseButton->setBitmaps(Bitmaps::pause);
    stopButton->setBitmaps(Bitmaps::stop);
    ejectButton->setBitmaps(Bitmaps::eject);
}

void PlayerWindow::styleDisplayLines()
{
    const IFont ledFont("LED", 10);
    for (IStaticText* line : {&trackInfoLine, &timeInfoLine, &discTitleLine, &trackTitleLine})
        ledFont.setWindowFont(line);

    discTitleLine.setForegroundColor(kDiscTitleColor).setBackgroundColor(kDisplayBackground);
    trackTitleLine.setForegroundColor(kTrackTitleColor).setBackgroundColor(kDisplayBackground);
    trackInfoLine.setForegroundColor(kInfoColor).setBackgroundColor(kDisplayBackground);
    timeInfoLine.setForegroundColor(kInfoColor).setBackgroundColor(kDisplayBackground);

    trackTitleLine.setLimit(kDisplayLineLimit);
    trackInfoLine.setLimit(kDisplayLineLimit);
    timeInfoLine.setLimit(kDisplayLineLimit);

    discTitleLine.setText(kBlank);
    trackInfoLine.setText(kBlank);
    timeInfoLine.setText(kBlank);
}

void PlayerWindow::addTitleBarButtons()
{
    auto* close = selfDeleting<IGraphicPushButton>(closeCommand, this, this, closeBitmap);
    closeButton = close;
    close->setText(kCloseName);
    close->enableButtonGraphic();
    addMinimumSizeExtension(close, Location::leftOfTitleBar, SeparatorStyle::thinLine);

    auto* about = selfDeleting<IPushButton>(aboutCommand, &clientCanvas, &clientCanvas);
    aboutButton = about;
    about->setText("~about");
    auto* setup = selfDeleting<IPushButton>(setupCommand, &clientCanvas, &clientCanvas);
    setupButton = setup;
    setup->setText("~setup");
    // The first one added sits at the outer end.
    addMinimumSizeExtension(about, Location::rightOfTitleBar, SeparatorStyle::thinLine);
    addMinimumSizeExtension(setup, Location::rightOfTitleBar, SeparatorStyle::thinLine);
}

void PlayerWindow::createTrackSlider()
{
    trackSliderCanvas.setMargin(ISize(1, 1));
    const ISlider::Style style = ISlider::horizontal | ISlider::homeLeft | ISlider::alignTop |
                                 ISlider::snapToTickMark | ISlider::primaryScale2;
    trackSlider = std::make_unique<ISlider>(trackSliderId, &trackSliderCanvas, &trackSliderCanvas,
                                            IRectangle(), kInitialTicks, 0, style);
    clientCanvas.addToCell(&trackSliderCanvas, 2, 6, 8, 1);
    trackSlider->enableTabStop();
    trackSlider->setTickLength(kTickLength);
    trackSlider->setBackgroundColor(kPaleGray);
    trackSliderCanvas.setText("Available tracks");
}

void PlayerWindow::attachHandlers()
{
    handlers = std::make_unique<PlayerWindowHandlers>(*this);
    handlers->commandHandler().handleEventsFor(this);
    handlers->resizeHandler().handleEventsFor(this);
    handlers->selectHandler().handleEventsFor(continuousPlayBox.get());
    handlers->selectHandler().handleEventsFor(musicScanBox.get());

    observer = std::make_unique<PlayerObserver>(*this);
    observer->handleNotificationsFor(*cdDevice);

    handlers->editHandler().handleEventsFor(trackSlider.get());
}

PlayerWindow::~PlayerWindow()
{
    // A normal close has taken the titles dialog along with the frame. After an
    // early end of the event loop it may still be open: it goes first, as its
    // Apply writes through the device object deleted below.
    delete titlesDialog;

    // 1. Leave the drive stopped and its door open to the user. Nothing can be
    //    done about a drive that refuses at this point, and an exception must
    //    not leave a destructor.
    try {
        if (cdDevice->isMediaPresent(IMMDevice::wait)) {
            cdDevice->stop(IMMDevice::wait);
            cdDevice->unlockDoor(IMMDevice::wait);
        }
    } catch (const IException&) {
    }

    // 2.
    observer->stopHandlingNotificationsFor(*cdDevice);

    // 3. A destroyed check box has already dropped its handlers.
    handlers->commandHandler().stopHandlingEventsFor(this);
    if (ICheckBox* box = continuousPlayBox.get())
        handlers->selectHandler().stopHandlingEventsFor(box);
    if (ICheckBox* box = musicScanBox.get())
        handlers->selectHandler().stopHandlingEventsFor(box);
    handlers->resizeHandler().stopHandlingEventsFor(this);

    // 4.
    clientCanvas.removeFromCell(&trackSliderCanvas);
    handlers->editHandler().stopHandlingEventsFor(trackSlider.get());
    trackSlider.reset();

    // 5. The device object before the titles profile it writes to.
    handlers.reset();
    observer.reset();
    programTable.reset();
    volumeKnob.reset();
    cdDevice.reset();
    titlesProfile.reset();
    if (IAnimatedButton* button = scanForwardButton.get())
        mouseHandler->stopHandlingEventsFor(button);
    if (IAnimatedButton* button = scanBackwardButton.get())
        mouseHandler->stopHandlingEventsFor(button);
    mouseHandler.reset();

    // 6. The embedded members and the frame end after this body.
}

void PlayerWindow::refreshDiscInfo()
{
    try {
        // 1 to 5. The table and the position at the first entry.
        programTable->refresh();
        observer->entryEnd = programTable->endOfEntry(1);
        entryCount = programTable->entryCount;
        // Only a drive without a disc gives a play order without entries: the
        // disc has gone since the caller looked, and there is nothing to show.
        if (entryCount == 0 && !cdDevice->isMediaPresent(IMMDevice::wait))
            return;
        currentTrack = entryCount > 0 ? programTable->trackNumbers[0] : 0;
        currentEntry = 1;

        // 6 to 8. One tick per entry; the arm moves after currentEntry is set,
        // so the slider handling finds it where the player already is.
        if (entryCount == 1) {
            trackSlider->hide();
        } else {
            trackSlider->show();
            trackSlider->setTicks(IProgressIndicator::Scale::scale2, entryCount, 0);
        }
        for (std::uint32_t entry = 1; entry <= entryCount; ++entry) {
            const bool labelled = entryCount < kLabelEverySecondTickFrom || entry % 2 == 1;
            const IString label =
                labelled ? std::to_string(programTable->trackNumbers[entry - 1]) : IString();
            trackSlider->setTickText(entry - 1, label);
        }
        if (entryCount > 0)
            trackSlider->moveArmToTick(0);

        // 9, 10.
        trackInfoLine.setText(" Number of tracks: " + std::to_string(entryCount));
        timeInfoLine.setText(totalPlayingTimeText(programTable->totalTime));

        // 11, 12. A disc without a title asks for titles instead of showing the track's.
        const IString trackTitle = cdDevice->trackTitle(currentTrack);
        if (!trackTitle.empty())
            trackTitleLine.setText(kBlank + trackTitle);
        const IString discTitle = cdDevice->discTitle();
        if (!discTitle.empty()) {
            discTitleLine.setText(kBlank + discTitle);
        } else {
            discTitleLine.setText(" New disc/No title stored");
            trackTitleLine.setText(" Set titles by using pushbutton below");
        }
    } catch (...) {
        // A disc that went away or can't be read leaves the display as far as it got.
    }
}

void PlayerWindow::enableControls()
{
    volumeKnob->enable();
    musicScanBox->enable();
    stopButton->enable();
    pauseButton->enable();
    playButton->enable();
    scanForwardButton->enable();
    scanBackwardButton->enable();
    titlesButton->enable();
    trackSlider->enable();
    ejectButton->enable();
}

void PlayerWindow::disableControls()
{
    volumeKnob->disable();
    musicScanBox->disable();
    stopButton->disable();
    pauseButton->disable();
    playButton->disable();
    scanForwardButton->disable();
    scanBackwardButton->disable();
    titlesButton->disable();
    trackSlider->disable();
    ejectButton->disable();
}

