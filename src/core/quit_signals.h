// The program's whole signal table: the signals that end it, how they reach
// it, the ones it ignores and the last gasp of a crash.
//
// SIGTERM, SIGINT, SIGHUP and SIGQUIT ask the lock screen to end: each takes
// the orderly way out (LockScreenApp::quit: display, backlight and LCD sleep
// time restored, clock saved, exit status 1) from whatever the program is
// doing. Ending the lock screen unlocks the phone, so no other signal may end
// it unrestored: SIGPIPE (a closed standard output) and SIGXFSZ (a file size
// limit while saving) are ignored, so that the write fails and is handled as
// such; SIGUSR1 and SIGUSR2 are ignored too, because they carry no request to
// end, and programs that broadcast them (log rotation, status requests) must
// not unlock the phone. SIGTSTP, SIGTTIN and SIGTTOU are ignored: stopped,
// a dark phone could not wake.
//
// A crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP,
// SIGXCPU, SIGVTALRM, SIGPROF) cannot take the orderly way out, but must not
// leave a dark, unlocked phone either: one handler, on an alternate signal
// stack of its own (so that a stack overflow is caught too), makes the
// last-gasp restore of devices.h (screen on, the phone's backlight level and
// LCD sleep time, the console-switch lock released) with what was prepared
// at start, then lets the signal end the process as it would have.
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
// and SIGTERM handlers (which would only post SDL_QUIT) and its parachute
// (SIGSEGV, SIGBUS, SIGFPE, SIGQUIT, SIGPIPE) away: SDL installs either only
// over the default action.
#pragma once

#include <signal.h>

namespace quit_signals {
// SIGTERM, SIGINT, SIGHUP and SIGQUIT.
const sigset_t& Set();

// Sets the dispositions above (the crash handler's alternate stack is the
// calling thread's) and starts the watcher. Call once, at the start of main,
// before any other thread exists.
void Install();

// Whether a quit signal has arrived since Install.
bool Received();

// A descriptor that becomes readable once a quit signal has arrived; -1
// before Install.
int WakeDescriptor();

// From now on the watcher leaves SDL alone: called before SDL_Quit.
void StopSdlWakeups();
}  // namespace quit_signals
