#include "SetupDialog.h"

#include "IApplication.h"
#include "ICheckBox.h"
#include "IColor.h"
#include "ICommandEvent.h"
#include "IControlEvent.h"
#include "IMMAudioCD.h"
#include "INumericSpinButton.h"
#include "IPushButton.h"
#include "ISetCanvas.h"
#include "IStaticText.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr long kLeastPlayingSeconds = 2;
constexpr long kMostSeconds = 30;
constexpr long kEarliestStartSeconds = 0;
const ISize kSpinMinimum(40, 25);
// Room around the grid beyond the frame's border.
constexpr int kExtraWidth = 13;
constexpr int kExtraHeight = 30;

} // namespace

SetupDialog::SetupDialog(PlayerWindow& window)
    // 1, 2. The frame takes the default style the opener put in force.
    : IFrameWindow(IResourceId(setupString, IApplication::current().userResourceLibrary()), &window,
                   FrameSource::tryDialogResource),
      // 3.
      clientCanvas(setupClientCanvasId, this, this), playerWindow(&window)
{
    // 4. The group box of the two times: labels in the first column, spin buttons in the second.
    scanTimesGroup = std::make_unique<ISetCanvas>(scanTimesGroupId, &clientCanvas, &clientCanvas);
    scanTimesGroup->setText("Music scan setup (time in seconds)");
    scanTimesGroup->setPackType(ISetCanvas::PackType::even);
    scanTimesGroup->setDeckCount(2);
    scanTimesGroup->setAlignment(ISetCanvas::Alignment::centerLeft);

    // 5. Whole seconds: what is left over is dropped (unsigned 32-bit arithmetic).
    const std::uint32_t startMs = playerWindow->startTimeInTrack;
    const std::uint32_t endMs = playerWindow->endTimeInTrack;
    playingTimeLabel =
        std::make_unique<IStaticText>(playingTimeLabelId, scanTimesGroup.get(), scanTimesGroup.get());
    playingTimeLabel->setText("Playing time in tracks:");
    playingTimeSpin =
        std::make_unique<INumericSpinButton>(playingTimeSpinId, scanTimesGroup.get(), scanTimesGroup.get());
    playingTimeSpin->setRange(IRange(kLeastPlayingSeconds, kMostSeconds));
    playingTimeSpin->setValue(static_cast<long>((endMs - startMs) / kMsPerSecond));
    playingTimeSpin->setMinimumSize(kSpinMinimum);
    playingTimeSpin->enableTabStop();
    startAfterLabel =
        std::make_unique<IStaticText>(startAfterLabelId, scanTimesGroup.get(), scanTimesGroup.get());
    startAfterLabel->setText("Start playing in track after:");
    startAfterSpin =
        std::make_unique<INumericSpinButton>(startAfterSpinId, scanTimesGroup.get(), scanTimesGroup.get());
    startAfterSpin->setRange(IRange(kEarliestStartSeconds, kMostSeconds));
    startAfterSpin->setValue(static_cast<long>(startMs / kMsPerSecond));
    startAfterSpin->setMinimumSize(kSpinMinimum);
    startAfterSpin->enableTabStop();

    // 6. Ticking the box here reports nothing, so the flag is not written at the opening.
    playOnInsertBox = std::make_unique<ICheckBox>(playOnInsertBoxId, &clientCanvas, &clientCanvas);
    playOnInsertBox->setText("~Play as soon as CD is inserted");
    playOnInsertBox->enableTabStop();
    if (playerWindow->cdDevice->isAutoPlayEnabled())
        playOnInsertBox->select();

    // 7.
    okButton = std::make_unique<IPushButton>(setupOkButtonId, &clientCanvas, &clientCanvas);
    okButton->setText("OK");
    okButton->enableDefault();

    // 8. Column 1 and rows 1, 2, 3, 5 and 7 stay empty: the grid's default gaps.
    clientCanvas.addToCell(scanTimesGroup.get(), 2, 4)
        .addToCell(playOnInsertBox.get(), 2, 6)
        .addToCell(okButton.get(), 2, 8);

    // 9.
    setClient(&clientCanvas);
    setBackgroundColor(IColor(IColor::Color::paleGray));

    // 10. One border's width and height, added once; the place stays the window system's.
    const ISize least = clientCanvas.minimumSize();
    const ISize border = borderSize();
    sizeTo(
        ISize(least.width() + border.width() + kExtraWidth, least.height() + border.height() + kExtraHeight));

    // 11, 12.
    setFocus();
    show();
    ICommandHandler::handleEventsFor(this);
    ISelectHandler::handleEventsFor(playOnInsertBox.get());
}

SetupDialog::~SetupDialog()
{
    // The group box first: its window takes the labels' and spin buttons' along.
    scanTimesGroup.reset();
    startAfterSpin.reset();
    startAfterLabel.reset();
    playingTimeSpin.reset();
    playingTimeLabel.reset();
    playOnInsertBox.reset();
    okButton.reset();
}

bool SetupDialog::command(ICommandEvent& event)
{
    if (event.commandId() != setupOkButtonId)
        return false;
    // 32-bit arithmetic on the numbers as the spin buttons hold them, unchecked.
    const auto startSeconds = static_cast<std::uint32_t>(startAfterSpin->value());
    const auto playingSeconds = static_cast<std::uint32_t>(playingTimeSpin->value());
    playerWindow->startTimeInTrack = startSeconds * kMsPerSecond;
    playerWindow->endTimeInTrack = playingSeconds * kMsPerSecond + playerWindow->startTimeInTrack;
    close();
    return true;
}

bool SetupDialog::selected(IControlEvent& event)
{
    if (event.controlId() != playOnInsertBoxId)
        return false;
    playerWindow->cdDevice->enableAutoPlay(playOnInsertBox->isSelected());
    return true;
}
