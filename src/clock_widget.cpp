/*
 * Implements the clock widget as a blank: nothing is drawn, its height is zero and no point hits
 * it.
 */
#include "clock_widget.h"

ClockWidget::~ClockWidget() {}
void ClockWidget::Create(int, int, SDL_Surface*) {}
void ClockWidget::Refresh() {}
void ClockWidget::Redraw(SDL_Surface*) {}
void ClockWidget::Compose(SDL_Surface*, bool) {}
bool ClockWidget::HitTest(int, int) const { return false; }
void ClockWidget::MoveBy(int, int) {}
void ClockWidget::MoveTo(int, int) {}
int ClockWidget::Height() const { return 0; }
