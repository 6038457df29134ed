#pragma once

// Keeps the settings file to one writer at a time across the processes that share it, and readers out
// while it is written: an flock on "<settings file>.lock" beside it.  The kernel lets go of the lock when
// its holder ends, however it ends, so a killed process never leaves the next one waiting.  The lock file
// stays: removing it would let two processes lock two different files.

#include <string>

class SettingsFileLock
{
public:
    enum class Mode
    {
        Read,  // shared with other readers
        Write, // alone
    };

    // Waits for the lock.  Where no lock file can be opened (a read-only folder, something else in its
    // place) the settings file is used unlocked, and the log says why.
    SettingsFileLock(const std::wstring& settingsPath, Mode mode);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
