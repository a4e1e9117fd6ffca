#include "TitlesDialog.h"

#include "ICommandEvent.h"
#include "IEntryField.h"
#include "IGUIColor.h"
#include "IGraphicPushButton.h"
#include "IMMAudioCD.h"
#include "IMessageBox.h"
#include "IPushButton.h"
#include "IRange.h"
#include "ISetCanvas.h"
#include "IStaticText.h"
#include "PlayOrderText.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"
#include "TitlesDialogPlacement.h"

#include <algorithm>
#include <variant>

namespace {

// Most characters the fields take from the user.
constexpr unsigned long kDiscTitleLimit = 75;
constexpr unsigned long kTrackTitleLimit = 60;
constexpr unsigned long kPlayOrderLimit = 120;

constexpr ISize kDiscTitleFieldSize(500, 25);
constexpr ISize kTrackTitleFieldSize(300, 25);
constexpr ISize kPlayOrderFieldSize(700, 25);
constexpr ISize kApplyButtonSize(450, 25);

// The grid: row 1 and row 9 and columns 1 and 5 are the margins, column 3 the
// gap between the two buttons; the empty rows 3, 5 and 7 take the grid's
// default size, which is the same 10 pixels.
constexpr int kGridGap = 10;

const IString kBlanks("  ");
const IString kErrorTitle("Error");

template <class T, class... Args> T* selfDeleting(Args&&... args)
{
    auto* control = new T(std::forward<Args>(args)...);
    control->setDeleteOnDestroy();
    return control;
}

// A field shows its whole text even when that is longer than what it takes
// from the user: a text cut to the limit would be stored cut by the next Apply.
void setTextKeepingAll(IEntryField& field, const IString& text, unsigned long limit)
{
    // The limit counts characters, never more than the text's bytes.
    field.setLimit(std::max<unsigned long>(limit, text.size()));
    field.setText(text);
}

void showError(const IString& text)
{
    IMessageBox box(IWindow::desktopWindow());
    box.setTitle(kErrorTitle);
    box.show(text, IMessageBox::okButton);
}

} // namespace

TitlesDialog::TitlesDialog(PlayerWindow& mainWindow)
    // 1. A plain frame: there is no dialog template of this id.
    : IFrameWindow(IResourceId(titlesString), &mainWindow, FrameSource::tryDialogResource),
      // 2.
      playerWindow(&mainWindow), viewPort(viewPortId, this, this),
      titlesCanvas(titlesCanvasId, &viewPort, &viewPort)
{
    IMMAudioCD& device = *playerWindow->cdDevice;

    // 3. The close button left of the title.
    auto* close = selfDeleting<IGraphicPushButton>(closeCommand, this, this, closeBitmap);
    closeButton = close;
    close->enableButtonGraphic();
    addMinimumSizeExtension(close, Location::leftOfTitleBar, SeparatorStyle::thinLine);

    // 4, 5.
    handleEventsFor(this);
    titlesCanvas.setColor(ICanvas::ColorArea::background, IGUIColor(IGUIColor::SysColor::dialogBackground));

    // 6.
    auto* discGroup = selfDeleting<ISetCanvas>(discTitleGroupId, &titlesCanvas, &titlesCanvas);
    discTitleGroup = discGroup;
    discGroup->setText("Artist/Group: Disc Title");
    titlesCanvas.addToCell(discGroup, 2, 2, 3, 1);

    // 7. The disc is asked for its tracks here, and only here.
    auto* songGroup = selfDeleting<ISetCanvas>(songTitlesGroupId, &titlesCanvas, &titlesCanvas);
    songTitlesGroup = songGroup;
    songGroup->setText("Song Titles");
    songGroup->setPackType(ISetCanvas::PackType::even);
    songGroup->setAlignment(ISetCanvas::Alignment::centerRight);
    trackCount = static_cast<std::int32_t>(device.numberOfTracks(IMMDevice::wait));
    discIdentifier = device.uniqueDiscIdentifier();
    // Two tracks to a row; a set canvas needs at least one deck.
    songGroup->setDeckCount(static_cast<unsigned long>(std::max(1, (trackCount + 1) / 2)));
    titlesCanvas.addToCell(songGroup, 2, 4, 3, 1);

    // 8.
    auto* discField = selfDeleting<IEntryField>(discTitleFieldId, discGroup, discGroup);
    discTitleField = discField;
    discField->setMinimumSize(kDiscTitleFieldSize);
    setTextKeepingAll(*discField, device.discTitle(), kDiscTitleLimit);
    discField->enableTabStop();

    // 9 to 11.
    buildSongTitles();
    // 12, 13.
    buildPlayOrder();

    // 14, 15.
    auto* apply = selfDeleting<IPushButton>(applyButtonId, &titlesCanvas, &titlesCanvas);
    applyButton = apply;
    apply->setText("~Apply and save");
    apply->enableTabStop();
    apply->setMinimumSize(kApplyButtonSize);
    titlesCanvas.addToCell(apply, 4, 8, 1, 1);

    auto* defaultOrder = selfDeleting<IPushButton>(defaultOrderButtonId, &titlesCanvas, &titlesCanvas);
    defaultOrderButton = defaultOrder;
    defaultOrder->setText("~Default play order");
    defaultOrder->enableTabStop();
    titlesCanvas.addToCell(defaultOrder, 2, 8, 1, 1);

    // 16.
    using Sizing = IMultiCellCanvas::Sizing;
    titlesCanvas.setRowHeight(1, kGridGap, Sizing::expandable)
        .setRowHeight(9, kGridGap, Sizing::expandable)
        .setColumnWidth(1, kGridGap, Sizing::expandable)
        .setColumnWidth(3, kGridGap, Sizing::fixed)
        .setColumnWidth(5, kGridGap, Sizing::expandable);

    // 17 to 19.
    setClient(&viewPort);
    placeOnDesktop();
    setFocus();
    show();
}

