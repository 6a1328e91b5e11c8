/*
 * An info panel with no effect: its drawing, moving and status calls leave surfaces and state
 * untouched.
 */
#include "info_panel.h"

InfoPanel::~InfoPanel() {}
void InfoPanel::Create(SDL_Surface*) {}
void InfoPanel::UpdateStatus() {}
void InfoPanel::RedrawWithBackground(SDL_Surface*) {}
void InfoPanel::Draw(SDL_Surface*, bool) {}
void InfoPanel::DrawStatus(SDL_Surface*) {}
void InfoPanel::DrawButton(SDL_Surface*, bool) {}
// False even for points inside a position just given to MoveTo.
bool InfoPanel::HitTest(int, int) const { return false; }
bool InfoPanel::ButtonHitTest(int, int) const { return false; }
void InfoPanel::MoveBy(int, int) {}
void InfoPanel::MoveTo(int, int) {}
void InfoPanel::ShowHide(int) {}
int InfoPanel::Height() const { return 0; }
