/*
 * Defines the app's event handlers with empty bodies, so calling them changes nothing.
 */
#include "app.h"

void LockScreenApp::dispatchEvents() {}
void LockScreenApp::onFocusEvent(const SDL_ActiveEvent&) {}
void LockScreenApp::onKeyUp(int) {}
void LockScreenApp::onMotion(int, int, int, int) {}
void LockScreenApp::onTouchDown(int, int) {}
void LockScreenApp::onTouchUp(int, int) {}
