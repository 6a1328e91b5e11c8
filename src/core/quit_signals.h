// The signals that end the program, and how they reach it.
//
// SIGTERM, SIGINT, SIGHUP and SIGQUIT ask the lock screen to end: each takes
// the orderly way out (LockScreenApp::quit: display, backlight and LCD sleep
// time restored, clock saved, exit status 1) from whatever the program is
// doing. Ending the lock screen unlocks the phone, so no other signal may end
// it unrestored: SIGPIPE (a closed standard output) and SIGXFSZ (a file size
// limit while saving) are ignored, so that the write fails and is handled as
// such; SIGUSR1 and SIGUSR2 are ignored too, because they carry no request to
// end, and programs that broadcast them (log rotation, status requests) must
// not unlock the phone.
//
// How a quit signal is delivered: the quit signals are blocked in every
// thread; a watcher thread takes them with sigwaitinfo, records the request,
// makes WakeDescriptor() readable and puts an SDL_QUIT into SDL's event queue,
// so that every wait for an SDL event (SDL_WaitEvent) returns. The loops look
// at Received() and leave through quit at once (even the soft keyboard's loop,
// which drops SDL_QUIT as an input). A wait of its own may instead unblock
// Set() inside ppoll: the handler installed for the set records the request
// too, and ppoll returns with EINTR; add WakeDescriptor() to its descriptors,
// since a signal that arrives before ppoll goes to the watcher.
//
// The handlers are in place before SDL_Init, so SDL 1.2 keeps its own SIGINT
// and SIGTERM handlers (which would only post SDL_QUIT) and its SIGQUIT and
// SIGPIPE parachute away.
#pragma once

#include <signal.h>

namespace quit_signals {
// SIGTERM, SIGINT, SIGHUP and SIGQUIT.
const sigset_t& Set();

// Sets the dispositions above and starts the watcher. Call once, at the start
// of main, before any other thread exists.
void Install();

// Whether a quit signal has arrived since Install.
bool Received();

// A descriptor that becomes readable once a quit signal has arrived; -1
// before Install.
int WakeDescriptor();

// From now on the watcher leaves SDL alone: called before SDL_Quit.
void StopSdlWakeups();
}  // namespace quit_signals
