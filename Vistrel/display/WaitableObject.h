// Base of the SDK's lockable objects: one re-entrant mutex, since an operation
// that holds it calls other locking operations of the same object.
#pragma once

#include "Platform/core/WinTypes.h"

#include <mutex>

class CWaitableObject {
public:
    CWaitableObject() = default;
    virtual ~CWaitableObject() = default;
    CWaitableObject(const CWaitableObject&) = delete;
    CWaitableObject& operator=(const CWaitableObject&) = delete;

    virtual BOOL LockObject();
    virtual BOOL LockObjectTimeout(DWORD milliseconds);
    virtual BOOL UnlockObject();

private:
    std::recursive_timed_mutex mutex_;
};

// Holds an object's lock for a scope.
class CObjectLock {
public:
    explicit CObjectLock(CWaitableObject& object) : object_(object) { object_.LockObject(); }
    ~CObjectLock() { object_.UnlockObject(); }
    CObjectLock(const CObjectLock&) = delete;
    CObjectLock& operator=(const CObjectLock&) = delete;

private:
    CWaitableObject& object_;
};