void TitlesDialog::buildSongTitles()
{
    IMMAudioCD& device = *playerWindow->cdDevice;
    ISetCanvas* songGroup = songTitlesGroup.get();

    // Label and field of each track in turn: the set canvas deals them out
    // four to a row, so a row holds two tracks.
    const auto count = static_cast<std::size_t>(std::max(0, trackCount));
    trackLabels.reserve(count);
    trackTitleFields.reserve(count);
    for (std::int32_t track = 1; track <= trackCount; ++track) {
        const auto number = static_cast<unsigned long>(track);
        auto label = std::make_unique<IStaticText>(trackLabelIdBase + number, songGroup, songGroup);
        label->setText(kBlanks + std::to_string(track) + ":");
        label->setAlignment(IStaticText::Alignment::centerRight);
        trackLabels.push_back(std::move(label));

        auto field = std::make_unique<IEntryField>(trackTitleFieldIdBase + number, songGroup, songGroup);
        field->setMinimumSize(kTrackTitleFieldSize);
        setTextKeepingAll(*field, device.trackTitle(number), kTrackTitleLimit);
        field->enableTabStop();
        trackTitleFields.push_back(std::move(field));
    }

    // An odd count leaves the last row a track short: fill its place.
    if (trackCount % 2 == 1) {
        auto* label = selfDeleting<IStaticText>(fillerLabelId, songGroup, songGroup);
        fillerLabel = label;
        auto* space = selfDeleting<IStaticText>(fillerSpaceId, songGroup, songGroup);
        fillerSpace = space;
        space->setMinimumSize(kTrackTitleFieldSize);
        label->setText(kBlanks);
    }
}

void TitlesDialog::buildPlayOrder()
{
    auto* group = selfDeleting<ISetCanvas>(playOrderGroupId, &titlesCanvas, &titlesCanvas);
    playOrderGroup = group;
    group->setText("Play order of songs");

    auto* field = selfDeleting<IEntryField>(playOrderFieldId, group, group);
    playOrderField = field;
    field->setMinimumSize(kPlayOrderFieldSize);
    field->setLimit(kPlayOrderLimit);
    field->enableTabStop();

    const IString text = formatPlayOrder(playerWindow->cdDevice->program().tracks());
    titlesCanvas.addToCell(group, 2, 6, 3, 1);
    setPlayOrderText(text);
}

void TitlesDialog::placeOnDesktop()
{
    const int desktopHeight = IWindow::desktopWindow()->size().height();
    // What the frame adds above any client area: the row of the close button.
    const int titleRowHeight = frameRectFor(IRectangle()).height();
    moveSizeToClient(titlesDialogClientRect(titlesCanvas.minimumSize(), desktopHeight, titleRowHeight));
}

