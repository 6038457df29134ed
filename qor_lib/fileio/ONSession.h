#pragma once

// ON::Begin, with the system's memory release registered for the 3DM library, and ON::End, around every
// read of a 3DM file.

#include "runtime/EmergencyMemory.h"

#include "platform/opennurbs/ON_Base.h"

class ONSession
{
public:
    ONSession()
    {
        ON::Begin();
        ON_SetEmergencyFreeMemoryFunc([](size_t) {
            EmergencyFreeMemory();
            return 1;
        });
    }
    ~ONSession() { ON::End(); }
    ONSession(const ONSession&) = delete;
    ONSession& operator=(const ONSession&) = delete;
};
