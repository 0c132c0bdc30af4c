/*
 * Forwards to a recursive timed mutex; each successful lock needs its own unlock from the same
 * thread.
 */
#include "Vistrel/display/WaitableObject.h"

#include <chrono>

BOOL CWaitableObject::LockObject()
{
    mutex_.lock();
    return TRUE;
}

BOOL CWaitableObject::LockObjectTimeout(DWORD milliseconds)
{
    return mutex_.try_lock_for(std::chrono::milliseconds(milliseconds)) ? TRUE : FALSE;
}

BOOL CWaitableObject::UnlockObject()
{
    mutex_.unlock();
    return TRUE;
}