void TitlesDialog::setPlayOrderText(const std::string& text)
{
    // A stored order longer than the field's limit (more than 32 entries of
    // the natural order, say) is shown whole, so that Apply keeps it whole.
    IEntryField* field = playOrderField.operator->();
    setTextKeepingAll(*field, text, kPlayOrderLimit);
}

TitlesDialog::~TitlesDialog()
{
    // 1. Only this dialog's own entry: a newer one may already be open.
    if (playerWindow->titlesDialog == this)
        playerWindow->titlesDialog = nullptr;
    // 2, 3.
    for (std::size_t track = 0; track < trackLabels.size(); ++track) {
        trackLabels[track].reset();
        trackTitleFields[track].reset();
    }
    trackLabels.clear();
    trackTitleFields.clear();
    // 4. The members and bases end in reverse order of declaration.
}

bool TitlesDialog::command(ICommandEvent& event)
{
    switch (event.commandId()) {
    case applyButtonId:
        return applyAndSave();
    case defaultOrderButtonId:
        setPlayOrderText(naturalPlayOrderText(trackCount));
        return true;
    case closeCommand:
        close();
        return true;
    default:
        return false;
    }
}

bool TitlesDialog::isDiscInDrive()
{
    const IMMAudioCD& device = *playerWindow->cdDevice;
    if (!device.isMediaPresent(IMMDevice::wait)) {
        showError("There is no disc in the drive: the titles and the play order were not stored");
        return false;
    }
    if (device.uniqueDiscIdentifier() != discIdentifier) {
        showError("The disc in the drive is not the disc these titles were opened for: "
                  "the titles and the play order were not stored");
        return false;
    }
    return true;
}

bool TitlesDialog::applyAndSave()
{
    // The fields belong to the disc the dialog was built for; stored under
    // another disc they would overwrite that disc's titles. The dialog stays
    // open, so the user can put the disc back or close it.
    if (!isDiscInDrive())
        return true;
    IMMAudioCD& device = *playerWindow->cdDevice;

    // 1, 2. Every title, changed or not, in one write of the titles profile.
    std::vector<IString> trackTitles;
    for (std::int32_t track = 1; track <= trackCount; ++track)
        trackTitles.push_back(trackTitleFields[static_cast<std::size_t>(track - 1)]->text());
    device.setTitles(discTitleField->text(), trackTitles);

    // 3.
    IMMAudioCDContents order = device.program();
    const unsigned long oldEntries = order.numberOfEntries();
    const IString text = playOrderField->text();

    // 4. The new numbers go in front of the old entries, the last one first.
    const PlayOrderParse parsed = parsePlayOrder(text, trackCount);
    if (const auto* rejected = std::get_if<RejectedTrackNumber>(&parsed)) {
        rejectNumber(text, rejected->offset);
        return true;
    }
    const auto& tracks = std::get<std::vector<unsigned long>>(parsed);
    for (auto track = tracks.rbegin(); track != tracks.rend(); ++track)
        order.addEntryAsFirst(*track);

    // 5. Then the old entries go, from the end.
    const unsigned long accepted = order.numberOfEntries() - oldEntries;
    IMMAudioCDContents::Cursor cursor(order);
    for (unsigned long entry = order.numberOfEntries(); entry > accepted; --entry) {
        cursor.setToEntry(entry);
        order.removeEntryAt(cursor);
    }

    // 6. Storing the order stops the disc; the main window's stop then
    //    rebuilds its display from the new order, and play starts it again.
    if (accepted > 0) {
        const bool wasPlaying = device.mode(IMMDevice::wait) == IMMDevice::playing;
        device.setProgram(order);
        playerWindow->postEvent(IEventType::command, stopCommand, 0UL);
        if (wasPlaying)
            playerWindow->postEvent(IEventType::command, playCommand, 0UL);
    }

    // 7. Queued behind the posted commands.
    close();
    return true;
}

void TitlesDialog::rejectNumber(const std::string& text, std::size_t byteOffset)
{
    // The user's text stays as it is; the selection shows where the number starts.
    playOrderField->setFocus();
    const long start = characterOffset(text, byteOffset);
    playOrderField->selectRange(IRange(start, start + 1));
    showError("Non exsisting track");
}
