#pragma once

// Commands of the main window, raised by its buttons (a button's window id is
// its command), by the accelerator keys, or posted by the player to itself.
enum PlayerCommand : unsigned long {
    scanForwardCommand = 4001,
    scanBackwardCommand = 4002,
    nextEntryCommand = 4003,     // wraps round the play order
    previousEntryCommand = 4004, // wraps round the play order
    playCommand = 4005,
    pauseCommand = 4006, // pause or resume
    stopCommand = 4007,
    ejectCommand = 4008,
    titlesCommand = 4015,
    aboutCommand = 4016,
    firstEntryCommand = 4021, // stop and go to the first entry
    setupCommand = 4022,
    toggleScanForwardCommand = 4024,
    toggleScanBackwardCommand = 4025,
    volumeUpCommand = 4026,
    volumeDownCommand = 4027,
    restartEntryCommand = 4028, // only while the disc plays
    closeCommand = 4029,        // posts the system command Close
    forward30SecondsCommand = 4033,
    back30SecondsCommand = 4034,
};

// The program's resources, as installPlayerResources registers them.
enum PlayerResource : unsigned long {
    setupString = 200,
    titlesString = 2000,
    productTitleString = 4017, // the product name and version

    playerIcon = 1020, // same number as the main window's id
    playerAccelerators = 4023,
    closeBitmap = 4029,

    // The transport buttons' frames; a button's frames have consecutive ids.
    pauseBitmap = 28950,
    stopBitmap = 28953,
    ejectBitmap = 28956,
    scanForwardFirstBitmap = 28957, // 6 frames
    scanBackwardFirstBitmap = 28963, // 6 frames
    playFirstBitmap = 28969,         // 5 frames
};

inline constexpr unsigned long kScanFrameCount = 6;
inline constexpr unsigned long kPlayFrameCount = 5;

// Window ids of the main window and its parts; the buttons carry their
// commands as window ids.
enum PlayerWindowId : unsigned long {
    mainWindowId = 1020, // the frame and its client canvas; the icon has the same number
    trackInfoLineId = 4009,
    timeInfoLineId = 4010,
    trackTitleLineId = 4011,
    discTitleLineId = 4013,
    volumeKnobId = 4014,
    continuousPlayBoxId = 4019,
    musicScanBoxId = 4020,
    optionsCanvasId = 4030,
    trackSliderCanvasId = 4031,
    trackSliderId = 4032,
};

// Dialog templates among the program's resources.
enum DialogResource : unsigned long {
    aboutDialogTemplate = 100,
};

// Window ids of the setup dialog; its frame takes the id of string setupString.
enum SetupDialogId : unsigned long {
    setupOkButtonId = 1,
    playOnInsertBoxId = 108,
    startAfterSpinId = 301,
    playingTimeSpinId = 302,
    startAfterLabelId = 303,
    playingTimeLabelId = 304,
    scanTimesGroupId = 305,
    setupClientCanvasId = 0x8008, // the id a frame's client carries
};

// Window ids of the About box, the children of dialog template 100.
enum AboutBoxId : unsigned long {
    aboutOkButtonId = 1,
    aboutDescriptionLine1Id = 101,
    aboutProductLineId = 102,
    aboutMiddleRuleId = 103,
    aboutTopRuleId = 104,
    aboutDescriptionLine2Id = 105,
    aboutContactLine1Id = 106,
    aboutContactLine5Id = 107,
    aboutContactLine2Id = 108,
    aboutContactLine3Id = 110,
    aboutContactLine4Id = 111,
    aboutContactBoxId = 112,
    aboutOuterFrameId = 113,
    aboutInnerFrameId = 114,
};
