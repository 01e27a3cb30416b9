/*
 * Swaps the screen's cursor and puts back the one saved by the last Start; without a Screen
 * neither acts.
 */
#include "clsMouseWait.h"

#include "Forms.h"

clsMouseWait::clsMouseWait() { Start(); }

clsMouseWait::~clsMouseWait() { Stop(); }

void clsMouseWait::Start()
{
    if (!Screen) return;
    saved_ = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
}

void clsMouseWait::Stop()
{
    if (Screen) Screen->SetCursor(saved_);
}
