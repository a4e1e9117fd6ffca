#pragma once

class QWidget;

// What assistive technology (screen readers, through Qt's accessibility
// bridge) learns of the controls that draw themselves: the track slider is a
// slider and the knob a dial, each with its current, lowest and highest
// value and a name. A slider takes its name from its own accessible name, or
// else from the group box (set canvas) it sits in; a knob from its label.

// Makes Qt ask this library for the interfaces of those controls. Called once
// the application object exists, before the first window is made.
void installAccessibleControls();

// Tells assistive technology that the value the control shows has changed.
void reportAccessibleValue(QWidget* control, long value);
