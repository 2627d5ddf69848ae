// The start-up step (first call) and the finish step (host's finish, the Exit keys, states
// without a display step) of the macro.
#pragma once

// False when the settings store could not be opened: the macro must end at once.
bool StartUp();
// Saves what must outlive the run and frees what the start-up step created. Does nothing
// when the lists do not exist (never started, or already finished).
void Finish();
