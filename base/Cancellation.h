// Stopping long work when the user asks. The window that shows the work
// installs a watch for as long as it is shown: a call that lets the window
// answer the user (its Cancel button, Escape, its close box) and says
// whether the user asked to stop. The work asks it between its steps, and
// while it waits for a server, so that a statement in flight is cancelled on
// the server rather than waited out. Without a watch nothing can ask to stop.
#pragma once

#include <functional>

// How long a wait on a server lasts before the user is asked again.
constexpr int CancelSliceMs = 50;

// Lets the window answer the user; true once the user asked to stop.
using TCancelWatch = std::function<bool()>;

// Installs a watch while it lives, the one before it again afterwards.
class TCancelScope
{
public:
    explicit TCancelScope(TCancelWatch watch);
    ~TCancelScope();
    TCancelScope(const TCancelScope&) = delete;
    TCancelScope& operator=(const TCancelScope&) = delete;

private:
    TCancelWatch FOuter;
    bool FOuterAsked;
};

// Whether a watch is installed: a wait may then last no longer than a short
// slice before asking again.
bool CancelWatched();
// Asks the watch (letting its window answer the user); true once the user
// asked to stop, false without a watch.
bool CancelRequested();
// Whether the user has asked to stop, without asking the watch again: for
// telling a failure that the stop itself caused (a statement the server
// cancelled, one SQLite interrupted).
bool CancelPending();
// Raises the error of work the user stopped (kind Cancelled).
[[noreturn]] void RaiseCancelled();
// Raises it when the user asked to stop.
void CheckCancelled();
