// The run driver: sweeps the picked or traced path with the current profile and settings.
#pragma once

// Runs inside one call of Main. New entities are added and grouped per path; pathEntities is
// emptied and the state becomes the path menu, unless a dialog abandons the run, which
// leaves everything as it was.
void RunExtrusion();
