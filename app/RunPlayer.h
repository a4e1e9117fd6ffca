#pragma once

// The whole program: registers the player's resources, builds the main
// window, runs the event loop until the window has closed and tears the
// window down. An error of the class library on the way is shown in a message
// box. Returns the exit code, always 0.
int runPlayer();
