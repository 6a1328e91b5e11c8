/*
 * Gives the slider's operations empty bodies: nothing is drawn, moved or freed, both hit tests
 * answer false for every point, and the height is 0.
 */
#include "unlock_slider.h"

UnlockSlider::~UnlockSlider() {}
void UnlockSlider::Create(SDL_Surface*) {}
bool UnlockSlider::HitTest(int, int) const { return false; }
bool UnlockSlider::ArrowHitTest(int, int) const { return false; }
void UnlockSlider::MoveBy(int, int) {}
void UnlockSlider::MoveTo(int, int) {}
void UnlockSlider::ArrowMoveBy(int) {}
void UnlockSlider::ArrowMoveTo(int) {}
void UnlockSlider::ReturnStep() {}
void UnlockSlider::ShowHide(int) {}
void UnlockSlider::Draw(SDL_Surface*, bool) {}
void UnlockSlider::DrawArrow(SDL_Surface*) {}
int UnlockSlider::Height() const { return 0; }
