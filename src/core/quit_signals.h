// The program's whole signal table: the signals that end it, how they reach
// it, the ones it ignores and the last gasp of a crash.
//
// Ending the lock screen unlocks the phone, so no signal may end it
// unrestored. The table is derived over every signal the system has, the
// standard ones 1 to 31 and the real-time ones SIGRTMIN to SIGRTMAX, so that
// none is missed (KindOf):
//
// - Quit signals, SIGTERM, SIGINT, SIGHUP and SIGQUIT, ask the lock screen to
//   end: each takes the orderly way out (LockScreenApp::quit: display,
//   backlight and LCD sleep time restored, clock saved, exit status 1) from
//   whatever the program is doing.
// - Crash signals, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP,
//   SIGSTKFLT, SIGXCPU, SIGVTALRM and SIGPROF, cannot take the orderly way
//   out, but must not leave a dark, unlocked phone either: one handler, on an
//   alternate signal stack of its own (so that a stack overflow is caught
//   too), makes the last-gasp restore of devices.h (screen on, the phone's
//   backlight level and LCD sleep time, the console-switch lock released)
//   with what was prepared at start, then lets the signal end the process as
//   it would have.
// - Every other signal is ignored, since it carries no request to end:
//   SIGPIPE (a closed standard output) and SIGXFSZ (a file size limit while
//   saving), so that the write fails and is handled as such; SIGUSR1,
//   SIGUSR2 and the real-time signals, which programs broadcast for log
//   rotation or status requests; SIGALRM, SIGIO (SIGPOLL) and SIGPWR, which
//   report a timer, input or the power supply; SIGTSTP, SIGTTIN and SIGTTOU,
//   because stopped, a dark phone could not wake. SIGCHLD, SIGCONT, SIGURG
//   and SIGWINCH are left at their default, which ignores them already (so
//   that a child the program starts can still be waited for).
// - SIGKILL and SIGSTOP cannot be caught.
//
// The known exception: the numbers between 31 and SIGRTMIN (32 and 33 with
// glibc) belong to the C library's threads implementation (NPTL), which
// keeps them for itself: 32 carries a thread's cancellation
// (pthread_cancel), 33 makes every thread take a change of the user or group
// ids (setuid, setgid and the like). sigaction refuses them, and nothing
// outside the C library may send them.
//
// The crash handler stays installed for the whole run: a second crash
// signal, one of a storm sent from outside or a fault in another thread,
// must not meet the default action while the first still restores. The
// first entrant, in any thread, takes the restore; every later one, in any
// thread, waits in the handler until the first ends the process (it never
// returns into a fault). While the handler runs, its thread blocks every
// signal; outside it no thread blocks a synchronous signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), whose fault would otherwise end
// the process unrestored.
//
// A process started from the program inherits the table: a child made by
// fork keeps the handlers (a crash there would restore the devices the
// program still drives, so such a child sets its own crash dispositions),
// and a program it executes keeps the ignored signals ignored and the quit
// signals blocked, as exec leaves them.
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
// When the watcher cannot start (a thread start fails on a small system, or
// under a limit of the address space), the program runs on without it: the
// quit signals stay unblocked, their handler records the request on
// whichever thread it interrupts, and the waits for SDL events, which look
// at Received() (see WatcherMissing), queue the SDL_QUIT themselves.
//
// The handlers are in place before SDL_Init, so SDL 1.2 keeps its own SIGINT
// and SIGTERM handlers (which would only post SDL_QUIT) and its parachute
// (SIGSEGV, SIGBUS, SIGFPE, SIGQUIT, SIGPIPE) away: SDL installs either only
// over the default action.
#pragma once

#include <signal.h>

namespace quit_signals {
enum class Kind {
    Quit,
    Crash,
    Ignored,
    Uncatchable,  // SIGKILL, SIGSTOP
};

// What the program does with the signal `number`, for every number from 1 to
// 31 and from SIGRTMIN to SIGRTMAX.
Kind KindOf(int number);

// SIGTERM, SIGINT, SIGHUP and SIGQUIT.
const sigset_t& Set();

// Sets the dispositions above (the crash handler's alternate stack is the
// calling thread's) and starts the watcher. Call once, at the start of main,
// before any other thread exists.
void Install();

// Whether a quit signal has arrived since Install.
bool Received();

// Whether Install ran but could not start the watcher: the waits for SDL
// events then queue the SDL_QUIT of a quit signal themselves.
bool WatcherMissing();

// A descriptor that becomes readable once a quit signal has arrived; -1
// before Install.
int WakeDescriptor();

// From now on the watcher leaves SDL alone: called before SDL_Quit.
void StopSdlWakeups();
}  // namespace quit_signals
