#include "base/Cancellation.h"

#include "base/Exception.h"

namespace {
// The watch belongs to the thread whose work it stops: the user interface
// thread's lets its window answer, which no other thread may do, and a
// worker thread of the database comparison installs its own.
thread_local TCancelWatch CurrentWatch;
thread_local bool Asked = false;
// The watch lets the window's events run, and one of them may reach work
// that asks again: that inner question is answered from what is known.
thread_local bool Watching = false;
} // namespace

TCancelScope::TCancelScope(TCancelWatch watch) : FOuter(std::move(CurrentWatch)), FOuterAsked(Asked)
{
    CurrentWatch = std::move(watch);
    Asked = false;
}

TCancelScope::~TCancelScope()
{
    CurrentWatch = std::move(FOuter);
    Asked = FOuterAsked;
}

bool CancelWatched()
{
    return bool(CurrentWatch);
}

bool CancelRequested()
{
    if (!Asked && CurrentWatch && !Watching) {
        Watching = true;
        const bool asked = CurrentWatch();
        Watching = false;
        Asked = Asked || asked;
    }
    return Asked;
}

bool CancelPending()
{
    return Asked;
}

void RaiseCancelled()
{
    throw Exception(QStringLiteral("The comparison was cancelled"), TErrorKind::Cancelled);
}

void CheckCancelled()
{
    if (CancelRequested())
        RaiseCancelled();
}
